/*
 * Sets a scroll area's minimum width once, from the widget it holds at that moment; an area
 * without a widget is left unchanged.
 */
#include "ScrollAreaFit.h"

#include <QScrollArea>
#include <QScrollBar>

namespace Kalvex {

void ScrollAreaFit::keepContentsWidth(QScrollArea *area)
{
    if (!area->widget())
        return;
    area->setMinimumWidth(area->widget()->minimumSizeHint().width()
                          + area->verticalScrollBar()->sizeHint().width()
                          + 2 * area->frameWidth());
}

} // namespace Kalvex
