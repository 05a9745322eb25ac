#pragma once

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

// SQL text helpers shared by all database code.

// Marks a join-table entry of buildSelectStatement as a right join: marker, blank, table.
inline const char *const KX_SQL_RIGHT_JOIN = "KX_SQL_RIGHT_JOIN";

// Writes a SELECT statement from columns, the main table followed by join triples
// (table, left side, right side), conditions (empty ones skipped), groupings and orderings.
QString buildSelectStatement(const QStringList &columns, const QStringList &tables,
                             const QStringList &conditions, const QStringList &groupings,
                             const QStringList &orderings);

// The query's last text with its bound values written in, on one line.
QString executedQueryText(const QSqlQuery &query);

namespace Kalvex {
namespace SQL {
// The date-time as a DATETIME column keeps it (whole seconds, the rest cut off), so that a
// value about to be stored can be compared with one stored by an earlier attempt.
QDateTime storedDateTime(const QDateTime &value);
// Reads a MySQL, SQLite or precise date-time text; invalid when no format fits.
QDateTime getDateTimeFromVariant(const QVariant &value);
} // namespace SQL
} // namespace Kalvex
