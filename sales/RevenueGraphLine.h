#pragma once

#include <qcustomplot.h>

#include <QPixmap>

// A line graph of the revenue plot that stamps its disc points from one picture of the disc
// when it draws on screen: drawing every antialiased disc as a shape took most of a replot.
// Scaled and printed output draws the discs as shapes.
class RevenueGraphLine : public QCPGraph
{
public:
    RevenueGraphLine(QCPAxis *keyAxis, QCPAxis *valueAxis);

protected:
    void drawScatterPlot(QCPPainter *painter, const QVector<QPointF> &scatters,
                         const QCPScatterStyle &style) const override;

private:
    // The disc as the graph's pen and style draw it, centred in a square picture.
    const QPixmap &discPicture(QCPPainter *painter, const QCPScatterStyle &style) const;

    mutable QPixmap m_disc;
    mutable QPen m_discPen;
    mutable double m_discSize = 0.0;
    mutable QCPPainter::PainterModes m_discModes;
};
