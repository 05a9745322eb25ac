// Giving one venue the products or the compliance checklist of another venue.
#include "Database.h"

#include "DatabaseText.h"
#include "DatabaseTransaction.h"
#include "HeadOfficeWrite.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

using DatabaseText::column;
using DatabaseText::fillTemplate;

namespace {

// What one copy between venues needs: its two statements and the names in its messages.
struct VenueCopy
{
    QString method;             // qualified method name for the error context
    QString switchOffStatement; // one bound value: the target
    QString copyStatement;      // two bound values: the target, then the source
    QString switchOffFailure;   // "Error disabling ..." line
    QString copyFailure;        // "Error copying ..." line
    QString what;               // "products" or "Compliance questions"
};

// Switches off the target's rows and copies the source's live rows, as one change, so a copy
// that fails leaves the target exactly as it was. A copy asked for again is made again, with
// fresh rows (that is how a venue's consoles are made to fetch the list anew); only a try of
// an attempt already stored (its answer lost) changes nothing.
class VenueCopyWrite : public HeadOfficeWrite
{
public:
    VenueCopyWrite(Database &db, const VenueCopy &copy, int sourceVenueId, int targetVenueId)
        : HeadOfficeWrite(db), copy(copy), sourceVenueId(sourceVenueId), targetVenueId(targetVenueId)
    {
    }

protected:
    QString request() const override
    {
        return QStringLiteral("copy of %1 from venue %2 to venue %3")
            .arg(copy.what)
            .arg(sourceVenueId)
            .arg(targetVenueId);
    }

    bool lock(DatabaseTransaction &transaction) override
    {
        // Copies to one venue take turns. A target deleted since it was chosen would be given
        // rows that belong to no venue; a source deleted since, copied from, would leave the
        // target without its live rows. Both are locked, in the order of their ids, so that two
        // copies between the same venues in opposite directions do not wait for each other.
        for (const int venueId : {std::min(sourceVenueId, targetVenueId),
                                  std::max(sourceVenueId, targetVenueId)}) {
            QString failure;
            switch (lockVenue(transaction, venueId, &failure)) {
            case VenueLock::Locked:
                continue;
            case VenueLock::Failed:
                db.lastError += QStringLiteral("%1\nError reading the %2 to copy. COPY ABORTED\n%3\n")
                                    .arg(context(__LINE__), copy.what, failure);
                return false;
            case VenueLock::NotThere:
                db.lastError += QStringLiteral("%1\n%2 COPY ABORTED\n")
                                    .arg(context(__LINE__), venueNotThereText(venueId));
                return false;
            }
        }
        return true;
    }

    bool write(DatabaseTransaction &transaction, qint64 &) override
    {
        QSqlQuery switchOff(connection);
        switchOff.prepare(copy.switchOffStatement);
        switchOff.addBindValue(targetVenueId);
        if (!transaction.exec(switchOff)) {
            db.lastError += QStringLiteral("%1\n%2\n%3\n")
                                .arg(context(__LINE__), copy.switchOffFailure,
                                     hidden(transaction.failureText(switchOff)));
            return false;
        }
        QSqlQuery insert(connection);
        insert.prepare(copy.copyStatement);
        insert.addBindValue(targetVenueId);
        insert.addBindValue(sourceVenueId);
        if (transaction.exec(insert))
            return true;
        db.lastError += QStringLiteral("%1\n%2\n%3\n")
                            .arg(context(__LINE__), copy.copyFailure,
                                 hidden(transaction.failureText(insert)));
        return false;
    }

    QString alreadyDoneText(qint64) const override
    {
        return QStringLiteral("%1\nThis copy of the %2 of venue %3 to venue %4 was already made "
                              "by an earlier try whose answer was lost: nothing was copied "
                              "again.\n")
            .arg(context(__LINE__), copy.what)
            .arg(sourceVenueId)
            .arg(targetVenueId);
    }

    QString stepFailureText(Step step, const QString &reason) const override
    {
        const QString what = forStep(step, QStringLiteral("Error starting the copy of %1."),
                                     QStringLiteral("Error reading the %1 to copy."),
                                     QStringLiteral("Error saving the copy of %1."));
        return QStringLiteral("%1\n%2 COPY ABORTED\n%3\n")
            .arg(context(__LINE__), what.arg(copy.what), reason);
    }

private:
    QString context(int line) const { return Database::errorContext(copy.method, line); }

    const VenueCopy &copy;
    const int sourceVenueId;
    const int targetVenueId;
};

// Runs the copy unless it cannot be one: onto the source itself (the switch-off would take
// the very rows the copy reads) or onto no venue at all (a negative id: nothing chosen).
WriteOutcome runVenueCopy(Database &db, const VenueCopy &copy, int sourceVenueId,
                          int targetVenueId, WriteAttempt *attempt)
{
    const auto refused = [&db](const QString &text) {
        db.lastError += text;
        return WriteOutcome::failed(db.lastError);
    };
    const auto context = [&copy](int line) { return Database::errorContext(copy.method, line); };
    if (targetVenueId < 0)
        return refused(QStringLiteral("%1\nNo venue to copy %2 to. COPY ABORTED\n")
                           .arg(context(__LINE__), copy.what));
    if (sourceVenueId == targetVenueId)
        return refused(QStringLiteral("%1\nA venue cannot copy %2 from itself. COPY ABORTED\n")
                           .arg(context(__LINE__), copy.what));
    return VenueCopyWrite(db, copy, sourceVenueId, targetVenueId).run(attempt);
}

} // namespace

void Database::copyVenueProducts(int sourceVenueId, int targetVenueId)
{
    // This form tells its outcome by lastError, which holds the outcome's text.
    static_cast<void>(copyVenueProducts(sourceVenueId, targetVenueId, nullptr));
}

WriteOutcome Database::copyVenueProducts(int sourceVenueId, int targetVenueId,
                                         WriteAttempt *attempt)
{
    lastError.clear();
    if (!ensureDbOpen())
        return WriteOutcome::failed(lastError);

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
    return runVenueCopy(*this, copy, sourceVenueId, targetVenueId, attempt);
}

void Database::copyVenueCompliance(int sourceVenueId, int targetVenueId)
{
    // This form tells its outcome by lastError, which holds the outcome's text.
    static_cast<void>(copyVenueCompliance(sourceVenueId, targetVenueId, nullptr));
}

WriteOutcome Database::copyVenueCompliance(int sourceVenueId, int targetVenueId,
                                           WriteAttempt *attempt)
{
    lastError.clear();
    if (!ensureDbOpen())
        return WriteOutcome::failed(lastError);

    const QString table = QStringLiteral("VenueComplianceQuestion");
    VenueCopy copy;
    copy.method = QStringLiteral("Database::copyVenueCompliance");
    copy.what = QStringLiteral("Compliance questions");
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
    return runVenueCopy(*this, copy, sourceVenueId, targetVenueId, attempt);
}
