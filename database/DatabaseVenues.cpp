/*
 * Reads venues from the Venue table and changes several of them at once, leaving the reason for a
 * failure in lastError. The time-zone change takes the longest path:
 * adjustGmtOffsetForRegionsAndCountries runs a GmtShiftWrite, which locks and sorts the venues
 * through planGmtOffsetShift, decides from that plan whether to go on, and moves the planned
 * venues through runGmtOffsetShift. These steps share the plan, so the lock has to come first. The
 * shifts for a single list of names go to runGmtOffsetShift without comparing any offsets. The
 * invoice stamp is one UPDATE that can be checked by reading it back.
 */
#include "Database.h"

#include "DatabaseTransaction.h"
#include "HeadOfficeWrite.h"
#include "ReadFailure.h"
#include "SqlHelpers.h"
#include "StoredInt.h"
#include "VisibleVenues.h"

#include <QSqlError>

// The venue list, one venue's whole row, and the writes shared by all venues: the venue
// order's assignment list, the daylight-saving shifts and the invoice stamp.

bool Database::getVenues(QMap<int, VenueRecord> &venues)
{
    if (!ensureDbOpen())
        return false;

    const QString country = QStringLiteral("%1country").arg(QString());
    QString condition;
    QVariantList values;
    // Puts WHERE before the first condition and AND before later ones. With both the "Test"
    // exclusion and a country filter the text becomes " WHERE country <> ? AND country = ? "; with
    // no condition at all it stays empty and every venue is read.
    auto joinCondition = [&condition]() {
        condition += condition.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
    };
    // Administrators without the right to edit admin users do not get the venues of the country
    // "Test". This is the first condition, so it can write its WHERE directly.
    if (!adminUser.canAddEditAdminUsers) {
        condition = QStringLiteral(" WHERE %1 <> ?").arg(country);
        values.append(QStringLiteral("Test"));
    }
    // The filters narrow the list further and can both apply. Each value is appended together with
    // its condition, because the question marks are bound by position.
    if (!adminUser.venueCountryFilterString.isEmpty()) {
        joinCondition();
        condition += QStringLiteral("%1 = ? ").arg(country);
        values.append(adminUser.venueCountryFilterString);
    }
    if (!adminUser.venueFilterString.isEmpty()) {
        joinCondition();
        condition += QStringLiteral("%1 = ? ").arg(QStringLiteral("%1name").arg(QString()));
        values.append(adminUser.venueFilterString);
    }

    const QString statement =
        QStringLiteral("SELECT %1, %2, xeroSandboxCustomerId FROM %3 %4")
            .arg(QStringLiteral("%1venueDbId").arg(QString()),
                 VenueRecord::detailColumns().join(QStringLiteral(", ")),
                 QStringLiteral("Venue"), condition);
    QSqlQuery query(database);
    query.prepare(statement);
    for (const QVariant &value : qAsConst(values))
        query.addBindValue(value);
    if (!query.exec()) {
        lastError = QStringLiteral("%1\nError getting Venues.\nError is %2.\nQuery is %3.")
                        .arg(errorContext(QStringLiteral("Database::getVenues"), __LINE__),
                             driverErrorText(query), executedQueryText(query));
        return false;
    }

    // Column 0 is the id and the detail columns start at 1, so with n detail columns the sandbox
    // id is at 1 + n. This needs detailColumns() and detailColumnTemplates() to have the same
    // length, and the sandbox column to stay last in the SELECT.
    const int xeroSandboxColumn = 1 + VenueRecord::detailColumnTemplates().size();
    while (query.next()) {
        VenueRecord venue;
        venue.venueDbId = Kalvex::StoredInt::of(query, 0);
        venue.fillDetails(query, 1);
        venue.xeroSandboxCustomerId = query.value(xeroSandboxColumn).toString();
        // The map is not cleared first: a venue already in it is replaced, and other entries stay.
        // A failed query returns earlier and leaves the map as it was.
        venues.insert(venue.venueDbId, venue);
    }
    return true;
}

