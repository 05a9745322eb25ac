#pragma once

#include <cstddef>
#include <vector>

namespace Kalvex {

// Works out which cells of a report table its merge directives join, before the text table is
// merged: the text table checks the whole edge of a cell at each merge, so growing a cell one
// directive at a time costs in proportion to the square of its span, while merging each cell
// once at its final size costs in proportion to the table. The directives are applied in row
// order, and in each row from the left, with the outcome the text table gives them one by one:
// a cell joins the cell above only when that one is a single column wide, and the cell to its
// left only when that one starts in the same row; otherwise it stays a cell of its own.
class ReportTableSpans
{
public:
    ReportTableSpans(int rows, int columns);

    // The cell at (row, column) joins the cell above it / the cell to its left.
    void joinAbove(int row, int column);
    void joinLeft(int row, int column);

    // The cell that covers (row, column): its top-left place and its spans.
    struct Cell
    {
        int row;
        int column;
        int rowSpan;
        int columnSpan;
    };
    Cell cellAt(int row, int column) const;
    // Whether a cell spans from the row above into row.
    bool joinsRowAbove(int row) const;

private:
    int index(int row, int column) const { return row * m_columns + column; }
    int anchorOf(int row, int column) const { return m_anchor[size_t(index(row, column))]; }

    int m_columns;
    // For each place, the place of the cell that covers it; spans are kept at those places.
    std::vector<int> m_anchor;
    std::vector<int> m_rowSpan;
    std::vector<int> m_columnSpan;
};

} // namespace Kalvex
