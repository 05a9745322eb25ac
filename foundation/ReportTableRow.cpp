/*
 * Grows all three vectors together, so one index describes one cell.
 */
#include "ReportTableRow.h"

void ReportTableRow::addCell(const std::string &text, int widthPercent, int style)
{
    cells.push_back(text);
    widths.push_back(widthPercent);
    styles.push_back(style);
}
