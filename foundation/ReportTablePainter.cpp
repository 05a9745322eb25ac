#include "ReportTablePainter.h"

#include "ReportPageFlow.h"

#include <QPainter>
#include <QPen>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <numeric>

namespace Kalvex {

namespace {

// What a table too wide for its margins leaves free of the right margin.
const double MarginKept = 10.0;

} // namespace

ReportTablePainter::ReportTablePainter(const QList<QTextTable *> &parts, double pageWidth)
    : m_parts(parts)
    , m_format(parts.isEmpty() ? QTextTableFormat() : parts.first()->format())
    , m_columns(parts.isEmpty() ? 0 : parts.first()->columns())
    , m_border(m_format.border())
    , m_spacing(m_format.cellSpacing())
    , m_cellInset(m_format.cellPadding() + m_format.border())
    , m_left(m_format.leftMargin())
{
    computeColumnWidths(pageWidth);
}

bool ReportTablePainter::isAnchor(const QTextTable *table, int row, int column) const
{
    const QTextTableCell cell = table->cellAt(row, column);
    return (row == 0 || table->cellAt(row - 1, column) != cell)
           && (column == 0 || table->cellAt(row, column - 1) != cell);
}

void ReportTablePainter::computeColumnWidths(double pageWidth)
{
    const double inner = pageWidth - m_format.leftMargin() - m_format.rightMargin()
                         - 2 * m_border - (m_columns + 1) * m_spacing;
    const QVector<QTextLength> constraints = m_format.columnWidthConstraints();
    m_columnWidth.assign(size_t(m_columns), 0.0);
    std::vector<double> minimum(size_t(m_columns), 2 * m_cellInset);
    std::vector<double> natural(size_t(m_columns), 2 * m_cellInset);
    std::vector<int> freeColumns;
    double taken = 0.0;
    for (int column = 0; column < m_columns; ++column) {
        const QTextLength length =
            column < constraints.size() ? constraints.at(column) : QTextLength();
        if (length.type() == QTextLength::VariableLength) {
            freeColumns.push_back(column);
            continue;
        }
        m_columnWidth[size_t(column)] = length.value(inner);
        taken += m_columnWidth[size_t(column)];
    }

    // Free columns are measured over all their cells that span no other column.
    for (const QTextTable *table : qAsConst(m_parts)) {
        for (int column : freeColumns) {
            for (int row = 0; row < table->rows(); ++row) {
                if (!isAnchor(table, row, column))
                    continue;
                const QTextTableCell cell = table->cellAt(row, column);
                if (cell.columnSpan() != 1)
                    continue;
                ReportCellLayout content(cell, table->document());
                double cellMinimum = 0.0;
                double cellNatural = 0.0;
                content.measure(&cellMinimum, &cellNatural);
                minimum[size_t(column)] =
                    std::max(minimum[size_t(column)], cellMinimum + 2 * m_cellInset);
                natural[size_t(column)] =
                    std::max(natural[size_t(column)], cellNatural + 2 * m_cellInset);
            }
        }
    }

    // Free columns take their natural widths when these fit beside the others. Otherwise
    // each gets its minimum, and the room left is shared out to make them wider, the columns
    // that lack least first, so that as many as can show their contents unwrapped and only
    // the widest are wrapped.
    for (int column : freeColumns)
        m_columnWidth[size_t(column)] = minimum[size_t(column)];
    std::sort(freeColumns.begin(), freeColumns.end(), [&](int a, int b) {
        return natural[size_t(a)] - minimum[size_t(a)] < natural[size_t(b)] - minimum[size_t(b)];
    });
    double room = inner - taken;
    for (int column : freeColumns)
        room -= minimum[size_t(column)];
    // Columns whose words do not fit side by side take the right margin as well, keeping a
    // little of it; beyond that they are narrowed in proportion, their texts broken inside
    // words: a table wider than the paper would lose its last columns.
    const double overflow = std::max(0.0, m_format.rightMargin() - MarginKept);
    if (room < -overflow && !freeColumns.empty()) {
        const double minimumSum = (inner - taken) - room;
        const double scale = std::max(0.0, inner + overflow - taken) / minimumSum;
        for (int column : freeColumns) {
            const size_t c = size_t(column);
            m_columnWidth[c] = std::max(2 * m_cellInset + 1, minimum[c] * scale);
        }
    }
    for (size_t i = 0; i < freeColumns.size() && room > 0; ++i) {
        const size_t column = size_t(freeColumns[i]);
        const double share = room / double(freeColumns.size() - i);
        const double extra = std::min(share, natural[column] - minimum[column]);
        m_columnWidth[column] += extra;
        room -= extra;
    }

    m_columnLeft.assign(size_t(m_columns), 0.0);
    double x = m_left + m_border + m_spacing;
    for (int column = 0; column < m_columns; ++column) {
        m_columnLeft[size_t(column)] = x;
        x += m_columnWidth[size_t(column)] + m_spacing;
    }
    m_width = x + m_border - m_left;
}

int ReportTablePainter::lastRowOfGroup(const QTextTable *table, int firstRow) const
{
    int last = firstRow;
    for (int row = firstRow; row <= last; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            if (isAnchor(table, row, column))
                last = std::max(last, row + table->cellAt(row, column).rowSpan() - 1);
        }
    }
    return std::min(last, table->rows() - 1);
}