// Returns the row with all its columns, in the table's own order, or an empty record. The empty
// record stands for a failed connection, a failed query and a venue that is not there alike;
// lastError tells them apart.
QSqlRecord Database::getVenueRecord(int id)
{
    if (!ensureDbOpen())
        return QSqlRecord();

    QSqlQuery query(database);
    query.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2=?")
                      .arg(QStringLiteral("Venue"), QStringLiteral("%1venueDbId").arg(QString())));
    query.addBindValue(id);
    if (!query.exec()) {
        lastError = QStringLiteral("%1\nError getting Venue.\nError is %2.")
                        .arg(errorContext(QStringLiteral("Database::getVenueRecord"), __LINE__),
                             driverErrorText(query));
        return QSqlRecord();
    }
    // A query that ran but found no row is no driver error, so the reason is worded here from the
    // id.
    if (!query.next()) {
        lastError = QStringLiteral("%1\n%2").arg(
            errorContext(QStringLiteral("Database::getVenueRecord"), __LINE__),
            TARNCommon::notThereReason(QStringLiteral("The venue %1").arg(id)));
        return QSqlRecord();
    }
    return query.record();
}

// Gives the SET part with one question mark for each column: 30 with the password, 29 without. The
// values must be bound in the same order, and the blank at the end lets a WHERE follow directly.
// The password entry is a whole assignment with its comma, because the fixed text around %5 has
// neither: "%1password=?, " loses its prefix place in the loop and gives "userId=?, password=?,
// defaultMessage=?".
QString Database::venueUpdateSetClause(bool withPassword)
{
    // The venue order; the fifth entry is the optional password assignment, which in both
    // forms leaves two blanks before the defaultMessage assignment.
    const QStringList columnTemplates = {
        QStringLiteral("%1name"),
        QStringLiteral("%1taxRate"),
        QStringLiteral("%1numberOfCourts"),
        QStringLiteral("%1userId"),
        withPassword ? QStringLiteral("%1=?, ").arg(QStringLiteral("%1password")) : QString(),
        QStringLiteral("%1defaultMessage"),
        QStringLiteral("%1country"),
        QStringLiteral("%1region"),
        QStringLiteral("%1address"),
        QStringLiteral("%1sessionDurationMinutes"),
        QStringLiteral("%1xeroCustomerId"),
        QStringLiteral("%1bookingsURL"),
        QStringLiteral("%1stadiumEmailAddress"),
        QStringLiteral("%1licenseeEmailAddress"),
        QStringLiteral("%1gmtOffsetHours"),
        QStringLiteral("%1bookingSiteUniqueId"),
        QStringLiteral("%1maxFailedUploadAttemptsBeforeWarning"),
        QStringLiteral("%1syncIntervalMinutes"),
        QStringLiteral("%1debugKeywords"),
        QStringLiteral("%1siteNameForXero"),
        QStringLiteral("%1siteCommissionRate"),
        QStringLiteral("%1nonComplianceNotificationEmails"),
        QStringLiteral("%1nonComplianceNotificationPhones"),
        QStringLiteral("%1publicSiteURL"),
        QStringLiteral("%1senderId"),
        QStringLiteral("%1enablePassport"),
        QStringLiteral("%1targetNumPartiesSat"),
        QStringLiteral("%1targetNumPartiesSun"),
        QStringLiteral("%1allowInvoiceLater"),
        QStringLiteral("%1allowUnder21SetupInspectors"),
    };
    // Each arg() call fills the lowest number left, so the list's position decides the place: the
    // fifth entry lands in %5. An entry added to the list needs a further numbered place here, and
    // the later ones renumbered.
    QString clause = QStringLiteral(
        "SET %1=?, %2=?, %3=?, %4=?, %5 %6=?, %7=?, %8=?, %9=?, %10=?, %11=?, %12=?, %13=?, "
        "%14=?, %15=?, %16=?, %17=?, %18=?, %19=?, %20=?, %21=?, %22=?, %23=?, %24=?, %25=?, "
        "%26=?, %27=?, %28=?, %29=?, %30=? ");
    // One placeholder at a time: a filled text holds no "%" of its own, and the column
    // templates take the empty table prefix.
    for (const QString &columnTemplate : columnTemplates)
        clause = clause.arg(columnTemplate.isEmpty() ? columnTemplate : columnTemplate.arg(QString()));
    return clause;
}

