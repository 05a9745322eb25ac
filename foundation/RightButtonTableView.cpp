/*
 * Emits rightButtonPressed when the right button is released over an item, before the base class
 * handles the event; empty space emits nothing.
 */
#include "RightButtonTableView.h"

#include <QMouseEvent>

namespace Kalvex {

RightButtonTableView::RightButtonTableView(QWidget *parent)
    : QTableView(parent)
{
}

void RightButtonTableView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->pos());
        if (index.isValid())
            emit rightButtonPressed(index);
    }
    QAbstractItemView::mouseReleaseEvent(event);
}

} // namespace Kalvex