std::vector<ReportTablePainter::Cell>
ReportTablePainter::layOutGroup(const QTextTable *table, int first, int last,
                                std::vector<double> *rowTops) const
{
    struct Placed
    {
        int row;
        int rowSpan;
        double height;
    };
    std::vector<Cell> cells;
    std::vector<Placed> placed;
    const size_t rowCount = size_t(last - first + 1);
    std::vector<double> rowHeights(rowCount, 0.0);
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            if (!isAnchor(table, row, column))
                continue;
            const QTextTableCell cell = table->cellAt(row, column);
            const int rowSpan = std::min(cell.rowSpan(), last - row + 1);
            const int lastColumn = std::min(column + cell.columnSpan(), m_columns) - 1;
            const double width = m_columnLeft[size_t(lastColumn)]
                                 + m_columnWidth[size_t(lastColumn)]
                                 - m_columnLeft[size_t(column)];
            Cell laidOut {ReportCellLayout(cell, table->document()), QRectF(),
                          cell.format().background()};
            const double height =
                laidOut.content.layOut(std::max(1.0, width - 2 * m_cellInset)) + 2 * m_cellInset;
            laidOut.box = QRectF(m_columnLeft[size_t(column)], 0, width, 0);
            cells.push_back(std::move(laidOut));
            placed.push_back({row - first, rowSpan, height});
            if (rowSpan == 1)
                rowHeights[size_t(row - first)] = std::max(rowHeights[size_t(row - first)], height);
        }
    }
    // A cell spanning rows that is higher than they are together lengthens its last row.
    for (const Placed &cell : placed) {
        if (cell.rowSpan == 1)
            continue;
        const auto begin = rowHeights.begin() + cell.row;
        const double together = std::accumulate(begin, begin + cell.rowSpan, 0.0)
                                + (cell.rowSpan - 1) * m_spacing;
        if (cell.height > together)
            rowHeights[size_t(cell.row + cell.rowSpan - 1)] += cell.height - together;
    }
    rowTops->assign(rowCount + 1, 0.0);
    for (size_t row = 0; row < rowCount; ++row)
        (*rowTops)[row + 1] = (*rowTops)[row] + rowHeights[row] + m_spacing;
    for (size_t i = 0; i < cells.size(); ++i) {
        const Placed &cell = placed[i];
        const double top = (*rowTops)[size_t(cell.row)];
        const double bottom = (*rowTops)[size_t(cell.row + cell.rowSpan)] - m_spacing;
        cells[i].box.setTop(top);
        cells[i].box.setBottom(bottom);
    }
    return cells;
}

