/*
 * Stores one record about an item together with its links, as steps that RepeatableWrite runs in a
 * DatabaseTransaction. write inserts a new record, while holdsTheseValues compares a stored one
 * with the values at hand and correct overwrites it. write and correct share bindRecordValues and
 * insertLinks, so both store the same columns and links. A step that fails adds its text to
 * errorText through failRecord or failLinks and gives false.
 */
#include "EquipmentDataRecordWrite.h"

#include "DatabaseTransaction.h"
#include "SqlHelpers.h"
#include "TARNConsoleDB_Public.h"
#include "WriteAttemptTable.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// The server records every data record as added by this account.
const int AddedByAdminUserDbId = 2;

// Replaces the %1 before a column name with nothing and joins the names for an INSERT: "%1summary"
// and "%1text" become "summary, text". The values must be bound in the order of this list.
QString columns(const QStringList &templates)
{
    QStringList names;
    for (const QString &column : templates)
        names.append(column.arg(QString()));
    return names.join(QStringLiteral(", "));
}

} // namespace

// The values are kept by reference, not copied, and the lambda holds a reference to consoleDb, so
// both must outlive this object.
EquipmentDataRecordWrite::EquipmentDataRecordWrite(TARNConsoleDB_Public &consoleDb,
                                                   const EquipmentDataRecordValues &values,
                                                   QString &errorText)
    : RepeatableWrite(consoleDb.db, errorText,
                      [&consoleDb](const QString &text) {
                          return consoleDb.withoutConnectionValues(text);
                      },
                      QLatin1String(WriteAttemptTable::ConsoleSchemaFile)),
      m_values(values)
{
}

QString EquipmentDataRecordWrite::request() const
{
    // Only the serial number goes into this text, so edits to the summary, text, time or links
    // leave it unchanged.
    return QStringLiteral("data record of item %1").arg(m_values.serialNumber);
}

bool EquipmentDataRecordWrite::lock(DatabaseTransaction &transaction)
{
    // Saves of records for one item take turns.
    QSqlQuery itemLock
        = rowLock(QStringLiteral("Inventory"), QStringLiteral("serialNumber"), m_values.serialNumber);
    return transaction.exec(itemLock) || failRecord(transaction.failureText(itemLock));
}

bool EquipmentDataRecordWrite::write(DatabaseTransaction &transaction, qint64 &storedId)
{
    QSqlQuery record = statement();
    record.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?)")
                       .arg(QStringLiteral("EquipmentDataRecord"),
                            columns({QStringLiteral("%1serialNumber"),
                                     QStringLiteral("%1addedDateTimeUTC"),
                                     QStringLiteral("%1addedByAdminUserDbId"),
                                     QStringLiteral("%1summary"), QStringLiteral("%1text")})));
    bindRecordValues(record);
    QCoreApplication::processEvents();
    if (!transaction.exec(record)) {
        // A statement the server refused says nothing the user can act on; a lost connection
        // does.
        return failRecord(transaction.connectionLost() ? transaction.failureText(record)
                                                         : QString());
    }
    QCoreApplication::processEvents();
    // The links refer to the record by its new id, so the id is read before they are inserted. It
    // is set even when the links then fail: go by the result.
    storedId = record.lastInsertId().toLongLong();
    return insertLinks(transaction, storedId);
}

void EquipmentDataRecordWrite::bindRecordValues(QSqlQuery &query) const
{
    // Position alone ties these values to the statements of write and correct, so a column added
    // or moved here must change in both. correct binds the record's id after them, as its sixth
    // value.
    query.addBindValue(m_values.serialNumber);
    query.addBindValue(m_values.addedUtc);
    query.addBindValue(AddedByAdminUserDbId);
    query.addBindValue(m_values.summary);
    query.addBindValue(m_values.text);
}

