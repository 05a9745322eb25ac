#include "ReportCellLayout.h"

#include "UrlMaker.h"

#include <QBrush>
#include <QPainter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTableCell>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace Kalvex {

namespace {

// Wider than any page; a layout at this width keeps every paragraph on one line.
const double UnboundedWidth = 1e7;
// More than the overhang of any glyph at report sizes.
const double GlyphOverhang = 2.0;

QImage pictureOf(const QTextImageFormat &format, const QTextDocument *document)
{
    const QVariant resource =
        document->resource(QTextDocument::ImageResource, UrlMaker::documentResource(format.name()));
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
    // The block's pieces in order: a text with its format, or a picture (null format).
    std::vector<std::pair<QString, QTextCharFormat>> pieces;
    bool hasText = false;
    for (QTextBlock::iterator it = source.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QTextCharFormat format = fragment.charFormat();
        if (format.isImageFormat()) {
            const QImage picture = pictureOf(format.toImageFormat(), document);
            if (!picture.isNull()) {
                block.pictures.push_back(picture);
                pieces.emplace_back(QString(), format);
            }
            continue;
        }
        hasText = hasText || !fragment.text().trimmed().isEmpty();
        pieces.emplace_back(fragment.text(), format);
        ranges.append({fragment.position() - source.position(), fragment.length(), format});
    }
    if (!block.pictures.empty() && hasText) {
        // Text beside a picture: a document of its own lays the two out together; the block's
        // margins stay with this layout, as for plain text.
        block.mixed = std::make_unique<QTextDocument>();
        block.mixed->setUndoRedoEnabled(false);
        block.mixed->setDocumentMargin(0);
        block.mixed->setDefaultFont(document->defaultFont());
        block.mixed->setDefaultTextOption(document->defaultTextOption());
        QTextCursor cursor(block.mixed.get());
        QTextBlockFormat format = block.format;
        format.setLeftMargin(0);
        format.setRightMargin(0);
        format.setTopMargin(0);
        format.setBottomMargin(0);
        cursor.setBlockFormat(format);
        cursor.setBlockCharFormat(source.charFormat());
        size_t picture = 0;
        for (const auto &piece : pieces) {
            if (!piece.second.isImageFormat()) {
                cursor.insertText(piece.first, piece.second);
                continue;
            }
            // Sized as it was read, so the document need not scale it again.
            QTextImageFormat image = piece.second.toImageFormat();
            image.clearProperty(QTextFormat::ImageWidth);
            image.clearProperty(QTextFormat::ImageHeight);
            block.mixed->addResource(QTextDocument::ImageResource, UrlMaker::documentResource(image.name()),
                                     block.pictures[picture++]);
            cursor.insertImage(image);
        }
        block.pictures.clear();
        return;
    }
    // A block of pictures alone shows them side by side.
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
        if (block.mixed) {
            // The widest line unwrapped, then the widest word or picture.
            QTextDocument &mixed = *block.mixed;
            const QTextOption option = mixed.defaultTextOption();
            mixed.setTextWidth(UnboundedWidth);
            natural = std::max(natural, mixed.idealWidth() + margins + GlyphOverhang);
            QTextOption wordsOnly = option;
            wordsOnly.setWrapMode(QTextOption::WordWrap);
            mixed.setDefaultTextOption(wordsOnly);
            mixed.setTextWidth(0);
            minimum = std::max(minimum, mixed.idealWidth() + margins + GlyphOverhang);
            mixed.setDefaultTextOption(option);
            continue;
        }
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
    // Blocks are stacked: a negative margin (which only odd markup gives) does not pull a block
    // over the one above, so that units follow each other down the cell.
    block.top = top + std::max(0.0, block.format.topMargin());
    double height = 0.0;
    const double lineWidth = std::max(1.0, width - horizontalMargins(block.format));
    if (block.text) {
        // As the text document does: each line starts its whole ascent, descent and leading
        // (rounded up) below the one before, and the last line counts its full height. With
        // the report fonts the leading is negative, so lines overlap their neighbours a little.
        double y = 0.0;
        block.text->beginLayout();
        for (QTextLine line = block.text->createLine(); line.isValid();
             line = block.text->createLine()) {
            line.setLineWidth(lineWidth);
            line.setPosition(QPointF(0, y));
            height = y + line.height();
            y += std::ceil(line.ascent() + line.descent() + line.leading());
        }
        block.text->endLayout();
    } else if (block.mixed) {
        block.mixed->setTextWidth(lineWidth);
        height = block.mixed->size().height();
    } else {
        for (const QImage &picture : block.pictures)
            height = std::max(height, double(picture.height()));
    }
    block.height = height;
    return block.top + height + std::max(0.0, block.format.bottomMargin());
}

void ReportCellLayout::addUnits(size_t blockIndex)
{
    const Block &block = m_blocks[blockIndex];
    const double left = block.format.leftMargin();
    if (!block.text && !block.mixed) {
        if (block.height > 0)
            m_units.push_back(
                {block.top, block.top + block.height, blockIndex, nullptr, 0, QPointF()});
        return;
    }
    // The lines of the block, or of the blocks of its own document, top to bottom; each
    // reaches down to the next one's top (it may overlap it a little), where a page may end.
    const size_t first = m_units.size();
    auto addLines = [&](const QTextLayout *lines, const QPointF &origin) {
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            m_units.push_back({origin.y() + line.y(), origin.y() + line.rect().bottom(),
                               blockIndex, lines, i, origin});
        }
    };
    if (block.text) {
        addLines(block.text.get(), QPointF(left, block.top));
    } else {
        for (QTextBlock part = block.mixed->begin(); part.isValid(); part = part.next()) {
            const QTextLayout *lines = part.layout();
            addLines(lines, QPointF(left, block.top) + lines->position());
        }
    }
    for (size_t i = first; i + 1 < m_units.size(); ++i)
        m_units[i].bottom = std::max(m_units[i].top, m_units[i + 1].top);
}

