#pragma once

#include <QImage>
#include <QRectF>
#include <QTextBlockFormat>

#include <memory>
#include <vector>

class QPainter;
class QTextBlock;
class QTextDocument;
class QTextLayout;
class QTextTableCell;

namespace Kalvex {

// One report table cell's content laid out on its own, without the document's layout: each
// block of the cell becomes lines of text or a row of pictures. Laying out a cell this way
// costs the same in a table of any length.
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
    // Draws the laid-out content with its top-left corner at topLeft, text without a colour
    // of its own in the painter's pen; only lines that cross clip (in the painter's
    // coordinates) are drawn.
    void draw(QPainter *painter, const QPointF &topLeft, const QRectF &clip) const;

private:
    struct Block
    {
        QTextBlockFormat format;
        std::unique_ptr<QTextLayout> text;
        std::vector<QImage> pictures;
        double top = 0.0;
        double height = 0.0;
    };

    static void readBlock(Block &block, const QTextBlock &source, const QTextDocument *document);
    double layOutBlock(Block &block, double width, double top);

    std::vector<Block> m_blocks;
    double m_width = 0.0;
};

} // namespace Kalvex
