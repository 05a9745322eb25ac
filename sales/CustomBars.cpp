/*
 * Draws a bar plot in which the sign of a value shows in its colour, not in its direction. The
 * base class supplies the visible range, the selected and unselected segments and the bar
 * rectangles; draw() walks the segments and passes on each value without its sign.
 */
#include "CustomBars.h"

#include <QDebug>

#include <cmath>

namespace {
const QColor NegativeFill(255, 164, 166, 255);
}

CustomBars::CustomBars(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPBars(keyAxis, valueAxis) {}

CustomBars::~CustomBars() = default;

void CustomBars::draw(QCPPainter *painter)
{
    if (!mKeyAxis || !mValueAxis) {
        qDebug() << Q_FUNC_INFO << "invalid key or value axis";
        return;
    }
    if (mDataContainer->isEmpty())
        return;

    QCPBarsDataContainer::const_iterator visibleBegin;
    QCPBarsDataContainer::const_iterator visibleEnd;
    getVisibleDataBounds(visibleBegin, visibleEnd);

    QList<QCPDataRange> selectedSegments;
    QList<QCPDataRange> unselectedSegments;
    getDataSegments(selectedSegments, unselectedSegments);
    const QList<QCPDataRange> allSegments = unselectedSegments + selectedSegments;
    for (int i = 0; i < allSegments.size(); ++i) {
        // Unselected segments come first in the joined list, so selected bars are painted after
        // them and the index alone tells the two apart: with 2 unselected segments, i = 2 is the
        // first selected one.
        const bool isSelectedSegment = i >= unselectedSegments.size();
        QCPBarsDataContainer::const_iterator begin = visibleBegin;
        QCPBarsDataContainer::const_iterator end = visibleEnd;
        mDataContainer->limitIteratorsToDataRange(begin, end, allSegments.at(i));
        for (QCPBarsDataContainer::const_iterator it = begin; it != end; ++it) {
            const bool negative = it->value < 0;
            if (isSelectedSegment && mSelectionDecorator) {
                mSelectionDecorator->applyBrush(painter);
                mSelectionDecorator->applyPen(painter);
            } else {
                painter->setBrush(negative ? QBrush(NegativeFill) : mBrush);
                painter->setPen(mPen);
            }
            applyDefaultAntialiasingHint(painter);
            painter->setPen(negative ? QPen(Qt::red) : mPen);
            // A value of -40 gets the same rectangle as 40, so only the colours set above can tell
            // them apart.
            painter->drawPolygon(getBarRect(it->key, std::fabs(it->value)));
        }
    }

    if (mSelectionDecorator)
        mSelectionDecorator->drawDecoration(painter, selection());
}
