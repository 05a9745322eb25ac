#pragma once

#include "ReportCellLayout.h"
#include "ReportTableGrid.h"

#include <QBrush>
#include <QRectF>
#include <QList>
#include <QTextTableFormat>

#include <functional>
#include <vector>

class QPainter;
class QTextTable;

namespace Kalvex {

class ReportPageFlow;

// Lays out and paints a report table on a page flow one group of rows at a time, so that the
// cost grows with the rows: the columns take their widths from the table's constraints (free
// columns from their contents), a row is as high as its highest cell, and rows joined by a
// cell spanning them stay on one page where they fit. Rows too high for a page are cut where no
// line of text or picture is; where every place is inside one, a page ends at its foot and
// the lines it would cut start the next page, and pictures higher than a page are cut (at the
// table's start beginning under what stands above it). A long table comes in parts (see
// ReportTableGrid).
class ReportTablePainter
{
public:
    // pageWidth: the width the table's left and right margins are taken from; the first
    // part's format holds for all.
    ReportTablePainter(const QList<QTextTable *> &parts, double pageWidth);

    // betweenGroups runs after each group of rows is painted.
    void paint(ReportPageFlow &flow, const std::function<void()> &betweenGroups);

    // Where the table's frame stands across the page, and each column's width.
    double left() const { return m_left; }
    double right() const { return m_left + m_width; }
    const std::vector<double> &columnLefts() const { return m_columnLeft; }
    const std::vector<double> &columnWidths() const { return m_columnWidth; }

private:
    struct Cell
    {
        ReportCellLayout content;
        QRectF box;
        QBrush background;
    };
    // Rows that cells join together, laid out from the first row's top: the cells in row
    // order, the group's height, the lines and pictures of its cells (top and bottom, by top,
    // with the lowest bottom reached by those before each) and the places where a page may end.
    struct Group
    {
        std::vector<Cell> cells;
        double height = 0.0;
        std::vector<std::pair<double, double>> units;
        std::vector<double> reachBefore;
        std::vector<double> breaks;
    };

    void computeColumnWidths(double pageWidth);
    int lastRowOfGroup(int firstRow) const;
    Group layOutGroup(int first, int last) const;
    void findBreaks(Group &group) const;
    double nextPageTop(const Group &group, double top, double cut, double drawnTo,
                       double pageHeight) const;
    // Whether a line or picture that no page holds whole goes across y.
    bool tooHighAcross(const Group &group, double y, double pageHeight) const;
    // Places a group below a lead (the frame's top, above the table's first group); finds
    // where a page may end in it when it is too high for a page. The table's first group
    // starts on the page of what stands above the table when no page would hold its first
    // lines or pictures whole.
    void placeGroup(ReportPageFlow &flow, Group &group, double lead, bool startsTable) const;
    void placeBand(ReportPageFlow &flow, const std::vector<const Cell *> &cells,
                   const ReportCellLayout::Band &band, bool topEdge) const;
    void paintCells(QPainter *painter, const std::vector<const Cell *> &cells,
                    const ReportCellLayout::Band &band) const;
    void drawFrameEdges(QPainter *painter, double top, double bottom, bool topEdge,
                        bool bottomEdge) const;

    ReportTableGrid m_grid;
    QTextTableFormat m_format;
    int m_columns;
    double m_border;
    double m_spacing;
    // Padding and border on each side of a cell's content.
    double m_cellInset;
    double m_left;
    double m_width = 0.0;
    std::vector<double> m_columnLeft;
    std::vector<double> m_columnWidth;
};

} // namespace Kalvex
