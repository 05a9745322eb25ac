// Giving one venue the products or the compliance checklist of another venue.
#include "Database.h"

#include "DatabaseText.h"
#include "DatabaseTransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using DatabaseText::column;
using DatabaseText::fillTemplate;

namespace {

// What one copy between venues needs: its two statements and the names in its messages.
struct VenueCopy
{
    QString method;             // qualified method name for the error context
    QString liveRowsStatement;  // one bound value: a venue; the copied columns of its live rows
    QString switchOffStatement; // one bound value: the target
    QString copyStatement;      // two bound values: the target, then the source
    QString switchOffFailure;   // "Error disabling ..." line
    QString copyFailure;        // "Error copying ..." line
    QString what;               // "products" or "Compliance questions"
};

// Runs one locking read of the copy; false (lastError appended) when it fails.
bool runCopyRead(Database &db, DatabaseTransaction &transaction, const VenueCopy &copy,
                 QSqlQuery &query, int line)
{
    if (transaction.exec(query))
        return true;
    db.lastError += QStringLiteral("%1\nError reading the %2 to copy. COPY ABORTED\n%3\n")
                        .arg(Database::errorContext(copy.method, line), copy.what,
                             db.withoutConnectionValues(transaction.failureText(query)));
    return false;
}

// The copied values of a venue's live rows, each row as one text (NULL told apart from an
// empty text), sorted: two venues with equal lists hold the same live set.
bool readLiveRows(Database &db, DatabaseTransaction &transaction, const VenueCopy &copy,
                  int venueId, QStringList &rows)
{
    QSqlQuery query(db.database);
    query.prepare(copy.liveRowsStatement);
    query.addBindValue(venueId);
    if (!runCopyRead(db, transaction, copy, query, __LINE__))
        return false;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values.append(query.isNull(i) ? QStringLiteral("\x01NULL") : query.value(i).toString());
        rows.append(values.join(QChar(0x1f)));
    }
    rows.sort();
    return true;
}

// True (lastError and writeAlreadyDone set) when the target's live rows already are the
// source's: the copy was made before (an earlier attempt whose answer was lost, or another
// administrator at the same moment), and making it again would only replace the rows with
// equal ones. The target venue's row is locked first, so copies to one venue take turns and
// each sees the rows the one before it stored.
bool targetAlreadyHasCopy(Database &db, DatabaseTransaction &transaction, const VenueCopy &copy,
                          int sourceVenueId, int targetVenueId, bool &failed)
{
    QSqlQuery venueLock(db.database);
    venueLock.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %1=? FOR UPDATE")
                          .arg(column(QStringLiteral("%1venueDbId")), QStringLiteral("Venue")));
    venueLock.addBindValue(targetVenueId);
    QStringList sourceRows;
    QStringList targetRows;
    failed = !runCopyRead(db, transaction, copy, venueLock, __LINE__)
        || !readLiveRows(db, transaction, copy, sourceVenueId, sourceRows)
        || !readLiveRows(db, transaction, copy, targetVenueId, targetRows);
    if (failed || sourceRows != targetRows)
        return false;
    db.writeAlreadyDone = true;
    db.lastError += QStringLiteral("%1\nVenue %2 already has the same %3 as venue %4: nothing "
                                   "was copied.\n")
                        .arg(Database::errorContext(copy.method, __LINE__))
                        .arg(targetVenueId)
                        .arg(copy.what)
                        .arg(sourceVenueId);
    return true;
}

// Switches off the target's rows and copies the source's live rows in one transaction, so
// a copy that fails leaves the target exactly as it was. Failures are appended to lastError.
void runVenueCopy(Database &db, const VenueCopy &copy, int sourceVenueId, int targetVenueId)
{
    db.writeAlreadyDone = false;
    QString &error = db.lastError;
    const auto context = [&copy](int line) { return Database::errorContext(copy.method, line); };
    // The same venue would switch off the very rows the copy reads; a negative id is no
    // venue at all (nothing chosen).
    if (targetVenueId < 0) {
        error += QStringLiteral("%1\nNo venue to copy %2 to. COPY ABORTED\n")
                     .arg(context(__LINE__), copy.what);
        return;
    }
    if (sourceVenueId == targetVenueId) {
        error += QStringLiteral("%1\nA venue cannot copy %2 from itself. COPY ABORTED\n")
                     .arg(context(__LINE__), copy.what);
        return;
    }

    DatabaseTransaction transaction(db.database);
    if (!transaction.isActive()) {
        error += QStringLiteral("%1\nError starting the copy of %2. COPY ABORTED\n%3\n")
                     .arg(context(__LINE__), copy.what,
                          db.withoutConnectionValues(transaction.driverErrorText()));
        return;
    }

    bool readFailed = false;
    if (targetAlreadyHasCopy(db, transaction, copy, sourceVenueId, targetVenueId, readFailed)
        || readFailed)
        return;

    QSqlQuery switchOff(db.database);
    switchOff.prepare(copy.switchOffStatement);
    switchOff.addBindValue(targetVenueId);
    if (!transaction.exec(switchOff)) {
        error += QStringLiteral("%1\n%2\n%3\n")
                     .arg(context(__LINE__), copy.switchOffFailure,
                          db.withoutConnectionValues(transaction.failureText(switchOff)));
        return;
    }

    QSqlQuery insert(db.database);
    insert.prepare(copy.copyStatement);
    insert.addBindValue(targetVenueId);
    insert.addBindValue(sourceVenueId);
    if (!transaction.exec(insert)) {
        error += QStringLiteral("%1\n%2\n%3\n")
                     .arg(context(__LINE__), copy.copyFailure,
                          db.withoutConnectionValues(transaction.failureText(insert)));
        return;
    }

    if (!transaction.commit()) {
        error += QStringLiteral("%1\nError saving the copy of %2. COPY ABORTED\n%3\n")
                     .arg(context(__LINE__), copy.what,
                          db.withoutConnectionValues(transaction.driverErrorText()));
    }
}

} // namespace

