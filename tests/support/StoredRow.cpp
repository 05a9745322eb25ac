/*
 * Reads rows as text made by the server and compares two such reads column by column. read() asks
 * for the column names, then has the server quote and join the values. It returns one string per
 * row, with character 30 between columns; differences() splits at the same character, so the two
 * must agree on it.
 */
#include "StoredRow.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

QStringList StoredRow::read(QSqlDatabase connection, const QString &table, const QString &condition,
                            QString *error)
{
    // The column names first, from the table itself, so that no column is left out.
    QSqlQuery columns(connection);
    // The condition selects no row, yet the result still describes the columns.
    if (!columns.exec(QStringLiteral("SELECT * FROM `%1` WHERE FALSE").arg(table))) {
        if (error)
            *error = columns.lastError().text();
        return {};
    }
    const QSqlRecord record = columns.record();
    QStringList quoted;
    for (int i = 0; i < record.count(); ++i)
        quoted << QStringLiteral("QUOTE(`%1`)").arg(record.fieldName(i));
    // CONCAT_WS leaves out NULL arguments, but QUOTE turns NULL into the word NULL, so each value
    // keeps its position for the split at character 31 below.
    QSqlQuery rows(connection);
    if (!rows.exec(QStringLiteral("SELECT CONCAT_WS(CHAR(31 USING utf8mb4), %1) FROM `%2` WHERE %3")
                       .arg(quoted.join(QStringLiteral(", ")), table, condition))) {
        if (error)
            *error = rows.lastError().text();
        return {};
    }
    QStringList result;
    while (rows.next()) {
        const QStringList values = rows.value(0).toString().split(QChar(31));
        QStringList named;
        for (int i = 0; i < record.count(); ++i)
            named << record.fieldName(i) + QLatin1Char('=') + values.value(i);
        result << named.join(QChar(30));
    }
    if (result.isEmpty() && error)
        *error = QStringLiteral("no row of %1 where %2").arg(table, condition);
    return result;
}

QStringList StoredRow::differences(const QStringList &before, const QStringList &after)
{
    const auto shortened = [](const QString &text) {
        // A text of 61 characters shows its first 40 and its length; one of 60 is shown whole.
        return text.size() > 60 ? text.left(40) + QStringLiteral("... (%1 characters)").arg(text.size()) : text;
    };
    QStringList differing;
    for (int row = 0; row < qMax(before.size(), after.size()); ++row) {
        const QStringList was = before.value(row).split(QChar(30));
        const QStringList is = after.value(row).split(QChar(30));
        for (int column = 0; column < qMax(was.size(), is.size()); ++column) {
            if (was.value(column) == is.value(column))
                continue;
            // Where one read lacks the row or column, the name comes from the other. Values are
            // taken from the first "=" on, so they may contain more of them.
            const QString name = (was.value(column).isEmpty() ? is : was).value(column).section(QLatin1Char('='), 0, 0);
            differing << QStringLiteral("%1: %2 -> %3")
                             .arg(name, shortened(was.value(column).section(QLatin1Char('='), 1)),
                                  shortened(is.value(column).section(QLatin1Char('='), 1)));
        }
    }
    return differing;
}
