#include "RevenueGraphLine.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

RevenueGraphLine::RevenueGraphLine(QCPAxis *keyAxis, QCPAxis *valueAxis)
    : QCPGraph(keyAxis, valueAxis)
{
}

void RevenueGraphLine::drawScatterPlot(QCPPainter *painter, const QVector<QPointF> &scatters,
                                       const QCPScatterStyle &style) const
{
    // Only unscaled drawing in whole pixels can take a stamped picture; a printer or a
    // scaled picture gets the shapes themselves.
    const bool stamped = style.shape() == QCPScatterStyle::ssDisc && painter->antialiasing()
                         && antialiasedScatters() && !painter->modes().testFlag(QCPPainter::pmVectorized)
                         && painter->transform().type() <= QTransform::TxTranslate;
    if (!stamped) {
        QCPGraph::drawScatterPlot(painter, scatters, style);
        return;
    }
    const QPixmap &disc = discPicture(painter, style);
    const double half = disc.width() / disc.devicePixelRatioF() / 2.0;
    for (const QPointF &point : scatters) {
        if (std::isnan(point.x()) || std::isnan(point.y()))
            continue;
        painter->drawPixmap(QPointF(point.x() - half, point.y() - half), disc);
    }
}

const QPixmap &RevenueGraphLine::discPicture(QCPPainter *painter, const QCPScatterStyle &style) const
{
    const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    if (!m_disc.isNull() && m_discPen == pen() && m_discSize == style.size()
        && m_discModes == painter->modes() && m_disc.devicePixelRatioF() == ratio)
        return m_disc;

    // Room for the disc, its outline and a pixel of antialiasing on each side; an even
    // width puts the centre on a pixel corner, as a point in whole pixels is drawn.
    const int side = 2 * int(std::ceil((style.size() + pen().widthF()) / 2.0 + 1.0));
    QPixmap disc(int(std::ceil(side * ratio)), int(std::ceil(side * ratio)));
    disc.setDevicePixelRatio(ratio);
    disc.fill(Qt::transparent);
    {
        QCPPainter discPainter(&disc);
        discPainter.setModes(painter->modes());
        discPainter.setAntialiasing(true);
        style.applyTo(&discPainter, pen());
        style.drawShape(&discPainter, side / 2.0, side / 2.0);
    }
    m_disc = disc;
    m_discPen = pen();
    m_discSize = style.size();
    m_discModes = painter->modes();
    return m_disc;
}
