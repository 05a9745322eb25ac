#pragma once

#include <QImage>
#include <QPointF>
#include <QTextBlockFormat>

#include <memory>
#include <utility>
#include <vector>

class QPainter;
class QTextBlock;
class QTextDocument;
class QTextLayout;
class QTextTableCell;

namespace Kalvex {

// One report table cell's content laid out on its own, without the document's layout: each
// block of the cell becomes lines of text, a row of pictures, or (text beside a picture, which
// is rare) a small document of its own, whose lines are used as text lines are. Lines are
// spaced as the text document spaces them. Laying out a cell this way costs the same in a
// table of any length.
class ReportCellLayout
{
public:
    // What one page shows of the content, in the painter's coordinates: the band from top to
    // bottom. Units that end at or above drawnTo were shown on the page before; units that
    // cross the band's bottom and start at or below nextTop go whole on the next page, which
    // starts there; other units that cross the band's edges are cut at them.
    struct Band
    {
        double top;
        double bottom;
        double drawnTo;
        double nextTop;
    };

    ReportCellLayout(const QTextTableCell &cell, const QTextDocument *document);
    ~ReportCellLayout();

    ReportCellLayout(ReportCellLayout &&) noexcept;
    ReportCellLayout &operator=(ReportCellLayout &&) noexcept;

    // The width of the widest word or picture, and the width the content takes unwrapped.
    void measure(double *minimumWidth, double *naturalWidth);
    // Lays the content out at width and returns its height.
    double layOut(double width);
    // The laid-out content's units that a page break must not cut, each a line (of text, or of
    // text beside pictures) or a row of pictures: their tops and bottoms, from the top, in
    // order. A line reaches down to the next line's top, where a page may end.
    std::vector<std::pair<double, double>> unbreakableSpans() const;
    // Draws the part of the laid-out content that band shows, with the content's top-left
    // corner at topLeft; text without a colour of its own in the painter's pen. Costs in
    // proportion to what the band shows.
    void draw(QPainter *painter, const QPointF &topLeft, const Band &band) const;

private:
    struct Block
    {
        QTextBlockFormat format;
        std::unique_ptr<QTextLayout> text;
        std::vector<QImage> pictures;
        // Text beside pictures, laid out by a document of its own.
        std::unique_ptr<QTextDocument> mixed;
        double top = 0.0;
        double height = 0.0;
    };

    // A line or a row of pictures, from the content's top.
    struct Unit
    {
        double top;
        double bottom;
        size_t block;
        // The layout that holds the line, null for the block's row of pictures.
        const QTextLayout *lines;
        int line;
        // Where the layout is drawn from, relative to the content's top-left corner.
        QPointF origin;
    };

    static void readBlock(Block &block, const QTextBlock &source, const QTextDocument *document);
    double layOutBlock(Block &block, double width, double top);
    void addUnits(size_t blockIndex);
    void drawUnit(QPainter *painter, const QPointF &topLeft, const Unit &unit) const;

    std::vector<Block> m_blocks;
    std::vector<Unit> m_units;
    double m_width = 0.0;
};

} // namespace Kalvex
