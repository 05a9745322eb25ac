#include "ReportTableSpans.h"

#include <numeric>

namespace Kalvex {

ReportTableSpans::ReportTableSpans(int rows, int columns)
    : m_columns(columns)
    , m_anchor(size_t(rows) * size_t(columns))
    , m_rowSpan(m_anchor.size(), 1)
    , m_columnSpan(m_anchor.size(), 1)
{
    std::iota(m_anchor.begin(), m_anchor.end(), 0);
}

void ReportTableSpans::joinAbove(int row, int column)
{
    if (row <= 0)
        return;
    const int above = anchorOf(row - 1, column);
    const int aboveRow = above / m_columns;
    // A cell wider than this column cannot grow down by one column; nor can one that does not
    // end in the row above (which the order of the directives rules out).
    if (above % m_columns != column || m_columnSpan[size_t(above)] != 1
        || aboveRow + m_rowSpan[size_t(above)] != row)
        return;
    ++m_rowSpan[size_t(above)];
    m_anchor[size_t(index(row, column))] = above;
}

void ReportTableSpans::joinLeft(int row, int column)
{
    if (column <= 0)
        return;
    const int left = anchorOf(row, column - 1);
    // A cell that comes down from a row above cannot grow along this row alone.
    if (left / m_columns != row || left % m_columns + m_columnSpan[size_t(left)] != column)
        return;
    ++m_columnSpan[size_t(left)];
    m_anchor[size_t(index(row, column))] = left;
}

ReportTableSpans::Cell ReportTableSpans::cellAt(int row, int column) const
{
    const int anchor = anchorOf(row, column);
    return {anchor / m_columns, anchor % m_columns, m_rowSpan[size_t(anchor)],
            m_columnSpan[size_t(anchor)]};
}

bool ReportTableSpans::joinsRowAbove(int row) const
{
    for (int column = 0; column < m_columns; ++column) {
        if (anchorOf(row, column) / m_columns < row)
            return true;
    }
    return false;
}

} // namespace Kalvex