// The shift is relative: a second call with the same hours moves the same venues again.
bool Database::adjustGmtOffsetForCountries(const QStringList &countries, int hours)
{
    return adjustGmtOffset(QStringLiteral("%1country"), countries, hours);
}

bool Database::adjustGmtOffsetForRegions(const QStringList &regions, int hours)
{
    return adjustGmtOffset(QStringLiteral("%1region"), regions, hours);
}

// An empty list is a success without a statement, but only once the connection is open; with the
// connection down it fails like any other list.
bool Database::adjustGmtOffset(const QString &columnTemplate, const QStringList &names,
                               int hours)
{
    if (!ensureDbOpen())
        return false;
    lastError.clear();
    // Without this return the statement would contain "IN ()", which MySQL rejects as a syntax
    // error.
    if (names.isEmpty())
        return true;
    return runGmtOffsetShift(columnTemplate, names, hours);
}

// Venues whose offset is NULL are left out of the map rather than entered as 0, which is a real
// offset. planGmtOffsetShift tells by a missing entry that a venue's offset was not seen.
bool Database::getVenueGmtOffsets(QMap<int, double> &offsets)
{
    if (!ensureDbOpen())
        return false;
    QSqlQuery query(database);
    // %2 stands twice in the template and arg() fills both places, so the column read and the
    // column tested are the same.
    query.prepare(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %2 IS NOT NULL")
                      .arg(QStringLiteral("venueDbId"), QStringLiteral("gmtOffsetHours"),
                           QStringLiteral("Venue")));
    if (!query.exec()) {
        lastError = QStringLiteral("%1\nError reading the venues' time-zone offsets.\n\n%2")
                        .arg(errorContext(QStringLiteral("Database::getVenueGmtOffsets"), __LINE__),
                             driverErrorText(query));
        return false;
    }
    while (query.next())
        offsets.insert(Kalvex::StoredInt::of(query, 0), query.value(1).toDouble());
    return true;
}

namespace {
// Shared by GmtShiftWrite and planGmtOffsetShift, so their messages name the one method that the
// change was asked through.
const QString kShiftMethod = QStringLiteral("Database::adjustGmtOffsetForRegionsAndCountries");
} // namespace

// The daylight-saving change as one change: the venues of the regions and of the countries
// move together, each only from the offset it had when the change was asked for. Whether it
// is made already is read from the offsets themselves, so no attempt is noted.
class GmtShiftWrite : public HeadOfficeWrite
{
public:
    // The lists, the offsets and the visible venues are kept as references, so they must outlive
    // this object. adjustGmtOffsetForRegionsAndCountries meets that by making it a local and
    // running it within the same call.
    GmtShiftWrite(Database &db, const QStringList &regions, const QStringList &countries,
                  int hours, const QMap<int, double> &offsetsSeen, const VisibleVenues &within)
        : HeadOfficeWrite(db), regions(regions), countries(countries), hours(hours), offsetsSeen(offsetsSeen),
          within(within)
    {
        // A failure before either shift belongs to the first shift that would have run.
        failedStep = regions.isEmpty() ? Database::GmtShiftStep::Countries
                                       : Database::GmtShiftStep::Regions;
    }

    // Which shift a failure belongs to.
    Database::GmtShiftStep failedStep;
    QStringList venuesWithoutOffset() const { return plan.withoutOffset; }
    int venuesOutOfSight() const { return plan.outOfSight; }

protected:
    QString request() const override { return QStringLiteral("time-zone change"); }