void ReportTablePainter::paintCells(QPainter *painter, const std::vector<Cell> &cells,
                                    const QRectF &visible) const
{
    // Backgrounds, then borders, then texts: a PDF records every change of pen, so each
    // kind of drawing is done with one pen for the whole strip.
    std::vector<const Cell *> shown;
    for (const Cell &cell : cells) {
        if (!cell.box.intersects(visible))
            continue;
        shown.push_back(&cell);
        if (cell.background.style() != Qt::NoBrush)
            painter->fillRect(cell.box, cell.background);
    }
    if (m_border > 0) {
        painter->setPen(QPen(QColor(Qt::darkGray), m_border));
        painter->setBrush(Qt::NoBrush);
        const double half = m_border / 2;
        QVector<QRectF> borders;
        borders.reserve(int(shown.size()));
        for (const Cell *cell : shown)
            borders.append(cell->box.adjusted(half, half, -half, -half));
        painter->drawRects(borders);
    }
    painter->setPen(Qt::black);
    for (const Cell *cell : shown)
        cell->content.draw(painter, cell->box.topLeft() + QPointF(m_cellInset, m_cellInset),
                           visible);
}

void ReportTablePainter::drawFrameEdges(QPainter *painter, double top, double bottom,
                                        bool topEdge, bool bottomEdge) const
{
    if (m_border <= 0)
        return;
    painter->setPen(QPen(QColor(Qt::darkGray), m_border));
    const double half = m_border / 2;
    const double left = m_left + half;
    const double right = m_left + m_width - half;
    painter->drawLine(QPointF(left, top), QPointF(left, bottom));
    painter->drawLine(QPointF(right, top), QPointF(right, bottom));
    if (topEdge)
        painter->drawLine(QPointF(left, top + half), QPointF(right, top + half));
    if (bottomEdge)
        painter->drawLine(QPointF(left, bottom - half), QPointF(right, bottom - half));
}

void ReportTablePainter::paintPart(ReportPageFlow &flow, const QTextTable *table, bool *first,
                                   const std::function<void()> &betweenGroups)
{
    for (int row = 0; row < table->rows();) {
        const int last = lastRowOfGroup(table, row);
        std::vector<double> rowTops;
        const std::vector<Cell> cells = layOutGroup(table, row, last, &rowTops);
        const double height = rowTops.back();
        const bool fitsOnAPage = height <= flow.pageHeight();
        if (*first) {
            // The frame's top stays with the first rows that go on a page together.
            const double head = m_border + m_spacing;
            flow.keepTogether(head + (fitsOnAPage ? height : rowTops[1]));
            flow.place(head, [this, head](QPainter *painter, const QRectF &) {
                drawFrameEdges(painter, 0, head, true, false);
            });
            *first = false;
        }
        auto paintRows = [&](double top, double bottom) {
            flow.place(bottom - top, [&](QPainter *painter, const QRectF &visible) {
                drawFrameEdges(painter, visible.top(), visible.bottom(), false, false);
                painter->translate(0, -top);
                paintCells(painter, cells, visible.translated(0, top));
            });
        };
        // Rows that cannot share one page break between rows, with the cells that span
        // them drawn in parts.
        if (fitsOnAPage) {
            paintRows(0, height);
        } else {
            for (size_t r = 0; r + 1 < rowTops.size(); ++r)
                paintRows(rowTops[r], rowTops[r + 1]);
        }
        row = last + 1;
        if (betweenGroups)
            betweenGroups();
    }
}

void ReportTablePainter::paint(ReportPageFlow &flow, const std::function<void()> &betweenGroups)
{
    if (m_columns <= 0)
        return;
    // A table cut by a page break is framed on both pages.
    flow.setPageBreakHandlers(
        [this](QPainter *painter, double used) { drawFrameEdges(painter, used, used, false, true); },
        [this](QPainter *painter, double) { drawFrameEdges(painter, 0, 0, true, false); });
    bool first = true;
    for (const QTextTable *table : qAsConst(m_parts))
        paintPart(flow, table, &first, betweenGroups);
    if (!first) {
        flow.place(m_border, [this](QPainter *painter, const QRectF &) {
            drawFrameEdges(painter, 0, m_border, false, true);
        });
    }
    flow.setPageBreakHandlers({}, {});
}

} // namespace Kalvex
