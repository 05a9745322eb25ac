#include "ReportTablePainter.h"

#include "ReportPageFlow.h"

#include <QPainter>
#include <QPen>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Kalvex {

namespace {

// What a table too wide for its margins leaves free of the right margin.
const double MarginKept = 10.0;
// A column given at least this much room beside its padding shows any text, broken inside
// words where need be; a narrower one (a column the first row leaves out gets 0 per cent) is
// widened to its widest word or picture.
const double RoomForText = 40.0;
// Positions are sums of fractions.
const double Hair = 0.01;

} // namespace

ReportTablePainter::ReportTablePainter(const QList<QTextTable *> &parts, double pageWidth)
    : m_grid(parts)
    , m_format(parts.isEmpty() ? QTextTableFormat() : parts.first()->format())
    , m_columns(m_grid.columns())
    // The text document lays borders out in whole pixels, and draws none narrower than half a
    // pixel: the reports' 0.2 has always printed without lines, and spaces rows that way.
    , m_border(std::round(m_format.border()))
    , m_spacing(m_format.cellSpacing())
    , m_cellInset(m_format.cellPadding() + m_border)
    , m_left(m_format.leftMargin())
{
    computeColumnWidths(pageWidth);
}

void ReportTablePainter::computeColumnWidths(double pageWidth)
{
    const double inner = pageWidth - m_format.leftMargin() - m_format.rightMargin()
                         - 2 * m_border - (m_columns + 1) * m_spacing;
    const QVector<QTextLength> constraints = m_format.columnWidthConstraints();
    auto constraintOf = [&](int column) {
        return column < constraints.size() ? constraints.at(column) : QTextLength();
    };
    // Percentages that add up to more than the whole share the table's width in proportion:
    // taken as they stand, the last columns would be drawn beyond the paper.
    double percentages = 0.0;
    for (int column = 0; column < m_columns; ++column) {
        const QTextLength length = constraintOf(column);
        if (length.type() == QTextLength::PercentageLength)
            percentages += std::max(0.0, length.rawValue());
    }
    const double percentScale = percentages > 100.0 ? 100.0 / percentages : 1.0;

    m_columnWidth.assign(size_t(m_columns), 0.0);
    std::vector<double> minimum(size_t(m_columns), 2 * m_cellInset);
    std::vector<double> natural(size_t(m_columns), 2 * m_cellInset);
    std::vector<int> freeColumns;
    std::vector<int> narrowColumns;
    for (int column = 0; column < m_columns; ++column) {
        const QTextLength length = constraintOf(column);
        if (length.type() == QTextLength::VariableLength) {
            freeColumns.push_back(column);
            continue;
        }
        double width = std::max(0.0, length.value(inner));
        if (length.type() == QTextLength::PercentageLength)
            width *= percentScale;
        m_columnWidth[size_t(column)] = width;
        if (width < 2 * m_cellInset + RoomForText)
            narrowColumns.push_back(column);
    }

    // Free and narrow columns are measured over all their cells that span no other column.
    std::vector<int> measured = freeColumns;
    measured.insert(measured.end(), narrowColumns.begin(), narrowColumns.end());
    for (int column : measured) {
        for (int row = 0; row < m_grid.rows(); ++row) {
            if (!m_grid.isAnchor(row, column))
                continue;
            const ReportTableGrid::Cell &cell = m_grid.cellAt(row, column);
            if (cell.columnSpan != 1)
                continue;
            ReportCellLayout content(cell.tableCell, cell.document);
            double cellMinimum = 0.0;
            double cellNatural = 0.0;
            content.measure(&cellMinimum, &cellNatural);
            minimum[size_t(column)] =
                std::max(minimum[size_t(column)], cellMinimum + 2 * m_cellInset);
            natural[size_t(column)] =
                std::max(natural[size_t(column)], cellNatural + 2 * m_cellInset);
        }
    }
    for (int column : narrowColumns) {
        double &width = m_columnWidth[size_t(column)];
        width = std::max(width, minimum[size_t(column)]);
    }
    double taken = 0.0;
    for (int column = 0; column < m_columns; ++column)
        taken += m_columnWidth[size_t(column)];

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
    for (size_t i = 0; i < freeColumns.size() && room > 0; ++i) {
        const size_t column = size_t(freeColumns[i]);
        const double share = room / double(freeColumns.size() - i);
        const double extra = std::min(share, natural[column] - minimum[column]);
        m_columnWidth[column] += extra;
        room -= extra;
    }
    // Columns whose words do not fit side by side take the right margin as well, keeping a
    // little of it; beyond that every column is narrowed in proportion to what it has above
    // a sliver, its texts broken inside words: a table wider than the paper would lose its
    // last columns.
    const double limit = inner + std::max(0.0, m_format.rightMargin() - MarginKept);
    const double sliver = 2 * m_cellInset + 1;
    const double total = std::accumulate(m_columnWidth.begin(), m_columnWidth.end(), 0.0);
    double shrinkable = 0.0;
    for (double width : m_columnWidth)
        shrinkable += std::max(0.0, width - sliver);
    if (total > limit && shrinkable > 0) {
        const double kept = std::max(0.0, 1.0 - (total - limit) / shrinkable);
        for (double &width : m_columnWidth) {
            if (width > sliver)
                width = sliver + (width - sliver) * kept;
        }
    }

    m_columnLeft.assign(size_t(m_columns), 0.0);
    double x = m_left + m_border + m_spacing;
    for (int column = 0; column < m_columns; ++column) {
        m_columnLeft[size_t(column)] = x;
        x += m_columnWidth[size_t(column)] + m_spacing;
    }
    m_width = x + m_border - m_left;
}

