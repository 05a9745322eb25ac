#pragma once

#include "ReportCellLayout.h"

#include <QBrush>
#include <QRectF>
#include <QList>
#include <QTextTableFormat>

#include <functional>
#include <vector>

class QPainter;
class QTextDocument;
class QTextTable;

namespace Kalvex {

class ReportPageFlow;

// Lays out and paints a report table on a page flow one group of rows at a time, so that the
// cost grows with the rows: the columns take their widths from the table's constraints (free
// columns from their contents), a row is as high as its highest cell, and rows joined by a
// cell spanning them stay on one page where they fit; rows too high for a page are cut
// between lines of text. A long table comes in parts, tables of the same columns whose rows
// follow each other; no cell spans two parts.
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

    void computeColumnWidths(double pageWidth);
    bool isAnchor(const QTextTable *table, int row, int column) const;
    int lastRowOfGroup(const QTextTable *table, int firstRow) const;
    // Lays out the cells of rows first to last, their boxes relative to the first row's top;
    // rowTops gets each row's top and, last, the group's height.
    std::vector<Cell> layOutGroup(const QTextTable *table, int first, int last,
                                  std::vector<double> *rowTops) const;
    // Where a page may end inside a group of rows of the given height, from the top down.
    std::vector<double> breakPositions(const std::vector<Cell> &cells, double height) const;
    // Places the band top to bottom of a group's rows.
    void placeRows(ReportPageFlow &flow, const std::vector<Cell> &cells, double top,
                   double bottom) const;
    void paintPart(ReportPageFlow &flow, const QTextTable *table, bool *first,
                   const std::function<void()> &betweenGroups);
    void paintCells(QPainter *painter, const std::vector<Cell> &cells,
                    const QRectF &visible) const;
    void drawFrameEdges(QPainter *painter, double top, double bottom, bool topEdge,
                        bool bottomEdge) const;

    QList<QTextTable *> m_parts;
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
