#include "ReportPageFlow.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace Kalvex {

namespace {

// Heights are sums of fractions: a strip that overshoots the page by less than this still fits,
// rather than spilling a sliver onto a page of its own.
const double Tolerance = 0.01;

} // namespace

ReportPageFlow::ReportPageFlow(QPainter *painter, QPagedPaintDevice *device, double contentTop,
                               double pageHeight, PageStart pageStart)
    : m_painter(painter)
    , m_device(device)
    , m_contentTop(contentTop)
    , m_pageHeight(pageHeight)
    , m_pageStart(std::move(pageStart))
{
}

void ReportPageFlow::startPage()
{
    ++m_pageIndex;
    m_y = 0.0;
    m_onlySpace = true;
    if (m_pageStart) {
        m_painter->save();
        m_pageStart(m_painter, m_pageIndex);
        m_painter->restore();
    }
}

void ReportPageFlow::callOnContent(const PageBreak &handler)
{
    if (!handler)
        return;
    m_painter->save();
    m_painter->translate(0, m_contentTop);
    handler(m_painter, m_y);
    m_painter->restore();
}

void ReportPageFlow::newPage()
{
    callOnContent(m_leaving);
    m_device->newPage();
    startPage();
    callOnContent(m_entering);
}

void ReportPageFlow::startSection()
{
    if (m_pageIndex < 0)
        startPage();
    else
        newPage();
}

void ReportPageFlow::makeRoom()
{
    if (m_onlySpace)
        m_y = 0.0;
    else
        newPage();
}

void ReportPageFlow::keepTogether(double height)
{
    if (m_y > 0 && m_y + height > m_pageHeight + Tolerance)
        makeRoom();
}

void ReportPageFlow::breakPage()
{
    if (m_y > 0)
        makeRoom();
}

void ReportPageFlow::placeSpace(double height)
{
    // Goes as a strip would, with nothing to paint.
    if (m_y > 0 && m_y + height > m_pageHeight + Tolerance)
        newPage();
    double left = height;
    while (left > m_pageHeight - m_y + Tolerance) {
        left -= m_pageHeight - m_y;
        newPage();
    }
    m_y += std::max(0.0, left);
}

void ReportPageFlow::place(double height, const StripPainter &paint)
{
    if (height <= 0)
        return;
    // A strip higher than a page starts a page of its own and goes on over the next ones, so
    // that as much of it as can be shows together.
    keepTogether(height);
    double shown = 0.0;
    while (true) {
        double part = height - shown;
        if (part > m_pageHeight - m_y + Tolerance)
            part = m_pageHeight - m_y;
        const QRectF visible(0, shown, 1e9, part);
        const double offset = m_contentTop + m_y - shown;
        // Only a strip cut by a page break is clipped: every saved and restored painter
        // state is written into the PDF, and most strips fit whole.
        if (part < height) {
            m_painter->save();
            m_painter->translate(0, offset);
            m_painter->setClipRect(QRectF(-1e6, shown, 2e6, part));
            paint(m_painter, visible);
            m_painter->restore();
        } else {
            const QTransform transform = m_painter->transform();
            m_painter->translate(0, offset);
            paint(m_painter, visible);
            m_painter->setTransform(transform);
        }
        m_y += part;
        m_onlySpace = false;
        shown += part;
        if (shown >= height)
            break;
        newPage();
    }
}

} // namespace Kalvex
