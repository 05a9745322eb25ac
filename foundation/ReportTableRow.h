#pragma once

#include <string>
#include <vector>

// One row of a report's data table: the cells' texts (or cell directives), the columns'
// widths in per cent (-1 lets the layout choose; only the first row's widths count) and
// the cells' style codes, as three parallel vectors in column order.
struct ReportTableRow
{
    std::vector<std::string> cells;
    std::vector<int> widths;
    std::vector<int> styles;

    // Appends one cell; the three vectors always keep the same length.
    void addCell(const std::string &text, int widthPercent, int style);
};