void Database::copyVenueProducts(int sourceVenueId, int targetVenueId)
{
    lastError.clear();
    if (!ensureDbOpen())
        return;

    const QString product = QStringLiteral("Product");
    // Columns copied unchanged from each live product of the source.
    const QStringList copiedColumns = DatabaseText::columns(
        {QStringLiteral("%1name"), QStringLiteral("%1sortOrder"),
         QStringLiteral("%1numberOfPeople"), QStringLiteral("%1numberOfWristbands"),
         QStringLiteral("%1price"), QStringLiteral("%1colourCode"), QStringLiteral("%1shape"),
         QStringLiteral("%1priceCanBeEdited"), QStringLiteral("%1priceShouldBeNegative"),
         QStringLiteral("%1visible"), QStringLiteral("%1`row`"), QStringLiteral("%1`column`"),
         QStringLiteral("%1rowspan"), QStringLiteral("%1colspan"),
         QStringLiteral("%1partyItemStatus"), QStringLiteral("%1productCommissionRate"),
         QStringLiteral("%1itemExtraInfo"), QStringLiteral("%1extraTextForWristband")});
    // The new row's columns: the target, the first five copied, the time added and the
    // active flag, then the rest of the copied ones.
    const QStringList insertColumns = QStringList{column(QStringLiteral("%1venueDbId"))}
        + copiedColumns.mid(0, 5)
        + QStringList{column(QStringLiteral("%1dateTimeUTCAdded")),
                      column(QStringLiteral("%1active"))}
        + copiedColumns.mid(5);

    VenueCopy copy;
    copy.method = QStringLiteral("Database::copyVenueProducts");
    copy.what = QStringLiteral("products");
    copy.liveRowsStatement
        = QStringLiteral("SELECT %1 FROM %2 WHERE %3=true AND %4=? LOCK IN SHARE MODE")
              .arg(copiedColumns.join(QStringLiteral(", ")), product,
                   column(QStringLiteral("%1active")), column(QStringLiteral("%1venueDbId")));
    copy.switchOffStatement
        = fillTemplate(QStringLiteral("UPDATE %1 SET %2=false, %3=NULL WHERE %4=?"),
                       {product, column(QStringLiteral("%1active")),
                        column(QStringLiteral("%1synchronisedToDateTimeUTC")),
                        column(QStringLiteral("%1venueDbId"))});
    copy.copyStatement = fillTemplate(
        QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14, "
                       "%15, %16, %17, %18, %19, %20, %21, %22) (SELECT ?, %23, %24, %25, %26, "
                       "%27, UTC_TIMESTAMP(), true, %28, %29, %30, %31, %32, %33, %34, %35, %36, "
                       "%37, %38, %39, %40 FROM %41 WHERE %42=true AND %43=?)"),
        QStringList{product} + insertColumns + copiedColumns
            + QStringList{product, column(QStringLiteral("%1active")),
                          column(QStringLiteral("%1venueDbId"))});
    copy.switchOffFailure = QStringLiteral("Error disabling products. COPY ABORTED");
    copy.copyFailure = QStringLiteral("Error copying products. COPY ABORTED");
    runVenueCopy(*this, copy, sourceVenueId, targetVenueId);
}

void Database::copyVenueCompliance(int sourceVenueId, int targetVenueId)
{
    lastError.clear();
    if (!ensureDbOpen())
        return;

    const QString table = QStringLiteral("VenueComplianceQuestion");
    VenueCopy copy;
    copy.method = QStringLiteral("Database::copyVenueCompliance");
    copy.what = QStringLiteral("Compliance questions");
    copy.liveRowsStatement = fillTemplate(
        QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4=true AND %5=? LOCK IN SHARE MODE"),
        {column(QStringLiteral("%1complianceQuestionDbId")), column(QStringLiteral("%1sortOrder")),
         table, column(QStringLiteral("%1enabled")), column(QStringLiteral("%1venueDbId"))});
    copy.switchOffStatement = fillTemplate(
        QStringLiteral("UPDATE %1 SET %2=false WHERE %3=?"),
        {table, column(QStringLiteral("%1enabled")), column(QStringLiteral("%1venueDbId"))});
    copy.copyStatement = fillTemplate(
        QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) (SELECT ?, %6, %7, true FROM %8 WHERE "
                       "%9=true AND %10=?)"),
        {table, column(QStringLiteral("%1venueDbId")),
         column(QStringLiteral("%1complianceQuestionDbId")), column(QStringLiteral("%1sortOrder")),
         column(QStringLiteral("%1enabled")), column(QStringLiteral("%1complianceQuestionDbId")),
         column(QStringLiteral("%1sortOrder")), table, column(QStringLiteral("%1enabled")),
         column(QStringLiteral("%1venueDbId"))});
    copy.switchOffFailure = QStringLiteral("Error disabling Compliance questions. COPY ABORTED");
    copy.copyFailure = QStringLiteral("Error copying Compliance questions. COPY ABORTED");
    runVenueCopy(*this, copy, sourceVenueId, targetVenueId);
}
