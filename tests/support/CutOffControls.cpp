#include "CutOffControls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

bool labelIsCutOff(const QLabel *label)
{
    if (label->text().isEmpty())
        return false;
    if (label->wordWrap())
        return label->height() < label->heightForWidth(label->width());
    const QSize needed = label->minimumSizeHint();
    return label->width() < needed.width() || label->height() < needed.height();
}

bool buttonIsCutOff(const QAbstractButton *button, QStyle::SubElement contents)
{
    if (button->text().isEmpty())
        return false;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QRect available = button->style()->subElementRect(contents, &option, button);
    QSize needed = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    if (!button->icon().isNull())
        needed.rwidth() += button->iconSize().width() + 4;
    return available.width() < needed.width() || available.height() < needed.height();
}

QString describe(const QWidget *widget, const QString &text)
{
    return QStringLiteral("%1 (%2): %3")
        .arg(widget->objectName(), QString::fromLatin1(widget->metaObject()->className()), text);
}

} // namespace

QStringList cutOffControls(QWidget *root)
{
    // Layouts requested since the last event loop pass would otherwise be measured unsettled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    QStringList cutOff;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : qAsConst(widgets)) {
        if (!widget->isVisible())
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (labelIsCutOff(label))
                cutOff << describe(label, label->text());
        } else if (auto *checkBox = qobject_cast<QCheckBox *>(widget)) {
            if (buttonIsCutOff(checkBox, QStyle::SE_CheckBoxContents))
                cutOff << describe(checkBox, checkBox->text());
        } else if (auto *radio = qobject_cast<QRadioButton *>(widget)) {
            if (buttonIsCutOff(radio, QStyle::SE_RadioButtonContents))
                cutOff << describe(radio, radio->text());
        } else if (auto *push = qobject_cast<QPushButton *>(widget)) {
            if (buttonIsCutOff(push, QStyle::SE_PushButtonContents))
                cutOff << describe(push, push->text());
        }
    }
    return cutOff;
}
