/*
 * Flattens a list of table parts into one grid of places, each holding the index of the cell that
 * covers it. The constructor walks the parts in order and joins marked cells to the one above, so
 * markContinued has to run on a part before the grid is built from it.
 */
#include "ReportTableGrid.h"

#include <QTextFormat>
#include <QTextTable>

#include <algorithm>

namespace Kalvex {

namespace {

const int ContinuedProperty = QTextFormat::UserProperty + 3;

} // namespace

void ReportTableGrid::markContinued(QTextTableCell &cell)
{
    QTextTableCellFormat format = cell.format().toTableCellFormat();
    format.setProperty(ContinuedProperty, true);
    cell.setFormat(format);
}

ReportTableGrid::ReportTableGrid(const QList<QTextTable *> &parts)
{
    if (parts.isEmpty())
        return;
    m_columns = parts.first()->columns();
    for (const QTextTable *part : parts)
        m_rows += part->rows();
    // -1 means not yet covered; the walk below leaves none behind.
    m_cellAt.assign(size_t(m_rows) * size_t(m_columns), -1);

    int firstRow = 0;
    for (const QTextTable *part : parts) {
        for (int i = 0; i < part->rows(); ++i) {
            const int row = firstRow + i;
            for (int column = 0; column < m_columns; ++column) {
                // Places a cell covers are filled in at its top-left place.
                if (m_cellAt[size_t(row) * size_t(m_columns) + size_t(column)] >= 0)
                    continue;
                const QTextTableCell tableCell = part->cellAt(i, column);
                // Spans are cut at the part's last row and the grid's last column, which keeps the
                // fill loops inside m_cellAt.
                const int rowSpan = std::min(tableCell.rowSpan(), part->rows() - i);
                const int columnSpan = std::min(tableCell.columnSpan(), m_columns - column);
                int index = -1;
                // The mark counts only in a part's first row, and row > 0 ensures there is a
                // filled row above to look up.
                if (i == 0 && row > 0 && tableCell.format().boolProperty(ContinuedProperty)) {
                    // Goes on from the cell above, when that one is as wide and ends there.
                    const int above =
                        m_cellAt[size_t(row - 1) * size_t(m_columns) + size_t(column)];
                    Cell &cell = m_cells[size_t(above)];
                    if (cell.column == column && cell.columnSpan == columnSpan
                        && cell.row + cell.rowSpan == row) {
                        // A cell at row 3 spanning 2 rows, continued at row 5 by one spanning 3,
                        // ends up spanning 5; its tableCell and document stay those of the earlier
                        // part.
                        cell.rowSpan += rowSpan;
                        index = above;
                    }
                }
                if (index < 0) {
                    index = int(m_cells.size());
                    m_cells.push_back(
                        {tableCell, part->document(), row, column, rowSpan, columnSpan});
                }
                for (int r = row; r < row + rowSpan; ++r) {
                    for (int c = column; c < column + columnSpan; ++c)
                        m_cellAt[size_t(r) * size_t(m_columns) + size_t(c)] = index;
                }
            }
        }
        firstRow += part->rows();
    }
}

} // namespace Kalvex