int ReportTablePainter::lastRowOfGroup(int firstRow) const
{
    int last = firstRow;
    for (int row = firstRow; row <= last; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            if (m_grid.isAnchor(row, column))
                last = std::max(last, row + m_grid.cellAt(row, column).rowSpan - 1);
        }
    }
    return std::min(last, m_grid.rows() - 1);
}

ReportTablePainter::Group ReportTablePainter::layOutGroup(int first, int last) const
{
    struct Placed
    {
        int row;
        int rowSpan;
        double height;
    };
    Group group;
    std::vector<Placed> placed;
    const size_t rowCount = size_t(last - first + 1);
    std::vector<double> rowHeights(rowCount, 0.0);
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            if (!m_grid.isAnchor(row, column))
                continue;
            const ReportTableGrid::Cell &cell = m_grid.cellAt(row, column);
            const int rowSpan = std::min(cell.rowSpan, last - row + 1);
            const int lastColumn = std::min(column + cell.columnSpan, m_columns) - 1;
            const double width = m_columnLeft[size_t(lastColumn)]
                                 + m_columnWidth[size_t(lastColumn)]
                                 - m_columnLeft[size_t(column)];
            Cell laidOut {ReportCellLayout(cell.tableCell, cell.document), QRectF(),
                          cell.tableCell.format().background()};
            const double height =
                laidOut.content.layOut(std::max(1.0, width - 2 * m_cellInset)) + 2 * m_cellInset;
            laidOut.box = QRectF(m_columnLeft[size_t(column)], 0, width, 0);
            group.cells.push_back(std::move(laidOut));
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
    std::vector<double> rowTops(rowCount + 1, 0.0);
    for (size_t row = 0; row < rowCount; ++row)
        rowTops[row + 1] = rowTops[row] + rowHeights[row] + m_spacing;
    for (size_t i = 0; i < group.cells.size(); ++i) {
        const Placed &cell = placed[i];
        group.cells[i].box.setTop(rowTops[size_t(cell.row)]);
        group.cells[i].box.setBottom(rowTops[size_t(cell.row + cell.rowSpan)] - m_spacing);
    }
    group.height = rowTops.back();
    return group;
}