    // Fills the plan that checkState and write go by; until this has run, the plan's lists are
    // empty. A failure has already put its own text in lastError.
    bool lock(DatabaseTransaction &transaction) override
    {
        return db.planGmtOffsetShift(transaction, regions, countries, hours, offsetsSeen, within,
                                     plan);
    }

    // Decides from the plan alone. A single changed venue refuses the whole change, also for the
    // venues that could still be moved, so the areas are not left half shifted.
    State checkState(DatabaseTransaction &) override
    {
        // Moved by something else than this change: which way to go is no longer known.
        if (!plan.changed.isEmpty()) {
            db.lastError += QStringLiteral("%1\nThe time-zone offset of %2 is no longer what it "
                                           "was when this window was opened: nothing was "
                                           "changed.  Close the window, check the venues' "
                                           "offsets and try again.")
                                .arg(Database::errorContext(kShiftMethod, __LINE__),
                                     plan.changed.join(QStringLiteral(", ")));
            return State::Refused;
        }
        // Already done needs at least one moved venue and none left to move. If the plan holds
        // only venues without an offset, the state is Open and write then has no statement to run.
        if (plan.regionVenues.isEmpty() && plan.countryVenues.isEmpty()
            && !plan.alreadyMoved.isEmpty()) {
            // The argument has no effect, since alreadyDoneText ignores it and lists the venue
            // names from the plan.
            db.lastError += alreadyDoneText(-1);
            return State::AlreadyDone;
        }
        // Also reached when some venues have moved and others have not: write then moves just the
        // ones still at their old offset.
        return State::Open;
    }

    // Runs up to two statements in the one transaction, each limited to the ids planned for it.
    // failedStep is set before each shift, so that a return in between leaves the right one
    // behind. The empty checks matter, because runGmtOffsetShift would turn an empty id list into
    // "IN ()".
    bool write(DatabaseTransaction &transaction, qint64 &) override
    {
        failedStep = Database::GmtShiftStep::Regions;
        if (!plan.regionVenues.isEmpty()
            && !db.runGmtOffsetShift(QStringLiteral("%1region"), regions, hours, &transaction,
                                     &plan.regionVenues))
            return false;
        failedStep = Database::GmtShiftStep::Countries;
        if (!plan.countryVenues.isEmpty()
            && !db.runGmtOffsetShift(QStringLiteral("%1country"), countries, hours, &transaction,
                                     &plan.countryVenues))
            return false;
        // A failed commit counts against the last shift asked for.
        failedStep = countries.isEmpty() ? Database::GmtShiftStep::Regions
                                         : Database::GmtShiftStep::Countries;
        // With only regions asked for, failedStep has passed through Countries and is back at
        // Regions by now, so a commit that fails is reported for a shift the caller knows about.
        return true;
    }

    QString alreadyDoneText(qint64) const override
    {
        return QStringLiteral("%1\nThis time-zone change was already made: every venue of the "
                              "ticked areas has moved already (%2).  Nothing was changed.")
            .arg(Database::errorContext(kShiftMethod, __LINE__),
                 plan.alreadyMoved.join(QStringLiteral(", ")));
    }

    // Words the failures around the shifts, the commit or the start; the lock and the shifts
    // themselves write their reasons to lastError directly.
    QString stepFailureText(Step step, const QString &reason) const override
    {
        return QStringLiteral("%1\n%2\n\n%3")
            .arg(Database::errorContext(kShiftMethod, __LINE__),
                 step == Step::Commit ? QStringLiteral("Error saving the time-zone change.")
                                      : QStringLiteral("Error starting the time-zone change."),
                 reason);
    }

private:
    const QStringList &regions;
    const QStringList &countries;
    const int hours;
    const QMap<int, double> &offsetsSeen;
    const VisibleVenues &within;
    Database::GmtShiftPlan plan;
};

