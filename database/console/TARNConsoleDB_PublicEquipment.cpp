// The console equipment queries of TARNConsoleDB_Public.
#include "TARNConsoleDB_Public.h"

#include "ConsoleTableResolver.h"
#include "DatabaseStatement.h"
#include "SqlHelpers.h"
#include "StoredInt.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const char *const EquipmentLogBase = "StadiumEquipmentLog";

// Restores a member when the scope ends, also on an early return.
class RestoreStadiumId
{
public:
    // Copies the value on construction, so the guard must be made before the member is changed. It
    // holds a reference and must not outlive the object.
    explicit RestoreStadiumId(int &member)
        : m_member(member)
        , m_saved(member)
    {
    }
    ~RestoreStadiumId() { m_member = m_saved; }

private:
    int &m_member;
    int m_saved;
};

} // namespace

QString TARNConsoleDB_Public::serverVenueTable(const QString &baseName, int stadiumId) const
{
    const QString found = ConsoleTableResolver(*this).venueTable(baseName, stadiumId);
    return found.isEmpty() ? venueTableName(baseName, stadiumId) : found;
}

// Builds a single statement for the venue in the stadiumId member: one SELECT on the current
// deployments, joined by a UNION with the archive when a valid date is given. Two subqueries per
// row count the item's log entries, and the counts become the record's two flags.
QList<StadiumEquipmentRecord> TARNConsoleDB_Public::getStadiumEquipment(
    const QString &equipmentType, int annualInspectionLog, const QDate &date)
{
    lastError.clear();
    QList<StadiumEquipmentRecord> result;
    if (!db.isOpen()) {
        // An empty list would read as a venue without such equipment.
        lastError = QStringLiteral("TARNConsoleDB_Public::getStadiumEquipment error.\n"
                                   "  The console database is not open.");
        return result;
    }

    // The ORDER BY of a UNION can name only result columns, not the tables inside it, so the table
    // prefix is used only for the single SELECT.
    const QString sortColumn =
        QStringLiteral("%1serialNumber").arg(date.isValid() ? QString() : QStringLiteral("StadiumEquipment."));
    const QString logTable =
        annualInspectionLog == 0 ? serverVenueTable(QLatin1String(EquipmentLogBase), stadiumId)
                                 : QString();

    QString firstCount;
    QString secondCount;
    if (annualInspectionLog == 0) {
        // Only log rows with no submittedDateTimeUTC count, so an item whose entries have all been
        // submitted has hasLogEntries false. The venue id goes in as digits, not as a placeholder,
        // which keeps the bound values below to those of the WHERE clause.
        const QStringList parts{logTable,
                                logTable + QStringLiteral(".serialNumber"),
                                QStringLiteral("Inventory.serialNumber"),
                                logTable + QStringLiteral(".stadiumId"),
                                QString::number(stadiumId),
                                QStringLiteral("submittedDateTimeUTC")};
        firstCount = QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE %2=%3 AND %4=%5 AND %6 IS NULL)")
                         .arg(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
        // The same rows narrowed to those without a question, so this count is never above the
        // first.
        secondCount = QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE %2=%3 AND %4=%5 AND %6 IS NULL "
                                     "AND %7 IS NULL)")
                          .arg(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5],
                               QStringLiteral("equipmentQuestionDbId"));
    } else {
        // Annual inspections are matched on the serial number alone, with no condition on venue,
        // date or submission.
        firstCount = QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE %2=%3)")
                         .arg(QStringLiteral("AnnualInspectionLog"),
                              QStringLiteral("AnnualInspectionLog.serialNumber"),
                              QStringLiteral("Inventory.serialNumber"));
        secondCount = QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE %2=%3 AND %4 IS NULL)")
                          .arg(QStringLiteral("AnnualInspectionLog"),
                               QStringLiteral("AnnualInspectionLog.serialNumber"),
                               QStringLiteral("Inventory.serialNumber"),
                               QStringLiteral("equipmentQuestionDbId"));
    }

    const bool blower = equipmentType == QLatin1String("Blower");
    // Blowers with a log entry are left out of the list: for the equipment log an entry not yet
    // submitted, for the annual inspections any entry. Other types get an empty condition.
    auto blowerCondition = [&](const QString &deploymentTable) {
        if (!blower)
            return QString();
        if (annualInspectionLog == 0)
            return QStringLiteral("%1 NOT IN (SELECT %2 FROM %3 WHERE %4 IS NULL)")
                .arg(deploymentTable + QStringLiteral(".serialNumber"),
                     QStringLiteral("serialNumber"), logTable,
                     QStringLiteral("submittedDateTimeUTC"));
        return QStringLiteral("%1 NOT IN (SELECT %2 FROM %3)")
            .arg(deploymentTable + QStringLiteral(".serialNumber"), QStringLiteral("serialNumber"),
                 QStringLiteral("AnnualInspectionLog"));
    };

    const QStringList columns{QStringLiteral("Equipment.equipmentCode"),
                              QStringLiteral("equipmentName"),
                              QStringLiteral("Inventory.serialNumber"), firstCount, secondCount};
    // Each SELECT takes its placeholders in the order stadiumId, equipment type and, where the
    // date condition has one, the date. The bind loop below must follow any change to this order.
    auto deploymentSelect = [&](const QString &table, const QString &dateCondition) {
        return buildSelectStatement(
            columns,
            {table, QStringLiteral("Inventory"), table + QStringLiteral(".serialNumber"),
             QStringLiteral("Inventory.serialNumber"), QStringLiteral("Equipment"),
             QStringLiteral("Equipment.equipmentCode"), QStringLiteral("Inventory.equipmentCode")},
            {QStringLiteral("stadiumId=?"), QStringLiteral("Equipment.equipmentType=?"),
             dateCondition, blowerCondition(table)},
            {}, {});
    };

    // Without a date the condition is the constant 1, which is true for every row and takes no
    // bound value.
    QString statement = deploymentSelect(
        QStringLiteral("StadiumEquipment"),
        date.isValid() ? QStringLiteral("StadiumEquipment.dateDeployedToStadium <= ?")
                       : QStringLiteral("1"));
    if (date.isValid()) {
        // BETWEEN includes both ends: a deployment from 1 to 10 March is found for 1, 5 and 10
        // March but not for 11 March. UNION drops equal rows, so an item returned alike by both
        // tables is listed once.
        statement += QStringLiteral("UNION %1").arg(deploymentSelect(
            QStringLiteral("StadiumEquipmentArchive"),
            QStringLiteral("? BETWEEN StadiumEquipmentArchive.dateDeployedToStadium AND "
                           "StadiumEquipmentArchive.dateLeftStadium")));
    }
    // Shorter serial numbers of blowers come first, so "9" stands before "10"; plain text order
    // would put "10" first.
    const QString order = blower ? QStringLiteral("LENGTH(%1), %2").arg(sortColumn, sortColumn)
                                 : sortColumn;
    statement += QStringLiteral(" ORDER BY %1").arg(order);

    QSqlQuery query = DatabaseStatement::on(db);
    query.prepare(statement);
    // With a date six values are bound, three per SELECT; without one, two.
    const int selects = date.isValid() ? 2 : 1;
    for (int i = 0; i < selects; ++i) {
        query.addBindValue(stadiumId);
        query.addBindValue(equipmentType);
        if (date.isValid())
            query.addBindValue(date);
    }
    if (!query.exec()) {
        const QString error = withoutConnectionValues(query.lastError().text());
        const QString executed = executedQueryText(query);
        qDebug().noquote() << error;
        qDebug().noquote() << executed;
        lastError = QStringLiteral("TARNConsoleDB_Public::getStadiumEquipment error.\n  %1\n  %2")
                        .arg(error, executed);
        return result;
    }
    while (query.next()) {
        StadiumEquipmentRecord record;
        record.equipmentCode = query.value(0).toString();
        record.equipmentName = query.value(1).toString();
        record.serialNumber = query.value(2).toString();
        record.hasLogEntries = query.value(3).toLongLong() > 0;
        record.equipmentType = equipmentType;
        record.hasLogEntriesWithoutQuestion = query.value(4).toLongLong() > 0;
        result.append(record);
    }
    return result;
}

