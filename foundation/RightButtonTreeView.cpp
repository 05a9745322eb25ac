/*
 * Emits rightButtonPressed on a right-button release over a valid index; a directly connected slot
 * finishes before QTreeView gets the same event.
 */
#include "RightButtonTreeView.h"

#include <QMouseEvent>

namespace Kalvex {

RightButtonTreeView::RightButtonTreeView(QWidget *parent)
    : QTreeView(parent)
{
}

void RightButtonTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->pos());
        if (index.isValid())
            emit rightButtonPressed(index);
    }
    QTreeView::mouseReleaseEvent(event);
}

} // namespace Kalvex