void ReportTablePainter::findBreaks(Group &group) const
{
    // A page may end between rows, or inside cells between their lines; never across a line
    // of text or a picture.
    std::vector<double> candidates {group.height};
    for (const Cell &cell : group.cells) {
        candidates.push_back(cell.box.bottom() + m_spacing);
        const double contentTop = cell.box.top() + m_cellInset;
        for (const auto &span : cell.content.unbreakableSpans()) {
            group.units.emplace_back(contentTop + span.first, contentTop + span.second);
            candidates.push_back(contentTop + span.second);
        }
    }
    std::sort(candidates.begin(), candidates.end());
    std::sort(group.units.begin(), group.units.end());
    group.reachBefore.reserve(group.units.size());
    double reach = 0.0;  // how far down the units before go
    for (const auto &unit : group.units) {
        group.reachBefore.push_back(reach);
        reach = std::max(reach, unit.second);
    }
    size_t next = 0;
    reach = 0.0;  // how far down the units that start above the candidate go
    for (double y : candidates) {
        if (y <= Hair || y > group.height + Hair)
            continue;
        while (next < group.units.size() && group.units[next].first < y - Hair)
            reach = std::max(reach, group.units[next++].second);
        if (reach > y + Hair)
            continue;
        if (group.breaks.empty() || y > group.breaks.back() + Hair)
            group.breaks.push_back(y);
    }
}

double ReportTablePainter::nextPageTop(const Group &group, double top, double cut,
                                       double drawnTo, double pageHeight) const
{
    // A page that ends at cut, where no place is free of lines, is followed by one that starts
    // at the top of the first line or picture that cut would cut and that a page can hold
    // whole, which then goes there whole; unless that would leave this page showing nothing
    // new, when all that cut crosses is cut there.
    const auto first = std::partition_point(
        group.units.begin(), group.units.end(),
        [top](const std::pair<double, double> &unit) { return unit.first < top - Hair; });
    // A unit from above the page that goes on into it shows its part here.
    bool showsSomething = first != group.units.end()
                          && group.reachBefore[size_t(first - group.units.begin())]
                                 > drawnTo + Hair;
    double next = cut;
    for (auto unit = first; unit != group.units.end() && unit->first < cut - Hair; ++unit) {
        if (unit->second <= cut + Hair) {
            showsSomething = showsSomething || unit->second > drawnTo + Hair;
            continue;
        }
        if (unit->first > top + Hair && unit->second - unit->first <= pageHeight + Hair)
            next = std::min(next, unit->first);
        else
            showsSomething = true;
    }
    return showsSomething ? next : cut;
}

void ReportTablePainter::paintCells(QPainter *painter, const std::vector<const Cell *> &cells,
                                    const ReportCellLayout::Band &band) const
{
    // Backgrounds, then borders, then texts: a PDF records every change of pen, so each
    // kind of drawing is done with one pen for the whole band. A cell that goes on over a
    // page break is framed and filled on each page within the band, so that nothing of it
    // reaches the page's header and footer space.
    const QRectF visible(-1e6, band.top, 2e6, band.bottom - band.top);
    std::vector<std::pair<const Cell *, QRectF>> shown;
    for (const Cell *cell : cells) {
        const QRectF part = cell->box.intersected(visible);
        if (part.isEmpty())
            continue;
        shown.emplace_back(cell, part);
        if (cell->background.style() != Qt::NoBrush)
            painter->fillRect(part, cell->background);
    }
    if (m_border > 0) {
        painter->setPen(QPen(m_format.borderBrush(), m_border));
        painter->setBrush(Qt::NoBrush);
        const double half = m_border / 2;
        QVector<QRectF> borders;
        borders.reserve(int(shown.size()));
        for (const auto &cell : shown)
            borders.append(cell.second.adjusted(half, half, -half, -half));
        painter->drawRects(borders);
    }
    painter->setPen(Qt::black);
    for (const auto &cell : shown)
        cell.first->content.draw(painter,
                                 cell.first->box.topLeft() + QPointF(m_cellInset, m_cellInset),
                                 band);
}

