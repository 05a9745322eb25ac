/*
 * Paints button cells and turns mouse events on them into buttonClicked signals. Painting and hit
 * testing both take the rectangle from buttonRect() and the enabled flag from the cell text, so
 * the area that reacts is the one drawn. buttonState carries a press from one editorEvent() call
 * to the next, and the release that follows it emits the signal.
 */
#include "PushButtonDelegate.h"

#include "IdIn.h"
#include "ReadIdMetaType.h"

#include <QApplication>
#include <QColor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace Kalvex {

namespace {

const QString SectionSeparator = QStringLiteral(";;");

enum CellSection { IdSection = 0, CaptionSection = 1, EnabledSection = 2 };

QString cellSection(const QString &cellText, CellSection section)
{
    // A section the text does not have comes back empty, which the callers treat as a default.
    return cellText.section(SectionSeparator, section, section);
}

QString cellText(const QModelIndex &index)
{
    return index.data(Qt::DisplayRole).toString();
}

} // namespace

PushButtonDelegate::PushButtonDelegate(int rowHeight, int rowsPerGroup, QObject *parent)
    : QItemDelegate(parent)
    , rowHeight(rowHeight)
    , rowsPerGroup(rowsPerGroup)
    , buttonState(QStyle::State_Enabled)
{
    registerReadIdMetaType();
}

bool PushButtonDelegate::isFirstRowOfGroup(const QModelIndex &index) const
{
    // The first test also keeps a group size of 0 from being used as a divisor.
    return rowsPerGroup > 0 && index.row() % rowsPerGroup == 0;
}

QRect PushButtonDelegate::buttonRect(const QRect &cellRect, bool firstRowOfGroup) const
{
    // The base class places all buttons alike; the flag is there for overrides that treat a
    // group's first row differently.
    Q_UNUSED(firstRowOfGroup)
    QRect button = cellRect;
    button.setHeight(rowHeight);
    return button;
}

QString PushButtonDelegate::buttonText(const QString &cellText) const
{
    const QString caption = cellSection(cellText, CaptionSection);
    return caption.isEmpty() ? cellText : caption;
}

bool PushButtonDelegate::isButtonEnabled(const QModelIndex &index) const
{
    // Only an exact "0" disables: "7;;Open" has no third section and is enabled.
    return cellSection(cellText(index), EnabledSection) != QLatin1String("0");
}

QFont PushButtonDelegate::fittedFont(const QString &caption, const QFont &baseFont, int width,
                                     int height, bool mayGrow)
{
    const QStringList lines = caption.split(QLatin1Char('\n'));
    QString longest;
    for (const QString &line : lines) {
        // Length is counted in characters, not pixels, and the first of equally long lines is
        // kept.
        if (line.size() > longest.size())
            longest = line;
    }
    const QRect measured = QFontMetrics(baseFont).boundingRect(longest);
    // An empty caption can measure 0 wide; taking the button's width instead makes the ratio 1 and
    // avoids a division by zero.
    const int textWidth = measured.width() != 0 ? measured.width() : width;
    const int textHeight =
        measured.height() * lines.size() != 0 ? measured.height() * lines.size() : height;
    // The tighter direction decides. Text measuring 200 x 16 in a 100 x 20 button gives min(0.5,
    // 1.25) = 0.5, and a 12 point font becomes int(12 * 0.5 - 1) = 5 points.
    const double scale = qMin(double(width) / textWidth, double(height) / textHeight);

    QFont font = baseFont;
    // Differences within 7 percent keep the base font. A font sized in pixels reports a point size
    // of -1 and is left as it is by the check below.
    const bool resize = mayGrow ? (scale > 1.07 || scale < 0.93) : scale < 0.93;
    // A caption far too long for its button still gets the smallest size rather than none.
    if (resize && baseFont.pointSizeF() > 0)
        font.setPointSize(qMax(1, int(baseFont.pointSizeF() * scale - 1)));
    return font;
}

void PushButtonDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const QRect &cell = option.rect;
    // Drawn before the empty-text return, so cells without a button get their bottom line too.
    painter->drawLine(cell.left(), cell.top() + cell.height(), cell.left() + cell.width(),
                      cell.top() + cell.height());

    const QString text = cellText(index);
    if (text.isEmpty())
        return;
    const QString caption = buttonText(text);
    const QRect button = buttonRect(cell, isFirstRowOfGroup(index));

    QStyleOptionButton buttonOption;
    // editorEvent() assigns buttonState whole, which drops the enabled flag, so it is added back
    // here and then removed for a disabled cell.
    buttonOption.state = buttonState | QStyle::State_Enabled;
    if (!isButtonEnabled(index))
        buttonOption.state &= ~QStyle::State_Enabled;
    buttonOption.rect = button;
    // The option carries no text: the style draws just the button, and the caption follows in its
    // fitted font.
    QApplication::style()->drawControl(QStyle::CE_PushButton, &buttonOption, painter, nullptr);

    const QFont font =
        fittedFont(caption, painter->font(), button.width(), button.height(), false);
    const auto foreground = index.data(Qt::ForegroundRole);
    // The painter is shared with the cells drawn after this one, so font and pen are put back
    // afterwards.
    painter->save();
    painter->setFont(font);
    painter->setPen(foreground.isValid() ? QColor(foreground.toString()) : QColor(Qt::black));
    painter->drawText(button, Qt::AlignCenter, caption);
    painter->restore();
}

QSize PushButtonDelegate::sizeHint(const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    Q_UNUSED(index)
    return QSize(option.rect.width(), rowHeight);
}

bool PushButtonDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                     const QStyleOptionViewItem &option, const QModelIndex &index)
{
    Q_UNUSED(model)
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if (!press && !release) {
        // Any other event, a mouse move included, cancels a press in progress and is reported as
        // handled.
        buttonState = QStyle::State_Raised;
        return true;
    }
    if (!isButtonEnabled(index))
        return false;

    const QRect button = buttonRect(option.rect, isFirstRowOfGroup(index));
    // buttonRect() may be smaller than the cell, so a press beside the button does nothing and a
    // release there cancels the click.
    if (!button.contains(static_cast<QMouseEvent *>(event)->pos())) {
        buttonState = QStyle::State_Raised;
        return true;
    }
    if (press) {
        buttonState = QStyle::State_Sunken;
        return true;
    }
    // Only a release that ends a press on a button clicks it. The release after a double
    // click ends no press (the view reports the second press as a double click, which raised
    // the button), so a double click runs the button's command once, not twice.
    const bool pressedOnAButton = buttonState == QStyle::State_Sunken;
    // Reset only after the state was read above, and before the signal, so slots run with the
    // button already raised.
    buttonState = QStyle::State_Raised;
    if (!pressedOnAButton)
        return true;
    QString id = cellSection(cellText(index), IdSection);
    // A cell text such as ";;Open" has an empty id section and reports the id read from "-1".
    if (id.isEmpty())
        id = QStringLiteral("-1");
    emit buttonClicked(index, IdIn::fromText(id));
    return true;
}

} // namespace Kalvex
