#include "ReportCellLayout.h"

#include <QBrush>
#include <QPainter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTableCell>
#include <QUrl>

#include <algorithm>

namespace Kalvex {

namespace {

// Wider than any page; a layout at this width keeps every paragraph on one line.
const double UnboundedWidth = 1e7;
// More than the overhang of any glyph at report sizes.
const double GlyphOverhang = 2.0;

QImage pictureOf(const QTextImageFormat &format, const QTextDocument *document)
{
    const QVariant resource =
        document->resource(QTextDocument::ImageResource, QUrl(format.name()));
    QImage picture;
    if (resource.canConvert<QImage>())
        picture = resource.value<QImage>();
    else if (resource.canConvert<QPixmap>())
        picture = resource.value<QPixmap>().toImage();
    else if (resource.canConvert<QByteArray>())
        picture = QImage::fromData(resource.toByteArray());
    if (picture.isNull())
        picture = QImage(format.name());
    if (picture.isNull())
        return picture;
    // A size set in the format wins; one side alone keeps the picture's proportions.
    const double width = format.width();
    const double height = format.height();
    if (width > 0 && height > 0)
        return picture.scaled(qRound(width), qRound(height));
    if (width > 0)
        return picture.scaledToWidth(qRound(width), Qt::SmoothTransformation);
    if (height > 0)
        return picture.scaledToHeight(qRound(height), Qt::SmoothTransformation);
    return picture;
}

double picturesWidth(const std::vector<QImage> &pictures)
{
    double width = 0.0;
    for (const QImage &picture : pictures)
        width += picture.width();
    return width;
}

// Lays the text out at lineWidth and returns the width of its widest line.
double widestLine(QTextLayout &text, double lineWidth)
{
    double widest = 0.0;
    text.beginLayout();
    for (QTextLine line = text.createLine(); line.isValid(); line = text.createLine()) {
        line.setLineWidth(lineWidth);
        widest = std::max(widest, line.naturalTextWidth());
    }
    text.endLayout();
    return widest;
}

double horizontalMargins(const QTextBlockFormat &format)
{
    return format.leftMargin() + format.rightMargin();
}

} // namespace

ReportCellLayout::ReportCellLayout(const QTextTableCell &cell, const QTextDocument *document)
{
    const int last = cell.lastPosition();
    for (QTextBlock block = document->findBlock(cell.firstPosition());
         block.isValid() && block.position() <= last; block = block.next()) {
        m_blocks.emplace_back();
        readBlock(m_blocks.back(), block, document);
    }
}

ReportCellLayout::~ReportCellLayout() = default;
ReportCellLayout::ReportCellLayout(ReportCellLayout &&) noexcept = default;
ReportCellLayout &ReportCellLayout::operator=(ReportCellLayout &&) noexcept = default;

void ReportCellLayout::readBlock(Block &block, const QTextBlock &source,
                                 const QTextDocument *document)
{
    block.format = source.blockFormat();
    QVector<QTextLayout::FormatRange> ranges;
    for (QTextBlock::iterator it = source.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QTextCharFormat format = fragment.charFormat();
        if (format.isImageFormat()) {
            const QImage picture = pictureOf(format.toImageFormat(), document);
            if (!picture.isNull())
                block.pictures.push_back(picture);
            continue;
        }
        ranges.append({fragment.position() - source.position(), fragment.length(), format});
    }
    // A block with pictures shows them side by side; in a report cell they stand alone.
    if (!block.pictures.empty())
        return;
    block.text = std::make_unique<QTextLayout>(
        source.text(), source.charFormat().font().resolve(document->defaultFont()));
    block.text->setFormats(ranges);
    QTextOption option(block.format.alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    block.text->setTextOption(option);
    // The text is laid out again at its final width after it was measured.
    block.text->setCacheEnabled(true);
}

void ReportCellLayout::measure(double *minimumWidth, double *naturalWidth)
{
    double minimum = 0.0;
    double natural = 0.0;
    for (Block &block : m_blocks) {
        const double margins = horizontalMargins(block.format);
        if (!block.text) {
            minimum = std::max(minimum, picturesWidth(block.pictures) + margins);
            natural = std::max(natural, picturesWidth(block.pictures) + margins);
            continue;
        }
        // Line breaking counts the overhang of a line's last glyph, which the natural width
        // leaves out: without the allowance a line measured whole could wrap at that width.
        const double allowance = margins + GlyphOverhang;
        natural = std::max(natural, widestLine(*block.text, UnboundedWidth) + allowance);
        // Laid out as narrow as can be, breaking at word boundaries only, each line holds one
        // word: the widest is the narrowest the cell can be without breaking inside a word.
        const QTextOption option = block.text->textOption();
        QTextOption wordsOnly = option;
        wordsOnly.setWrapMode(QTextOption::WordWrap);
        block.text->setTextOption(wordsOnly);
        minimum = std::max(minimum, widestLine(*block.text, 0) + allowance);
        block.text->setTextOption(option);
    }
    *minimumWidth = minimum;
    *naturalWidth = natural;
}

double ReportCellLayout::layOutBlock(Block &block, double width, double top)
{
    block.top = top + block.format.topMargin();
    double height = 0.0;
    if (block.text) {
        const double lineWidth = std::max(1.0, width - horizontalMargins(block.format));
        block.text->beginLayout();
        for (QTextLine line = block.text->createLine(); line.isValid();
             line = block.text->createLine()) {
            line.setLineWidth(lineWidth);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        block.text->endLayout();
    } else {
        for (const QImage &picture : block.pictures)
            height = std::max(height, double(picture.height()));
    }
    block.height = height;
    return block.top + height + block.format.bottomMargin();
}

double ReportCellLayout::layOut(double width)
{
    m_width = width;
    double bottom = 0.0;
    for (Block &block : m_blocks)
        bottom = layOutBlock(block, width, bottom);
    return bottom;
}

void ReportCellLayout::draw(QPainter *painter, const QPointF &topLeft, const QRectF &clip) const
{
    for (const Block &block : m_blocks) {
        const QRectF area(topLeft.x(), topLeft.y() + block.top, m_width, block.height);
        if (!area.intersects(clip))
            continue;
        const QBrush background = block.format.background();
        if (background.style() != Qt::NoBrush)
            painter->fillRect(area, background);
        const double left = area.left() + block.format.leftMargin();
        if (block.text) {
            block.text->draw(painter, QPointF(left, area.top()), {}, clip);
            continue;
        }
        const double room = m_width - horizontalMargins(block.format) - picturesWidth(block.pictures);
        double x = left;
        if (block.format.alignment() & Qt::AlignHCenter)
            x += std::max(0.0, room / 2);
        else if (block.format.alignment() & Qt::AlignRight)
            x += std::max(0.0, room);
        for (const QImage &picture : block.pictures) {
            painter->drawImage(QPointF(x, area.top()), picture);
            x += picture.width();
        }
    }
}

} // namespace Kalvex