double ReportCellLayout::layOut(double width)
{
    m_width = width;
    m_units.clear();
    double bottom = 0.0;
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        bottom = layOutBlock(m_blocks[i], width, bottom);
        addUnits(i);
    }
    return bottom;
}

std::vector<std::pair<double, double>> ReportCellLayout::unbreakableSpans() const
{
    std::vector<std::pair<double, double>> spans;
    spans.reserve(m_units.size());
    for (const Unit &unit : m_units)
        spans.emplace_back(unit.top, unit.bottom);
    return spans;
}

namespace {

// Positions add up in floating point: a unit within a hair of a band's edge is inside it.
const double Hair = 0.01;

} // namespace

void ReportCellLayout::drawUnit(QPainter *painter, const QPointF &topLeft, const Unit &unit) const
{
    if (unit.lines) {
        unit.lines->lineAt(unit.line).draw(painter, topLeft + unit.origin);
        return;
    }
    const Block &block = m_blocks[unit.block];
    const double room = m_width - horizontalMargins(block.format) - picturesWidth(block.pictures);
    double x = topLeft.x() + block.format.leftMargin();
    if (block.format.alignment() & Qt::AlignHCenter)
        x += std::max(0.0, room / 2);
    else if (block.format.alignment() & Qt::AlignRight)
        x += std::max(0.0, room);
    for (const QImage &picture : block.pictures) {
        painter->drawImage(QPointF(x, topLeft.y() + block.top), picture);
        x += picture.width();
    }
}

void ReportCellLayout::draw(QPainter *painter, const QPointF &topLeft, const Band &band) const
{
    // The band in the content's coordinates.
    const double top = band.top - topLeft.y();
    const double bottom = band.bottom - topLeft.y();
    const double drawnTo = band.drawnTo - topLeft.y();
    const double nextTop = band.nextTop - topLeft.y();

    const auto firstBlock = std::partition_point(m_blocks.begin(), m_blocks.end(),
                                                 [top](const Block &block) {
                                                     return block.top + block.height <= top;
                                                 });
    for (auto block = firstBlock; block != m_blocks.end() && block->top < bottom; ++block) {
        const QBrush background = block->format.background();
        if (background.style() == Qt::NoBrush)
            continue;
        const double from = std::max(top, block->top);
        const double to = std::min(bottom, block->top + block->height);
        if (to > from)
            painter->fillRect(QRectF(topLeft.x(), topLeft.y() + from, m_width, to - from),
                              background);
    }

    const auto first = std::partition_point(m_units.begin(), m_units.end(),
                                            [drawnTo](const Unit &unit) {
                                                return unit.bottom <= drawnTo + Hair;
                                            });
    for (auto unit = first; unit != m_units.end() && unit->top < bottom - Hair; ++unit) {
        if (unit->top >= top - Hair && unit->bottom <= bottom + Hair) {
            drawUnit(painter, topLeft, *unit);
            continue;
        }
        if (unit->top >= nextTop - Hair)
            continue;
        // Cut at the band's edges: a unit that starts above the band was shown down to where
        // the page before ended.
        const double from = unit->top >= top - Hair ? top : drawnTo;
        painter->save();
        painter->setClipRect(QRectF(-1e6, topLeft.y() + from, 2e6, bottom - from),
                             Qt::IntersectClip);
        drawUnit(painter, topLeft, *unit);
        painter->restore();
    }
}

} // namespace Kalvex