QList<StadiumEquipmentRecord> TARNConsoleDB_Public::getStadiumEquipmentForStadium(
    const QString &equipmentType, int annualInspectionLog, int stadiumId, const QDate &date)
{
    // The query reads the venue from the member, so the parameter is put there for the call and
    // the former value comes back on return.
    RestoreStadiumId restore(this->stadiumId);
    this->stadiumId = stadiumId;
    return getStadiumEquipment(equipmentType, annualInspectionLog, date);
}

QList<StadiumEquipmentRecord> TARNConsoleDB_Public::getCastlesWithAddons(int annualInspectionLog,
                                                                        const QDate &date)
{
    const QList<StadiumEquipmentRecord> castles =
        getStadiumEquipment(QStringLiteral("Castle"), annualInspectionLog, date);
    const QString castleError = lastError;
    QList<StadiumEquipmentRecord> addons =
        getStadiumEquipment(QStringLiteral("Castle-Addon"), annualInspectionLog, date);
    // Each query clears lastError; the castle query's error must survive the add-on query,
    // or a failed castle list would print as a venue without castles.
    if (!castleError.isEmpty())
        lastError = lastError.isEmpty() ? castleError : castleError + QLatin1Char('\n') + lastError;

    // Also taken when the add-on query failed: the castles are still returned, and lastError tells
    // of the failure.
    if (addons.isEmpty())
        return castles;
    QList<StadiumEquipmentRecord> result;
    for (const StadiumEquipmentRecord &castle : castles) {
        result.append(castle);
        // A castle with code "C5" takes the add-ons with code "C5-A".
        const QString addonCode = QStringLiteral("%1-A").arg(castle.equipmentCode);
        // A placed add-on is erased, so it appears once even if several castles share a code; the
        // first of them takes it. erase returns the next element, so the iterator is advanced by
        // hand only in the other branch.
        for (auto it = addons.begin(); it != addons.end();) {
            if (it->equipmentCode == addonCode) {
                result.append(*it);
                it = addons.erase(it);
            } else {
                ++it;
            }
        }
    }
    return result;
}

