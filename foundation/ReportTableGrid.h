#pragma once

#include <QList>
#include <QTextTableCell>

#include <vector>

class QTextDocument;
class QTextTable;

namespace Kalvex {

// The cells of a report table kept in parts (tables of the same number of columns whose rows
// follow each other), seen as one table. A cell spanning many rows may go on into the next
// part: there the part's first row holds an empty cell marked as going on from the cell above,
// which counts as part of that cell.
class ReportTableGrid
{
public:
    // A cell of the whole table: its place, its spans and where its content is.
    struct Cell
    {
        QTextTableCell tableCell;
        const QTextDocument *document = nullptr;
        int row = 0;
        int column = 0;
        int rowSpan = 1;
        int columnSpan = 1;
    };

    explicit ReportTableGrid(const QList<QTextTable *> &parts);

    // Marks a part's cell as going on from the cell above it in the part before.
    static void markContinued(QTextTableCell &cell);

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    // The cell that covers (row, column).
    const Cell &cellAt(int row, int column) const
    {
        return m_cells[size_t(m_cellAt[size_t(row) * size_t(m_columns) + size_t(column)])];
    }
    // Whether (row, column) is a cell's top-left place.
    bool isAnchor(int row, int column) const
    {
        const Cell &cell = cellAt(row, column);
        return cell.row == row && cell.column == column;
    }

private:
    int m_rows = 0;
    int m_columns = 0;
    std::vector<Cell> m_cells;
    // For each place, row by row, the index of the cell that covers it.
    std::vector<int> m_cellAt;
};

} // namespace Kalvex
