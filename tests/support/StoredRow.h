#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// A stored row as the server itself writes it: each column as "name=" and the server's quoted
// text of its value (QUOTE: NULL as NULL, a text with its quotes, a number as the server prints
// it), in the table's column order. Two reads compare equal only when every column holds the
// same value, byte for byte: no value and an empty text, 7.5 and 8, a text and its first 32,767
// characters all differ. Empty, with error set, where the row could not be read; one entry per
// row where the condition selects several.
class StoredRow
{
public:
    static QStringList read(QSqlDatabase connection, const QString &table, const QString &condition,
                            QString *error = nullptr);
    // The columns whose values differ between two reads of one row, "name: before -> after",
    // each value cut to a readable length.
    static QStringList differences(const QStringList &before, const QStringList &after);
};
