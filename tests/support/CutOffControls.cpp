#include "CutOffControls.h"

#include "HeaderToolTips.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <QTreeView>

namespace {

// Rows an item view must show at least, so that a user can compare and pick.
const int FewestRowsShown = 3;
// Cells looked at per view: those in view, and never more than this many rows of them.
const int MostRowsLookedAt = 200;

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

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The height an input needs for its text and frame. The style's minimum asks for a few pixels
// of air more, which forms that set a compact row height leave out without hiding anything.
int inputTextNeeds(const QWidget *input)
{
    const int frame = input->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, input);
    return qMin(input->minimumSizeHint().height(), input->fontMetrics().height() + 2 * frame);
}

// An input narrower than its size hint cuts its value; one too low for its text cannot be used.
void checkInput(const QWidget *input, QStringList *cutOff)
{
    const QSize hint = input->sizeHint();
    const int heightNeeded = inputTextNeeds(input);
    if (input->width() < hint.width() || input->height() < heightNeeded)
        *cutOff << describe(input, QStringLiteral("squeezed to %1, needs %2")
                                       .arg(sizeText(input->size()),
                                            sizeText(QSize(hint.width(), heightNeeded))));
}

// A line edit scrolls what does not fit, so a short field is fine; one below its minimum, or
// whose text is already cut when the form opens, is not.
void checkLineEdit(const QLineEdit *lineEdit, QStringList *cutOff)
{
    const QSize minimum = lineEdit->minimumSizeHint();
    const int textWidth = lineEdit->fontMetrics().horizontalAdvance(lineEdit->displayText());
    const int room = lineEdit->width() - (lineEdit->sizeHint().width()
                                          - lineEdit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 17);
    const int heightNeeded = inputTextNeeds(lineEdit);
    if (lineEdit->width() < minimum.width() || lineEdit->height() < heightNeeded || textWidth > room)
        *cutOff << describe(lineEdit, QStringLiteral("squeezed to %1, needs %2")
                                          .arg(sizeText(lineEdit->size()),
                                               sizeText(QSize(qMax(minimum.width(), textWidth),
                                                              heightNeeded))));
}

bool hasToolTip(const QAbstractItemModel *model, int section, Qt::Orientation orientation)
{
    return !model->headerData(section, orientation, Qt::ToolTipRole).toString().isEmpty();
}

// Whatever gives the tool tip (the model, a delegate, an event filter), a user resting the
// pointer at this point of the viewport must be shown the whole text.
bool hoverShowsText(QWidget *viewport, const QPoint &point, const QString &text)
{
    QHelpEvent event(QEvent::ToolTip, point, viewport->mapToGlobal(point));
    QCoreApplication::sendEvent(viewport, &event);
    const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return shown.contains(text) || shown.contains(text.toHtmlEscaped());
}

void checkHeader(const QAbstractItemView *view, const QHeaderView *header, QStringList *cutOff)
{
    const QAbstractItemModel *model = view->model();
    if (!header || !header->isVisible() || !model)
        return;
    const Qt::Orientation orientation = header->orientation();
    const int count = orientation == Qt::Horizontal ? model->columnCount(view->rootIndex())
                                                    : model->rowCount(view->rootIndex());
    for (int section = 0; section < qMin(count, MostRowsLookedAt); ++section) {
        if (header->isSectionHidden(section) || header->sectionSize(section) == 0)
            continue;
        const QString text = model->headerData(section, orientation, Qt::DisplayRole).toString();
        // Views without labels of their own show the section's number: a column named "1".
        if (orientation == Qt::Horizontal && text == QString::number(section + 1)) {
            *cutOff << describe(view, QStringLiteral("column %1 has no name").arg(text));
            continue;
        }
        if (text.isEmpty() || hasToolTip(model, section, orientation))
            continue;
        if (Kalvex::HeaderToolTips::sectionTextNeeds(header, section) <= header->sectionSize(section))
            continue;
        const int middle = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
        const QPoint point = orientation == Qt::Horizontal ? QPoint(middle, header->height() / 2)
                                                           : QPoint(header->width() / 2, middle);
        if (!hoverShowsText(header->viewport(), point, text))
            *cutOff << describe(view, QStringLiteral("header \"%1\" cut").arg(text));
    }
}