// Moves the venues of both lists in one transaction and reports through three optional pointers,
// each of which may be null. They are reset before anything else, so an early return does not
// leave values from a previous call in them.
WriteOutcome Database::adjustGmtOffsetForRegionsAndCountries(const QStringList &regions,
                                                             const QStringList &countries,
                                                             int hours,
                                                             const QMap<int, double> &offsetsSeen,
                                                             const VisibleVenues &within,
                                                             GmtShiftStep *failedStep,
                                                             QStringList *venuesWithoutOffset,
                                                             int *venuesOutOfSight)
{
    if (failedStep)
        *failedStep = GmtShiftStep::None;
    if (venuesWithoutOffset)
        venuesWithoutOffset->clear();
    if (venuesOutOfSight)
        *venuesOutOfSight = 0;
    lastError.clear();
    // Nothing ticked is nothing to do, even with the connection down.
    if (regions.isEmpty() && countries.isEmpty()) {
        WriteOutcome nothingToDo;
        nothingToDo.result = WriteOutcome::Result::Done;
        return nothingToDo;
    }
    // Half a daylight-saving change would leave venues an hour apart from their neighbours,
    // and pressing the button again would move the first half twice.
    GmtShiftWrite shift(*this, regions, countries, hours, offsetsSeen, within);
    // The shift object is made before the connection is checked, because its failedStep is needed
    // even if it is not run: with no regions given and the connection down, the failure is
    // reported for Countries.
    const WriteOutcome outcome = ensureDbOpen() ? shift.run(nullptr) : WriteOutcome::failed(lastError);
    if (failedStep && !outcome.isStored())
        *failedStep = shift.failedStep;
    // Handed over whatever the outcome, so a filled list does not mean that the other venues were
    // moved; that is for the outcome to say.
    if (venuesWithoutOffset)
        *venuesWithoutOffset = shift.venuesWithoutOffset();
    if (venuesOutOfSight)
        *venuesOutOfSight = shift.venuesOutOfSight();
    return outcome;
}

