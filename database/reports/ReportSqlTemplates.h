#pragma once

#include "DatabaseText.h"
#include "SqlHelpers.h"

#include <QDebug>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

// Column and expression templates shared by the report queries of Database. Column names
// are written "%1column" and filled with a table prefix ("Venue.") or with nothing.
namespace ReportSql {

inline const QString orderTable = QStringLiteral("`Order`");

// "%1." filled with the table name: the prefix of a qualified column.
inline QString prefix(const QString &table)
{
    return QStringLiteral("%1.").arg(table);
}

// The column, qualified with the table when one is given.
inline QString column(const QString &name, const QString &table = QString())
{
    return DatabaseText::column(QStringLiteral("%1") + name, table.isEmpty() ? QString() : prefix(table));
}

inline QString orderColumn(const QString &name)
{
    return column(name, orderTable);
}

inline QString aliased(const QString &expression, const QString &alias)
{
    return QStringLiteral("%1 AS '%2'").arg(expression, alias);
}

inline QString summed(const QString &expression, const QString &alias)
{
    return QStringLiteral("SUM(%1) AS '%2'").arg(expression, alias);
}

inline QString summedOrZero(const QString &expression, const QString &alias)
{
    return QStringLiteral("COALESCE(SUM(%1), 0) AS '%2'").arg(expression, alias);
}

inline QString nullAs(const QString &alias)
{
    return QStringLiteral("NULL AS '%1'").arg(alias);
}

// The venue's display label: its name and, in parentheses, its user id.
inline QString venueNameLabel()
{
    return QStringLiteral("CONCAT(%1, ' (', %2, ')') AS 'Venue Name'")
        .arg(column(QStringLiteral("name"), QStringLiteral("Venue")), column(QStringLiteral("userId")));
}

// Joins after a FROM table, as buildSelectStatement takes them: (table, left, right).
inline QStringList orderProductJoin()
{
    return {QStringLiteral("OrderProduct"), orderColumn(QStringLiteral("orderDbId")),
            column(QStringLiteral("orderDbId"), QStringLiteral("OrderProduct"))};
}

inline QStringList productJoin()
{
    return {QStringLiteral("Product"), column(QStringLiteral("venueProductDbId"), QStringLiteral("OrderProduct")),
            column(QStringLiteral("venueProductDbId"), QStringLiteral("Product"))};
}

// Writes a report's data and totals statements, values written in, to the debug stream
// before they run.
inline void logStatements(const QSqlQuery &dataQuery, const QSqlQuery &totalsQuery)
{
    qDebug().noquote() << "\nData Query";
    qDebug().noquote() << executedQueryText(dataQuery);
    qDebug().noquote() << "\nTotal Query";
    qDebug().noquote() << executedQueryText(totalsQuery);
    qDebug().noquote() << "\n";
}

} // namespace ReportSql