QList<StadiumEquipmentRecord> TARNConsoleDB_Public::getCastlesWithAddonsForStadium(
    int annualInspectionLog, int stadiumId, const QDate &date)
{
    // The guard lasts until both the castle and the add-on query have run for this venue.
    RestoreStadiumId restore(this->stadiumId);
    this->stadiumId = stadiumId;
    return getCastlesWithAddons(annualInspectionLog, date);
}

QSet<int> TARNConsoleDB_Public::findEquipmentBySerialNumber(const QString &serialNumber)
{
    QSet<int> result;
    // Current and archived deployments are both searched, so the result also holds venues the item
    // has left; UNION gives each venue once.
    const QString statement =
        QStringLiteral("%1 UNION %2")
            .arg(buildSelectStatement({QStringLiteral("stadiumId")}, {QStringLiteral("StadiumEquipment")},
                                      {QStringLiteral("serialNumber=?")}, {}, {}),
                 buildSelectStatement({QStringLiteral("stadiumId")},
                                      {QStringLiteral("StadiumEquipmentArchive")},
                                      {QStringLiteral("serialNumber=?")}, {}, {}));
    QSqlQuery query = DatabaseStatement::on(db);
    query.prepare(statement);
    // Bound twice, once for each SELECT of the UNION.
    query.addBindValue(serialNumber);
    query.addBindValue(serialNumber);
    // No venue found and no venue read are told apart by the error text.
    lastError.clear();
    if (!query.exec()) {
        lastError = QStringLiteral("TARNConsoleDB_Public::findEquipmentBySerialNumber error.\n  %1\n  %2")
                        .arg(withoutConnectionValues(query.lastError().text()), executedQueryText(query));
        return result;
    }
    while (query.next())
        result.insert(Kalvex::StoredInt::of(query, 0));
    return result;
}