// Puts the links into one INSERT, with a group of placeholders for each link, documents first. For
// record 70 with documents 4 and 9 and fault 31 of table 2, there are three groups and the values
// 70, 4, 70, 9, 70, 2, 31.
bool EquipmentDataRecordWrite::insertLinks(DatabaseTransaction &transaction, qint64 recordId)
{
    QStringList groups;
    QVariantList values;
    for (int documentId : m_values.documentDbIds) {
        groups.append(QStringLiteral("(?, ?, NULL, NULL)"));
        values << recordId << documentId;
    }
    for (const LinkedFault &fault : m_values.linkedFaults) {
        groups.append(QStringLiteral("(?, NULL, ?, ?)"));
        values << recordId << fault.faultTableId << fault.inventoryFaultDbId;
    }
    QCoreApplication::processEvents();
    // A record may have no links, and an INSERT with nothing after VALUES would be a syntax error.
    if (groups.isEmpty())
        return true;
    QSqlQuery mapping = statement();
    mapping.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                        .arg(QStringLiteral("EquipmentDataRecordItemMapping"),
                             columns({QStringLiteral("%1equipmentDataRecordDbId"),
                                      QStringLiteral("%1supplementaryDocumentDbId"),
                                      QStringLiteral("%1faultTableId"),
                                      QStringLiteral("%1inventoryFaultDbId")}))
                    + groups.join(QStringLiteral(", ")));
    for (const QVariant &value : qAsConst(values))
        mapping.addBindValue(value);
    if (transaction.exec(mapping))
        return true;
    return failLinks(transaction.failureText(mapping));
}

// The result tells whether the comparison could be made, and same tells how it came out: a record
// that differs gives true with same set to false.
bool EquipmentDataRecordWrite::holdsTheseValues(DatabaseTransaction &transaction,
                                                qint64 storedId, bool &same)
{
    // The record as the window shows it: item, time (as stored, whole seconds), author,
    // summary and text.
    QSqlQuery record = statement();
    // <=> counts two NULLs as equal and gives 0 or 1, where = would give NULL. BINARY compares
    // bytes, so a change of case alone, "Pump" to "pump", counts as a difference.
    record.prepare(QStringLiteral("SELECT %1<=>? AND %2<=>? AND %3<=>? AND BINARY %4<=>BINARY ? "
                                  "AND BINARY %5<=>BINARY ? FROM %6 WHERE %7=?")
                       .arg(QStringLiteral("serialNumber"), QStringLiteral("addedDateTimeUTC"),
                            QStringLiteral("addedByAdminUserDbId"), QStringLiteral("summary"),
                            QStringLiteral("text"), QStringLiteral("EquipmentDataRecord"),
                            QStringLiteral("equipmentDataRecordDbId")));
    record.addBindValue(m_values.serialNumber);
    // The time is brought to its stored form first, since a fraction of a second could otherwise
    // make an unchanged record look different.
    record.addBindValue(Kalvex::SQL::storedDateTime(m_values.addedUtc));
    record.addBindValue(AddedByAdminUserDbId);
    record.addBindValue(m_values.summary);
    record.addBindValue(m_values.text);
    record.addBindValue(storedId);
    if (!transaction.exec(record))
        return failRecord(transaction.failureText(record));
    // A missing row is a failure and not a difference, because correct would have no record to
    // update.
    if (!record.next())
        return failRecord(QStringLiteral("The record %1 that an earlier save stored is no "
                                           "longer there.")
                                .arg(storedId));
    same = record.value(0).toBool();

    // Its links, in the order they were made: the documents, then the faults.
    QStringList expected;
    // Document 4 is expected as 4|NULL|NULL and fault 31 of table 2 as NULL|2|31, in the column
    // order of the SELECT below.
    for (int documentId : m_values.documentDbIds)
        expected << QStringLiteral("%1|NULL|NULL").arg(documentId);
    for (const LinkedFault &fault : m_values.linkedFaults)
        expected << QStringLiteral("NULL|%1|%2").arg(fault.faultTableId).arg(fault.inventoryFaultDbId);
    QSqlQuery links = statement();
    links.prepare(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5=? ORDER BY %6")
                      .arg(QStringLiteral("supplementaryDocumentDbId"),
                           QStringLiteral("faultTableId"), QStringLiteral("inventoryFaultDbId"),
                           QStringLiteral("EquipmentDataRecordItemMapping"),
                           QStringLiteral("equipmentDataRecordDbId"),
                           QStringLiteral("equipmentDataRecordItemMappingDbId")));
    links.addBindValue(storedId);
    if (!transaction.exec(links))
        return failRecord(transaction.failureText(links));
    QStringList stored;
    while (links.next()) {
        QStringList values;
        for (int i = 0; i < 3; ++i)
            values << (links.isNull(i) ? QStringLiteral("NULL") : links.value(i).toString());
        stored << values.join(QLatin1Char('|'));
    }
    // The lists must agree in number and order, so the same links in another order count as a
    // change. A difference already found in the record stands.
    same = same && stored == expected;
    return true;
}

