#pragma once

#include <QRectF>

#include <algorithm>
#include <functional>

class QPagedPaintDevice;
class QPainter;

namespace Kalvex {

// Places a report's content on the printer's pages from top to bottom, in strips: a strip goes
// on the current page while it fits and otherwise on a new one; a strip higher than a page is
// cut at the page boundaries. Empty space (an empty line) takes room like a strip, but a page
// that holds nothing else is not left blank: what does not fit below the space starts at the
// page's top instead. The page hooks are called as each page starts and ends.
class ReportPageFlow
{
public:
    // Called with the painter's origin at the page's top-left corner.
    using PageStart = std::function<void(QPainter *painter, int pageIndex)>;
    // Called with the painter's origin at the top of the page's content area, with the height
    // of the content placed on the page so far.
    using PageBreak = std::function<void(QPainter *painter, double usedHeight)>;
    // Paints one strip: the painter's origin is at the strip's top-left corner, and visible is
    // the part of the strip shown on the page, in strip coordinates; the painter's transform
    // is set back afterwards, anything else it changes stays changed.
    using StripPainter = std::function<void(QPainter *painter, const QRectF &visible)>;

    // contentTop: where the content area starts on each page; pageHeight: its height.
    ReportPageFlow(QPainter *painter, QPagedPaintDevice *device, double contentTop,
                   double pageHeight, PageStart pageStart);

    // Starts the first page on the first call, and a new page on every later one.
    void startSection();
    // Starts a new page unless the next height fits on this one or this page is still empty
    // (or holds only empty space, which then gives way).
    void keepTogether(double height);
    // Paints a strip below the content placed so far.
    void place(double height, const StripPainter &paint);
    // Leaves height empty below the content placed so far (an empty line), going on over the
    // next pages where it does not fit.
    void placeSpace(double height);
    // Starts a new page unless this one is still empty (or holds only empty space, which then
    // gives way).
    void breakPage();

    // Handlers for each page break from now on: leaving is called on the page that ends,
    // entering on the page that starts (empty handlers remove them).
    void setPageBreakHandlers(PageBreak leaving, PageBreak entering)
    {
        m_leaving = std::move(leaving);
        m_entering = std::move(entering);
    }

    double spaceLeft() const { return std::max(0.0, m_pageHeight - m_y); }
    bool atPageTop() const { return m_y <= 0; }
    double pageHeight() const { return m_pageHeight; }
    int pageCount() const { return m_pageIndex + 1; }

private:
    void startPage();
    void newPage();
    // Makes room for content that does not fit below what is placed: a new page, or the top of
    // this one when only empty space stands on it, which would leave a blank page behind.
    void makeRoom();
    void callOnContent(const PageBreak &handler);

    QPainter *m_painter;
    QPagedPaintDevice *m_device;
    double m_contentTop;
    double m_pageHeight;
    PageStart m_pageStart;
    PageBreak m_leaving;
    PageBreak m_entering;
    int m_pageIndex = -1;
    double m_y = 0.0;
    // Whether what stands on this page is only empty space.
    bool m_onlySpace = true;
};

} // namespace Kalvex
