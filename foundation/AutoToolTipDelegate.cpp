/*
 * Compares the cell's rectangle with the delegate's size hint on each tool tip request, and either
 * shows the display text itself or leaves the request to the base delegate.
 */
#include "AutoToolTipDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLocale>
#include <QToolTip>

namespace Kalvex {

AutoToolTipDelegate::AutoToolTipDelegate(QObject *parent, bool escapeHtml)
    : QStyledItemDelegate(parent)
    , escapeHtml(escapeHtml)
{
}

bool AutoToolTipDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!event || !view)
        return false;
    if (event->type() != QEvent::ToolTip)
        return QAbstractItemDelegate::helpEvent(event, view, option, index);

    const QRect cell = view->visualRect(index);
    const QSize wanted = sizeHint(option, index);
    // Either direction is enough: a cell 80 wide whose text wants 120 gets the tip, even when its
    // height fits.
    if (cell.width() < wanted.width() || cell.height() < wanted.height()) {
        QString text = displayText(index.data(Qt::DisplayRole), QLocale());
        if (escapeHtml)
            text = text.toHtmlEscaped();
        // The div makes Qt take the text as rich text, so escaped entities show as characters and
        // long text wraps.
        QToolTip::showText(event->globalPos(), QStringLiteral("<div>%1</div>").arg(text), view);
        return true;
    }
    // Without a tip of its own, this cell must not keep showing the previous cell's.
    if (!QAbstractItemDelegate::helpEvent(event, view, option, index))
        QToolTip::hideText();
    return true;
}

} // namespace Kalvex