bool EquipmentDataRecordWrite::correct(DatabaseTransaction &transaction, qint64 storedId)
{
    // The record keeps its id; its links are made again as the window lists them.
    QSqlQuery record = statement();
    record.prepare(QStringLiteral("UPDATE %1 SET %2=?, %3=?, %4=?, %5=?, %6=? WHERE %7=?")
                       .arg(QStringLiteral("EquipmentDataRecord"), QStringLiteral("serialNumber"),
                            QStringLiteral("addedDateTimeUTC"),
                            QStringLiteral("addedByAdminUserDbId"), QStringLiteral("summary"),
                            QStringLiteral("text"), QStringLiteral("equipmentDataRecordDbId")));
    bindRecordValues(record);
    record.addBindValue(storedId);
    if (!transaction.exec(record))
        return failRecord(transaction.connectionLost() ? transaction.failureText(record)
                                                         : QString());
    // The old links go before the new ones are inserted; otherwise they would stay beside them,
    // and a link in both lists would be there twice.
    QSqlQuery removeLinks = statement();
    removeLinks.prepare(QStringLiteral("DELETE FROM %1 WHERE %2=?")
                            .arg(QStringLiteral("EquipmentDataRecordItemMapping"),
                                 QStringLiteral("equipmentDataRecordDbId")));
    removeLinks.addBindValue(storedId);
    if (!transaction.exec(removeLinks))
        return failLinks(transaction.failureText(removeLinks));
    return insertLinks(transaction, storedId);
}

QString EquipmentDataRecordWrite::alreadyDoneText(qint64 storedId) const
{
    return QCoreApplication::translate("SupplementaryDataRecordDlg",
                                       "This data record was already saved (record %1), so "
                                       "nothing was added.")
        .arg(storedId);
}

QString EquipmentDataRecordWrite::correctedText(qint64 storedId) const
{
    return QCoreApplication::translate("SupplementaryDataRecordDlg",
                                       "The earlier save of this data record had been stored "
                                       "after all (record %1).  It now holds what this window "
                                       "shows, its documents and faults included; nothing was "
                                       "added twice.")
        .arg(storedId);
}

QString EquipmentDataRecordWrite::stepFailureText(Step, const QString &reason) const
{
    // The step makes no difference to the text, which opens with the sentence that failRecord uses
    // but is returned, not appended to errorText.
    return QCoreApplication::translate("SupplementaryDataRecordDlg",
                                       "Error adding EquipmentDataRecord.")
        + QStringLiteral("\n\n") + reason;
}

bool EquipmentDataRecordWrite::failLinks(const QString &reason)
{
    // linksFailed reports this flag, and nothing here sets it back. Removing the old links in
    // correct counts as a failure of the links too.
    m_linksFailed = true;
    errorText += QCoreApplication::translate("SupplementaryDataRecordDlg",
                                             "Error adding EquipmentDataRecordItemMapping "
                                             "Entries.\n\n%1")
                     .arg(hidden(reason));
    return false;
}

bool EquipmentDataRecordWrite::failRecord(const QString &reason)
{
    errorText += QCoreApplication::translate("SupplementaryDataRecordDlg",
                                             "Error adding EquipmentDataRecord.");
    // write and correct pass an empty reason when the statement failed while the connection held;
    // the box then has the sentence alone.
    if (!reason.isEmpty())
        errorText += QStringLiteral("\n\n") + hidden(reason);
    return false;
}