// A cell's text as its delegate shows it: a date, say, in the user's format, not as ISO text.
QString shownText(const QAbstractItemView *view, const QModelIndex &index)
{
    const QVariant value = index.data(Qt::DisplayRole);
    if (auto *styled = qobject_cast<const QStyledItemDelegate *>(view->itemDelegate(index)))
        return styled->displayText(value, view->locale());
    return value.toString();
}

// The cells of the view's top level that lie in view: their text must fit or come as a tool
// tip too.
void checkCells(const QAbstractItemView *view, QStringList *cutOff)
{
    const QAbstractItemModel *model = view->model();
    const QRect viewport = view->viewport()->rect();
    const int rows = qMin(model->rowCount(view->rootIndex()), MostRowsLookedAt);
    const int columns = model->columnCount(view->rootIndex());
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model->index(row, column, view->rootIndex());
            const QString text = shownText(view, index);
            if (text.isEmpty())
                continue;
            const QRect cell = view->visualRect(index);
            if (cell.isEmpty() || !cell.intersects(viewport)
                || cell.width() >= view->sizeHintForIndex(index).width())
                continue;
            // Only now the tool tip is asked for: some models fetch it from the server.
            if (index.data(Qt::ToolTipRole).toString().isEmpty()
                && !hoverShowsText(view->viewport(), cell.intersected(viewport).center(), text))
                *cutOff << describe(view, QStringLiteral("cell \"%1\" cut").arg(text));
        }
    }
}

void checkItemView(const QAbstractItemView *view, QStringList *cutOff)
{
    // A calendar lays out its own grid: it centres day names and numbers without eliding and
    // sizes itself so that they fit, while its cells' size hints carry margins it never draws.
    if (!view->model() || qobject_cast<const QCalendarWidget *>(view->parentWidget()))
        return;
    if (auto *table = qobject_cast<const QTableView *>(view)) {
        checkHeader(view, table->horizontalHeader(), cutOff);
        checkHeader(view, table->verticalHeader(), cutOff);
    } else if (auto *tree = qobject_cast<const QTreeView *>(view)) {
        checkHeader(view, tree->header(), cutOff);
    }
    checkCells(view, cutOff);

    int rowHeight = view->fontMetrics().height();
    if (auto *table = qobject_cast<const QTableView *>(view))
        rowHeight = table->verticalHeader()->defaultSectionSize();
    else if (view->model()->rowCount(view->rootIndex()) > 0)
        rowHeight = qMax(rowHeight, view->sizeHintForRow(0));
    if (view->viewport()->height() < FewestRowsShown * rowHeight)
        *cutOff << describe(view, QStringLiteral("shows fewer than %1 rows (%2 pixels high)")
                                      .arg(FewestRowsShown)
                                      .arg(view->viewport()->height()));
}

void checkWindow(const QWidget *root, QStringList *cutOff)
{
    const QWidget *window = root->window();
    const QSize size = window->frameGeometry().size();
    if (size.width() > SmallestScreenRoom.width() || size.height() > SmallestScreenRoom.height())
        *cutOff << describe(window, QStringLiteral("window of %1 larger than a screen's %2")
                                        .arg(sizeText(size), sizeText(SmallestScreenRoom)));
}

} // namespace

QStringList cutOffControls(QWidget *root)
{
    if (!root || !root->isVisible())
        return {root ? describe(root, QStringLiteral("not shown, so nothing of it can be checked"))
                     : QStringLiteral("(null widget): nothing to check")};

    // Layouts requested since the last event loop pass would otherwise be measured unsettled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    QStringList cutOff;
    checkWindow(root, &cutOff);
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
        } else if (qobject_cast<QComboBox *>(widget) || qobject_cast<QAbstractSpinBox *>(widget)) {
            checkInput(widget, &cutOff);
        } else if (auto *lineEdit = qobject_cast<QLineEdit *>(widget)) {
            // The line edits inside combos and spin boxes are measured with their owner.
            if (!qobject_cast<QComboBox *>(widget->parentWidget())
                && !qobject_cast<QAbstractSpinBox *>(widget->parentWidget()))
                checkLineEdit(lineEdit, &cutOff);
        } else if (qobject_cast<QHeaderView *>(widget)) {
            // Measured with the view it heads.
        } else if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            checkItemView(view, &cutOff);
        }
    }
    return cutOff;
}