void ReportTablePainter::drawFrameEdges(QPainter *painter, double top, double bottom,
                                        bool topEdge, bool bottomEdge) const
{
    if (m_border <= 0)
        return;
    painter->setPen(QPen(m_format.borderBrush(), m_border));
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

void ReportTablePainter::placeBand(ReportPageFlow &flow, const std::vector<const Cell *> &cells,
                                   const ReportCellLayout::Band &band, bool topEdge) const
{
    flow.place(band.bottom - band.top, [&](QPainter *painter, const QRectF &visible) {
        drawFrameEdges(painter, visible.top(), visible.bottom(), topEdge, false);
        painter->translate(0, -band.top);
        paintCells(painter, cells, band);
    });
}

bool ReportTablePainter::tooHighAcross(const Group &group, double y, double pageHeight) const
{
    for (const auto &unit : group.units) {
        if (unit.first >= y - Hair)
            break;
        if (unit.second > y + Hair && unit.second - unit.first > pageHeight + Hair)
            return true;
    }
    return false;
}

void ReportTablePainter::placeGroup(ReportPageFlow &flow, Group &group, double lead,
                                    bool startsTable) const
{
    if (lead + group.height <= flow.pageHeight() + Hair) {
        std::vector<const Cell *> cells;
        cells.reserve(group.cells.size());
        for (const Cell &cell : group.cells)
            cells.push_back(&cell);
        placeBand(flow, cells, {-lead, group.height, -lead, group.height}, lead > 0);
        return;
    }
    findBreaks(group);
    // Rows too high for a page together go on from where they start, a band on each page.
    // The bands go down the group, so the cells each shows are kept as they come and go.
    std::vector<const Cell *> open;
    size_t nextCell = 0;
    double top = -lead;
    double drawnTo = -lead;
    while (top < group.height - Hair) {
        // The last place that fits on this page where a page may end; where none does, the
        // next page; on an empty page where none does, the page is filled.
        const double limit = top + flow.spaceLeft();
        const auto after = std::upper_bound(group.breaks.begin(), group.breaks.end(), limit + Hair);
        double cut = after == group.breaks.begin() ? top : *(after - 1);
        double next = cut;
        if (cut <= top + Hair) {
            // A new page would not hold what the foot of this one cuts when that is higher
            // than a page; at the table's start it begins here, under what stands above the
            // table, rather than leave that alone on an otherwise empty page.
            const bool cutAnyway = startsTable && top <= -lead + Hair
                                   && tooHighAcross(group, limit, flow.pageHeight());
            if (!flow.atPageTop() && !cutAnyway) {
                flow.breakPage();
                continue;
            }
            cut = std::min(group.height, limit);
            next = nextPageTop(group, top, cut, drawnTo, flow.pageHeight());
        }
        while (nextCell < group.cells.size() && group.cells[nextCell].box.top() < cut)
            open.push_back(&group.cells[nextCell++]);
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [top](const Cell *cell) { return cell->box.bottom() <= top; }),
                   open.end());
        placeBand(flow, open, {top, cut, drawnTo, next}, top < -Hair);
        drawnTo = cut;
        top = next;
    }
}

void ReportTablePainter::paint(ReportPageFlow &flow, const std::function<void()> &betweenGroups)
{
    if (m_columns <= 0 || m_grid.rows() <= 0)
        return;
    // A table cut by a page break is framed on both pages.
    flow.setPageBreakHandlers(
        [this](QPainter *painter, double used) { drawFrameEdges(painter, used, used, false, true); },
        [this](QPainter *painter, double) { drawFrameEdges(painter, 0, 0, true, false); });
    // The frame's top stays with the first rows that go on a page together, or with the first
    // lines of rows too high for a page.
    double lead = m_border + m_spacing;
    for (int row = 0; row < m_grid.rows();) {
        const int last = lastRowOfGroup(row);
        Group group = layOutGroup(row, last);
        placeGroup(flow, group, lead, row == 0);
        lead = 0.0;
        row = last + 1;
        if (betweenGroups)
            betweenGroups();
    }
    flow.place(m_border, [this](QPainter *painter, const QRectF &) {
        drawFrameEdges(painter, 0, m_border, false, true);
    });
    flow.setPageBreakHandlers({}, {});
}

} // namespace Kalvex
