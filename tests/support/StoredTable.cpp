/*
 * Keeps a copy of a whole table, taken in the constructor, for comparing with a later read and for
 * restoring. The rows stay in StoredRow's text form, which serves both uses: comparedWith()
 * replaces parts of it by fixed words, and putBack() writes its quoted values straight into INSERT
 * statements. For a comparison, serverTimeNow() is asked before the run, and its result is passed
 * on as since.
 */
#include "StoredTable.h"

#include "StoredRow.h"
#include "TestDatabase.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {

// A row's columns as StoredRow writes them, "name=quoted value".
QStringList columnsOf(const QString &row)
{
    return row.split(QChar(30));
}

QString valueOf(const QString &column)
{
    // Everything after the first "=", so a value that contains the sign stays whole.
    return column.section(QLatin1Char('='), 1);
}

QString nameOf(const QString &column)
{
    return column.section(QLatin1Char('='), 0, 0);
}

// The connection a table is read and put back through: one of each database's own, as a
// connection of that name keeps the database it was opened on.
QSqlDatabase connectionTo(TestDatabase &database)
{
    return database.connection(QStringLiteral("stored-table-") + database.databaseName());
}

} // namespace

// The database is held by reference and used again by putBack(), so it must outlive this object.
// An early return leaves m_read false.
StoredTable::StoredTable(TestDatabase &database, const QString &table) : m_database(database), m_table(table)
{
    QSqlDatabase connection = connectionTo(database);
    QSqlQuery key(connection);
    key.prepare(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                               "AND TABLE_NAME = ? AND EXTRA LIKE '%auto_increment%'"));
    key.addBindValue(table);
    if (!key.exec()) {
        m_error = key.lastError().text();
        return;
    }
    // A table without such a column leaves m_madeKey empty, and comparedWith() then replaces no
    // keys.
    if (key.next())
        m_madeKey = key.value(0).toString();
    QSqlQuery count(connection);
    if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(table)) || !count.next()) {
        m_error = count.lastError().text();
        return;
    }
    // StoredRow tells an empty read as an error: a table without rows is read all the same.
    if (count.value(0).toInt() > 0) {
        m_rows = StoredRow::read(connection, table, QStringLiteral("TRUE"), &m_error);
        if (m_rows.isEmpty())
            return;
    }
    m_error.clear();
    // The query sets no order, so sorting makes two reads of the same rows equal as lists.
    m_rows.sort();
    m_read = true;
}

QStringList StoredTable::comparedWith(const StoredTable &before, const QString &since) const
{
    QSet<QString> keysBefore;
    for (const QString &row : before.m_rows)
        for (const QString &column : columnsOf(row))
            if (!m_madeKey.isEmpty() && nameOf(column) == m_madeKey)
                keysBefore.insert(valueOf(column));
    // Matches a whole quoted value. Any fraction is captured apart, so 10:00:05.250 compares as
    // 10:00:05. With the year first and fixed widths, comparing as text is comparing in time.
    static const QRegularExpression dateTime(QStringLiteral("^'(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)(\\.\\d+)?'$"));
    QStringList compared;
    for (const QString &row : m_rows) {
        QStringList columns = columnsOf(row);
        for (QString &column : columns) {
            const QString name = nameOf(column);
            const QString value = valueOf(column);
            if (!m_madeKey.isEmpty() && name == m_madeKey && !keysBefore.contains(value)) {
                column = name + QStringLiteral("=(an id made since)");
                continue;
            }
            const QRegularExpressionMatch time = dateTime.match(value);
            // An empty since, as serverTimeNow() returns on failure, leaves times as they are.
            if (!since.isEmpty() && time.hasMatch() && time.captured(1) >= since)
                column = name + QStringLiteral("=(a time since)");
        }
        compared << columns.join(QChar(30));
    }
    // The replaced keys and times can change the order of the texts, so the rows are sorted anew.
    compared.sort();
    return compared;
}

QStringList StoredTable::differences(const QStringList &other, const QStringList &these)
{
    const auto readable = [](QString row) {
        row.replace(QChar(30), QStringLiteral(", "));
        return row.size() > 300 ? row.left(300) + QStringLiteral("...") : row;
    };
    QStringList left = other;
    QStringList differing;
    for (const QString &row : these) {
        // Takes away one equal row at a time, so repeats count: a row held twice here and once in
        // other gives one "+" line.
        if (!left.removeOne(row))
            differing << QStringLiteral("+ ") + readable(row);
    }
    for (const QString &row : qAsConst(left))
        differing << QStringLiteral("- ") + readable(row);
    return differing;
}

bool StoredTable::putBack(QString *error) const
{
    // Without this check a table that could not be read would be emptied and filled with nothing.
    if (!m_read) {
        *error = QStringLiteral("%1 was not read: %2").arg(m_table, m_error);
        return false;
    }
    QSqlDatabase connection = connectionTo(m_database);
    if (!connection.transaction()) {
        *error = connection.lastError().text();
        return false;
    }
    QSqlQuery statement(connection);
    // DELETE belongs to the transaction and can be rolled back with the inserts; TRUNCATE would
    // commit at once in MySQL. For a table read as empty, this is the whole restoration.
    bool done = statement.exec(QStringLiteral("DELETE FROM `%1`").arg(m_table));
    // The rows as read, a few at a time: each value is the server's own quoted text of it.
    for (int first = 0; done && first < m_rows.size(); first += 50) {
        // 120 rows go in as batches of 50, 50 and 20; a failed batch ends the loop.
        QStringList names;
        QStringList rows;
        for (const QString &row : m_rows.mid(first, 50)) {
            QStringList values;
            // The names are the same for all rows of the table, so those of the batch's last row
            // serve the whole INSERT.
            names.clear();
            for (const QString &column : columnsOf(row)) {
                names << QLatin1Char('`') + nameOf(column) + QLatin1Char('`');
                // Goes into the statement unchanged: quoting it again would store the quotes as
                // part of the value.
                values << valueOf(column);
            }
            rows << QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        done = statement.exec(QStringLiteral("INSERT INTO `%1` (%2) VALUES %3")
                                  .arg(m_table, names.join(QStringLiteral(", ")), rows.join(QStringLiteral(", "))));
    }
    if (!done) {
        *error = QStringLiteral("%1 could not be put back: %2").arg(m_table, statement.lastError().text());
        connection.rollback();
        return false;
    }
    if (!connection.commit()) {
        *error = QStringLiteral("%1 could not be put back: %2").arg(m_table, connection.lastError().text());
        return false;
    }
    return true;
}

QString StoredTable::serverTimeNow(TestDatabase &database)
{
    QSqlQuery now(connectionTo(database));
    // With UTC at 10:00 and a server zone two hours ahead, this gives 10:00; two hours behind, it
    // gives 08:00. The format is the one comparedWith() captures from a value.
    if (!now.exec(QStringLiteral("SELECT DATE_FORMAT(LEAST(UTC_TIMESTAMP(), NOW()), '%Y-%m-%d %H:%i:%s')")) || !now.next())
        return QString();
    return now.value(0).toString();
}