// Locks the venues of both lists and sorts each into one group: to move by region, to move by
// country, already moved, without an offset, or changed by something else. It changes no row
// itself. The locks last until the transaction ends, so the offsets compared here are still the
// stored ones when runGmtOffsetShift adds to them.
bool Database::planGmtOffsetShift(DatabaseTransaction &transaction, const QStringList &regions,
                                  const QStringList &countries, int hours,
                                  const QMap<int, double> &offsetsSeen,
                                  const VisibleVenues &within, GmtShiftPlan &plan)
{
    // An empty list gives the constant false, which fits into the OR and the SELECT where "IN ()"
    // would be a syntax error.
    const auto inList = [](const QString &columnName, const QStringList &names) {
        if (names.isEmpty())
            return QStringLiteral("false");
        QStringList placeholders;
        for (int i = 0; i < names.size(); ++i)
            placeholders.append(QStringLiteral("?"));
        return QStringLiteral("%1 IN (%2)").arg(columnName, placeholders.join(QStringLiteral(", ")));
    };
    const QString byRegion = inList(QStringLiteral("region"), regions);
    // The lock holds off any other change of these venues until this one has ended; the
    // offsets then read are the ones stored last.
    QSqlQuery query(database);
    // The region test also serves as the fourth column, telling by which list a row was found. For
    // regions A and B and country X it reads "SELECT venueDbId, name, gmtOffsetHours, (region IN
    // (?, ?)) FROM Venue WHERE (region IN (?, ?)) OR (country IN (?)) FOR UPDATE".
    query.prepare(QStringLiteral("SELECT %1, %2, %3, (%4) FROM %5 WHERE (%4) OR (%6) FOR UPDATE")
                      .arg(QStringLiteral("venueDbId"), QStringLiteral("name"),
                           QStringLiteral("gmtOffsetHours"), byRegion, QStringLiteral("Venue"),
                           inList(QStringLiteral("country"), countries)));
    // The regions are bound twice because their test stands twice in the statement: A, B, A, B, X
    // in that example. The order must follow the question marks.
    for (const QStringList &names : {regions, regions, countries}) {
        for (const QString &name : names)
            query.addBindValue(name);
    }
    // Run through the transaction, so that the locks belong to the same session as the shifts that
    // follow.
    if (!transaction.exec(query)) {
        lastError = QStringLiteral("%1\nError reading the venues to change.\n\n%2")
                        .arg(errorContext(kShiftMethod, __LINE__),
                             withoutConnectionValues(transaction.failureText(query)));
        return false;
    }
    // Offsets are whole or half hours and the shift whole hours: exact as doubles, compared
    // with room all the same.
    const auto same = [](double a, double b) { return qAbs(a - b) < 1e-6; };
    while (query.next()) {
        const int id = Kalvex::StoredInt::of(query, 0);
        // A venue out of the administrator's sight is neither moved nor named; that some were
        // left is told, so that "all venues" is not said of the areas.
        if (!within.contains(id)) {
            ++plan.outOfSight;
            continue;
        }
        // A venue with an empty name is listed by its id, as in "venue 7", so that no message has
        // a gap in its list.
        const QString name = query.value(1).toString().isEmpty()
            ? QStringLiteral("venue %1").arg(id)
            : query.value(1).toString();
        // A venue without an offset has nothing to move (NULL plus an hour stays NULL): it is
        // left as it is, and named.
        if (query.isNull(2)) {
            plan.withoutOffset.append(name);
            continue;
        }
        const double offset = query.value(2).toDouble();
        // With a seen offset of 10 and a shift of 1, a venue now at 10 is still to move, one at 11
        // has moved, and one at 10.5 was changed by something else. The contains() test must come
        // first: value() gives 0 for an unknown id, which would pass for an offset of 0 that was
        // seen. A venue that matches both its region and its country goes to the region group
        // only, so it moves once, not twice.
        if (offsetsSeen.contains(id) && same(offset, offsetsSeen.value(id)))
            (query.value(3).toBool() ? plan.regionVenues : plan.countryVenues).append(id);
        else if (offsetsSeen.contains(id) && same(offset, offsetsSeen.value(id) + hours))
            plan.alreadyMoved.append(name);
        else
            plan.changed.append(name);
    }
    return true;
}

// Adds the hours to the stored offsets in one UPDATE, so the server does the sum and no offset is
// read first. The names must not be empty, nor the id list if one is given. Without a transaction
// the statement runs on its own.
bool Database::runGmtOffsetShift(const QString &columnTemplate, const QStringList &names,
                                 int hours, DatabaseTransaction *transaction,
                                 const QList<int> *onlyVenues)
{
    QStringList placeholders;
    for (int i = 0; i < names.size(); ++i)
        placeholders.append(QStringLiteral("?"));
    const QString offset = QStringLiteral("%1gmtOffsetHours").arg(QString());
    // The hours and the venue ids are the program's own integers; the names are bound.
    QString venueCondition;
    if (onlyVenues) {
        QStringList ids;
        for (int id : *onlyVenues)
            ids.append(QString::number(id));
        // Keeps the UPDATE to the planned venues. Otherwise the name condition alone would also
        // move venues that were skipped as out of sight or already moved.
        venueCondition = QStringLiteral(" AND %1 IN (%2)")
                             .arg(QStringLiteral("venueDbId"), ids.join(QStringLiteral(", ")));
    }
    // For two regions and venues 4 and 9 this reads "UPDATE Venue SET gmtOffsetHours =
    // gmtOffsetHours + 1 WHERE region IN (?, ?) AND venueDbId IN (4, 9)". A negative shift gives
    // "+ -1", which is valid SQL.
    const QString statement =
        QStringLiteral("UPDATE %1 SET %2 = %3 + %4 WHERE %5 IN (%6)%7")
            .arg(QStringLiteral("Venue"), offset, offset, QString::number(hours),
                 columnTemplate.arg(QString()), placeholders.join(QStringLiteral(", ")),
                 venueCondition);
    QSqlQuery query(database);
    query.prepare(statement);
    for (const QString &name : names)
        query.addBindValue(name);
    // Within a transaction the statement has to go through its exec(), which refuses to run on a
    // replaced connection; failureText() then supplies the reason, as the query may have no driver
    // text of its own.
    if (!(transaction ? transaction->exec(query) : query.exec())) {
        lastError = QStringLiteral("Error running %1\n\n%2")
                        .arg(executedQueryText(query),
                             withoutConnectionValues(transaction ? transaction->failureText(query)
                                                                 : query.lastError().text()));
        return false;
    }
    return true;
}

