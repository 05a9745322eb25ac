#pragma once

#include <QImage>
#include <QRectF>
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
// is rare) a small document of its own. Lines are spaced as the text document spaces them.
// Laying out a cell this way costs the same in a table of any length.
class ReportCellLayout
{
public:
    ReportCellLayout(const QTextTableCell &cell, const QTextDocument *document);
    ~ReportCellLayout();

    ReportCellLayout(ReportCellLayout &&) noexcept;
    ReportCellLayout &operator=(ReportCellLayout &&) noexcept;

    // The width of the widest word or picture, and the width the content takes unwrapped.
    void measure(double *minimumWidth, double *naturalWidth);
    // Lays the content out at width and returns its height.
    double layOut(double width);
    // The laid-out content's units that a page break must not cut, each a text line, a row of
    // pictures or a block of text beside pictures: their tops and bottoms, from the top. A
    // line of text reaches down to the next line's top, where a page may end.
    std::vector<std::pair<double, double>> unbreakableSpans() const;
    // Draws the laid-out content with its top-left corner at topLeft, text without a colour
    // of its own in the painter's pen. A text line is drawn whole when its top lies in the
    // band of clip (in the painter's coordinates), so that a cell cut by a page break shows
    // each line once; pictures are drawn, clipped, wherever they cross clip.
    void draw(QPainter *painter, const QPointF &topLeft, const QRectF &clip) const;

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

    static void readBlock(Block &block, const QTextBlock &source, const QTextDocument *document);
    double layOutBlock(Block &block, double width, double top);

    std::vector<Block> m_blocks;
    double m_width = 0.0;
};

} // namespace Kalvex
