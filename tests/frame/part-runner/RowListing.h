#pragma once

#include "TestRow.h"

#include <QList>
#include <QString>

// The rows of a Qt Test program in its own order, as its -datatags option lists them without
// running any: "Class function" for a function without data, "Class function tag" for each
// data row.
class RowListing
{
public:
    explicit RowListing(const QString &program);

    // Why the program could not be listed; empty when it was.
    QString error() const { return m_error; }
    const QList<TestRow> &rows() const { return m_rows; }
    // The rows listed more than once: Qt Test finds a row by its tag, so it would run the
    // first of them in place of each.
    QList<TestRow> repeated() const;
    enum class Dealing {
        InTurn,   // rows part, part + parts, part + 2 * parts, ...
        InBlocks, // the part-th of parts runs of rows that follow one another, of nearly equal length
    };
    // Part part (1..parts) of the rows.
    QList<TestRow> dealt(int part, int parts, Dealing dealing) const;

private:
    QList<TestRow> m_rows;
    QString m_error;
};