// Gives all the venues the same stamp in one statement. An empty list is done at once, even
// without a connection. An id listed twice does no harm, since IN takes it as one.
WriteOutcome Database::setLastInvoiceDateTimeUTC(const QList<int> &venueIds, const QDateTime &dateTime)
{
    WriteOutcome outcome;
    outcome.result = WriteOutcome::Result::Done;
    if (venueIds.isEmpty())
        return outcome;
    if (!ensureDbOpen())
        return WriteOutcome::failed(lastError);

    // The ids are integers, so their decimal texts are all that enters the statement.
    QStringList idTexts;
    for (int id : venueIds)
        idTexts.append(QString::number(id));
    const QString joinedIds = idTexts.join(QStringLiteral(", "));
    // The column holds whole seconds: the stamp read back is the one written.
    QDateTime stamp = dateTime;
    // 10:15:30.750 becomes 10:15:30.000. With the fraction left in, MySQL would round it to
    // 10:15:31 in a whole-second column, and the comparison on reading back would fail although
    // the stamp was stored.
    stamp.setTime(QTime(dateTime.time().hour(), dateTime.time().minute(), dateTime.time().second()));

    const QString column = QStringLiteral("%1invoiceLastGeneratedDateTimeUTC").arg(QString());
    const QString idColumn = QStringLiteral("%1venueDbId").arg(QString());
    QSqlQuery query(database);
    query.prepare(QStringLiteral("UPDATE %1 SET %2=? WHERE %3 IN (%4)")
                      .arg(QStringLiteral("Venue"), column, idColumn, joinedIds));
    query.addBindValue(stamp);
    // After a lost answer: whether every venue holds the stamp (one statement stamps all or none).
    outcome = writeWithReadBack(query, [this, &column, &idColumn, &joinedIds, &stamp]() {
        QSqlQuery stored(database);
        // True when as many rows hold the stamp as there are rows: 3 = 3 for three stamped venues,
        // 3 = 2 is false. The <=> operator gives 0 for a column that is still NULL, where a plain
        // = would give NULL.
        stored.prepare(QStringLiteral("SELECT COUNT(*) = SUM(%1 <=> ?) FROM %2 WHERE %3 IN (%4)")
                           .arg(column, QStringLiteral("Venue"), idColumn, joinedIds));
        stored.addBindValue(stamp);
        return ReadBackWrite::holdsBy(stored);
    });
    if (outcome.result == WriteOutcome::Result::Done)
        return outcome;
    // An outcome that is not known gets the careful wording "may have been set", so the reader
    // does not take it for a plain failure.
    lastError = QStringLiteral("%1\n%2 for venues %3.\n\n%4")
                    .arg(errorContext(QStringLiteral("Database::setLastInvoiceDateTimeUTC"), __LINE__),
                         outcome.isKnown() ? QStringLiteral("Error setting last invoice date time")
                                           : QStringLiteral("The last invoice date time may have been set"),
                         joinedIds, outcome.text);
    // The caller gets the same full text as lastError, with the method and the venue ids, in place
    // of the bare reason.
    outcome.text = lastError;
    return outcome;
}
