/*
 * Supplies the steps that RepeatableWrite::run calls, in one transaction, to save a form that
 * fills one row. After lock, a new change goes through checkState and write, while an attempt
 * found stored goes through holdsTheseValues and, where a value differs, correct. The statements
 * are built from the same column list, with names put into the SQL text and values bound by
 * position, so placeholders and bindings must keep the same order. A step that fails appends its
 * reason to the shared errorText and returns false, which ends the try.
 */
#include "RecordWrite.h"

#include "DatabaseTransaction.h"
#include "SqlHelpers.h"

#include <QSqlQuery>

RecordWrite::RecordWrite(QSqlDatabase &connection, QString &errorText,
                         std::function<QString(const QString &)> hideConnectionValues,
                         const QString &schemaFile, const Record &record, const Texts &texts)
    : RepeatableWrite(connection, errorText, std::move(hideConnectionValues), schemaFile),
      m_record(record), m_texts(texts)
{
}

QString RecordWrite::request() const
{
    return m_texts.request;
}

bool RecordWrite::lock(DatabaseTransaction &transaction)
{
    // A new row depends on nothing stored; a key it shares with another row is refused by the
    // table when it is written.
    if (m_record.newRow)
        return true;
    // The row the form was opened on: its writes take turns, and it is not deleted under them.
    // A row deleted since changes nothing, as the plain update of it did.
    QSqlQuery row = rowLock(m_record.table, m_record.keyColumn, m_record.key);
    return transaction.exec(row) || fail(transaction, row);
}

QString RecordWrite::assignments() const
{
    QStringList set;
    for (const Column &column : m_record.columns)
        set << QStringLiteral("%1=?").arg(column.first);
    return set.join(QStringLiteral(", "));
}

// Binds by position, so it must run before the key is bound: the key's placeholder stands in the
// WHERE clause, after those of the columns.
void RecordWrite::bindColumns(QSqlQuery &query) const
{
    for (const Column &column : m_record.columns)
        query.addBindValue(column.second);
}

// The record's own key wins. Where it is set, write leaves storedId at -1, so the noted id names
// no row and must not be used to find one.
QVariant RecordWrite::rowKey(qint64 storedId) const
{
    return m_record.key.isNull() ? QVariant(storedId) : m_record.key;
}

RepeatableWrite::State RecordWrite::checkState(DatabaseTransaction &)
{
    // An unset refusal is an empty std::function, which would throw if called; it counts as no
    // objection.
    const QString refused = m_record.refusal ? m_record.refusal() : QString();
    if (refused.isEmpty())
        return State::Open;
    errorText += refused;
    return State::Refused;
}

bool RecordWrite::write(DatabaseTransaction &transaction, qint64 &storedId)
{
    QSqlQuery query = statement();
    if (m_record.newRow) {
        QStringList names;
        QStringList values;
        for (const Column &column : m_record.columns) {
            names << column.first;
            values << QStringLiteral("?");
        }
        // These expressions go into the SQL text and take no placeholder, so bindColumns still
        // fits: columns a and b with an insert-only c give (a, b, c) VALUES (?, ?,
        // UTC_TIMESTAMP()).
        for (const auto &fixed : m_record.insertOnly) {
            names << fixed.first;
            values << fixed.second;
        }
        query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(m_record.table, names.join(QStringLiteral(", ")),
                               values.join(QStringLiteral(", "))));
        bindColumns(query);
    } else {
        query.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                          .arg(m_record.table, assignments(), m_record.keyColumn));
        bindColumns(query);
        query.addBindValue(m_record.key);
    }
    if (!transaction.exec(query))
        return fail(transaction, query);
    // Only a key made by the table has to be noted. Otherwise storedId keeps the -1 it came with,
    // which noteStored stores as NULL.
    if (m_record.newRow && m_record.key.isNull())
        storedId = query.lastInsertId().toLongLong();
    return true;
}

bool RecordWrite::holdsTheseValues(DatabaseTransaction &transaction, qint64 storedId, bool &same)
{
    // Texts compared byte for byte: a name whose case or accents the user corrected is a
    // change, though the table's collation takes both as equal.
    QStringList comparisons;
    // The operator <=> takes two NULLs as equal and never yields NULL itself, so the joined result
    // is 1 or 0: a stored (5, NULL) against the form's (5, NULL) gives 1, against (5, 7) gives 0.
    // The type of the bound value, not of the column, decides whether BINARY is used.
    for (const Column &column : m_record.columns) {
        comparisons << (column.second.userType() == QMetaType::QString
                            ? QStringLiteral("BINARY %1<=>BINARY ?").arg(column.first)
                            : QStringLiteral("%1<=>?").arg(column.first));
    }
    QSqlQuery stored = statement();
    stored.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                       .arg(comparisons.join(QStringLiteral(" AND ")), m_record.table,
                            m_record.keyColumn));
    bindColumns(stored);
    stored.addBindValue(rowKey(storedId));
    if (!transaction.exec(stored))
        return fail(transaction, stored);
    // Returning false ends the try as Failed instead of inserting the row anew; since an earlier
    // try was found, the attempt stays open.
    if (!stored.next()) {
        errorText += m_texts.failure.arg(
            QStringLiteral("The record %1 of %2 that an earlier try stored is no longer there")
                .arg(rowKey(storedId).toString(), m_record.table));
        return false;
    }
    same = stored.value(0).toBool();
    return true;
}

// Sets the form's columns only: the insertOnly ones keep what the earlier insert gave them.
bool RecordWrite::correct(DatabaseTransaction &transaction, qint64 storedId)
{
    QSqlQuery update = statement();
    update.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                       .arg(m_record.table, assignments(), m_record.keyColumn));
    bindColumns(update);
    update.addBindValue(rowKey(storedId));
    return transaction.exec(update) || fail(transaction, update);
}

QString RecordWrite::alreadyDoneText(qint64) const
{
    return m_texts.alreadyDone;
}

QString RecordWrite::correctedText(qint64) const
{
    return m_texts.corrected;
}

// The step is not told apart: begin, attempt and commit failures share one text and differ only in
// the reason, which failStep has already passed through hidden.
QString RecordWrite::stepFailureText(Step, const QString &reason) const
{
    return m_texts.failure.arg(reason);
}

// Returns false in every case, so a caller can return it directly as the step's result. The
// driver's text passes through hidden before it reaches errorText, while the statement is kept
// apart in m_failedStatement.
bool RecordWrite::fail(DatabaseTransaction &transaction, const QSqlQuery &query)
{
    m_failedStatement = executedQueryText(query);
    errorText += m_texts.failure.arg(hidden(transaction.failureText(query)));
    return false;
}
