// Orders and guest lists: removing an order, parking a guest list, finalising a party.

#include "Database.h"

#include "DatabaseStatement.h"
#include "DatabaseTransaction.h"
#include "HeadOfficeWrite.h"
#include "IdOut.h"
#include "ReadBackWrite.h"
#include "SqlHelpers.h"
#include "StoredInt.h"

#include <QDateTime>
#include <QMap>
#include <QPair>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <tuple>

namespace {

// The guest-product columns shared by the copy of an order's lines and the allocated guests.
const QStringList orderProductInsertColumns = {
    QStringLiteral("venueDbId"),        QStringLiteral("venueProductDbId"),
    QStringLiteral("numberOfPeople"),   QStringLiteral("numberOfWristbands"),
    QStringLiteral("price"),            QStringLiteral("returningCustomer"),
    QStringLiteral("orderDbId")};

// Shared by the class and the step methods below, so a failure in a step is reported under the
// public method a caller knows. lockOrderToFinalise uses it too, even when saveGuestListData is
// the one calling.
const QString kFinaliseMethod = QStringLiteral("Database::finaliseGuestListData");

// The wristbands a finalised order records as printed.
int wristbandsPrinted(const GuestListData &guestList)
{
    // For a party the non-party wristbands come on top of the recorded guests; otherwise the
    // recorded guests are the whole count. With 20 guests recorded and 3 non-party wristbands a
    // party gives 23, any other order 20. The insert of the replacement order and its later
    // correction both take the number from here, so they cannot drift apart.
    return guestList.isParty() ? guestList.guestsRecorded + guestList.nonPartyWristbands
                               : guestList.guestsRecorded;
}

} // namespace

// Marks the order removed with a statement of its own, outside any DatabaseTransaction;
// markOrderRemoved is the counterpart that runs inside one. When the result is not Done, the same
// full text goes into both lastError and outcome.text. On Done, lastError is not touched here, so
// success must be read from the outcome and not from an empty lastError.
WriteOutcome Database::removeOrder(Kalvex::ReadId orderDbId, const QString &reason,
                                  qint64 replacedByOrderDbId)
{
    if (!ensureDbOpen())
        return WriteOutcome::failed(lastError);
    // The query stays a local because its text is still needed below, when a failure is reported.
    QSqlQuery query = orderRemoval(orderDbId, reason, replacedByOrderDbId);
    // After a lost answer: whether the order stands removed for this reason.
    WriteOutcome outcome = writeWithReadBack(query, [this, orderDbId, &reason]() {
        // The check runs on a query object of its own, so the UPDATE's state stays intact for the
        // failure text. It compares the removed flag and the reason, but not the replacement id or
        // the update time. The lambda holds reason by reference and is therefore only valid while
        // removeOrder is running.
        QSqlQuery stored(database);
        // <=> is MySQL's NULL-safe comparison: it gives 1 when both sides are NULL, where a plain
        // = would give NULL. A null reason, which is bound as NULL, can thus still be recognised
        // as stored.
        stored.prepare(QStringLiteral("SELECT %1 AND %2<=>? FROM %3 WHERE %4=? AND %5=?")
                           .arg(QStringLiteral("removedByCustomer"),
                                QStringLiteral("reasonRemoved"), QStringLiteral("`Order`"),
                                QStringLiteral("orderDbId"), QStringLiteral("venueDbId")));
        stored.addBindValue(reason);
        stored.addBindValue(Kalvex::IdOut::variant(orderDbId));
        stored.addBindValue(venueId);
        return ReadBackWrite::holdsBy(stored);
    });
    if (outcome.result == WriteOutcome::Result::Done)
        return outcome;
    // A known outcome here is a definite failure. An unknown one means that neither the write nor
    // the read-back settled the matter, so the wording only says that the order may have been
    // removed.
    lastError = removalFailureText(outcome.isKnown() ? QStringLiteral("Error updating order for removed status.")
                                                     : QStringLiteral("The order may have been removed."),
                                   outcome.text, query, __LINE__);
    outcome.text = lastError;
    return outcome;
}

// Prepares and binds the removal without running it, which lets removeOrder send it alone and
// markOrderRemoved send it as one step of a transaction. The WHERE clause names the venue as well
// as the order, so an order of another venue is never changed.
QSqlQuery Database::orderRemoval(Kalvex::ReadId orderDbId, const QString &reason,
                                 qint64 replacedByOrderDbId)
{
    // -1 stands for "no replacement". The column is then left out of the SET list altogether
    // instead of being set to NULL, so a replacement id already stored in the row survives.
    const QString replacement = replacedByOrderDbId != -1
        ? QStringLiteral(", %1=?").arg(QStringLiteral("replacedByOrderDbId"))
        : QString();

    QSqlQuery query(database);
    query.prepare(QStringLiteral("UPDATE %1 SET %2=?, %3=?, %4=? %5 WHERE %6=? AND %7=?")
                      .arg(QStringLiteral("`Order`"), QStringLiteral("removedByCustomer"),
                           QStringLiteral("reasonRemoved"),
                           QStringLiteral("lastUpdatedDateTimeUTC"), replacement,
                           QStringLiteral("orderDbId"), QStringLiteral("venueDbId")));
    query.addBindValue(true);
    query.addBindValue(reason);
    query.addBindValue(localToUtc(QDateTime::currentDateTime()));
    // This condition must stay the same as the one that built the extra SET item. The values are
    // bound by position: five without a replacement, six with one. If the two conditions differed,
    // the order id and venue id would land on the wrong placeholders.
    if (replacedByOrderDbId != -1)
        query.addBindValue(replacedByOrderDbId);
    query.addBindValue(Kalvex::IdOut::variant(orderDbId));
    query.addBindValue(venueId);
    return query;
}

// Only builds the text; storing it in lastError is left to the callers. The line is passed in so
// that the context points to the place of the failure and not to this helper.
QString Database::removalFailureText(const QString &what, const QString &reason,
                                     const QSqlQuery &query, int line) const
{
    return QStringLiteral("%1\n%2\nError is %3.\n%4")
        .arg(errorContext(QStringLiteral("Database::removeOrder"), line), what,
             withoutConnectionValues(reason), executedQueryText(query));
}

// Runs the removal inside the caller's transaction, so the old order is marked only if the
// replacement is committed with it. There is no read-back here: after a lost answer, the
// finalisation as a whole is checked instead. The correction of an earlier try does not call this,
// since the old order already names its replacement.
bool Database::markOrderRemoved(Kalvex::ReadId orderDbId, const QString &reason,
                                qint64 replacedByOrderDbId, DatabaseTransaction &transaction)
{
    QSqlQuery query = orderRemoval(orderDbId, reason, replacedByOrderDbId);
    if (transaction.exec(query))
        return true;
    // Unlike the other finalisation steps, which append to lastError, this one replaces its
    // content.
    lastError = removalFailureText(QStringLiteral("Error updating order for removed status."),
                                   transaction.failureText(query), query, __LINE__);
    return false;
}

// Stores the counts entered so far without finalising the order. An empty return value means no
// error, but not necessarily that something was saved: a caller that passes finalisedAlready gets
// the "already finalised" text there, with an empty return value, and has to look at both. A
// caller that passes null gets that text as the error.
QString Database::saveGuestListData(Kalvex::ReadId orderDbId, const GuestListData &guestList,
                                   QString *finalisedAlready)
{
    // No reconnect here: a lost connection shows as the statement's own failure. The order
    // is locked as a finalisation locks it: once finalised, its guest list belongs to the
    // replacement order, and parking would change nothing while seeming to succeed.
    lastError.clear();
    // Returns the complete lastError, so each failing step can end with a single return. The line
    // comes in as an argument because __LINE__ written inside the lambda would name the lambda for
    // every failure.
    const auto failed = [this](int line, const QString &reason) {
        lastError += QStringLiteral("%1\nError updating Guest List Data.\nError is %2.")
                         .arg(errorContext(QStringLiteral("Database::saveGuestListData"), line),
                              withoutConnectionValues(reason));
        return lastError;
    };
    DatabaseTransaction transaction(database);
    if (!transaction.isActive())
        return failed(__LINE__, transaction.driverErrorText());
    QString finalised;
    // On false the lock method has already added its own message to lastError, so the text is
    // returned as it is and not wrapped by failed().
    if (!lockOrderToFinalise(transaction, orderDbId, finalised))
        return lastError;
    // Nothing has been written at this point; the rollback ends the transaction and with it the
    // lock on the order row.
    if (!finalised.isEmpty()) {
        transaction.rollback();
        if (!finalisedAlready)
            return lastError = finalised;
        *finalisedAlready = finalised;
        return lastError;
    }
    // Only three counts are parked. The catered party quantity is not part of this statement and
    // is first written when the guest list moves to the replacement order.
    QSqlQuery query = DatabaseStatement::on(database);
    query.prepare(QStringLiteral("UPDATE %1 SET %2=?, %3=?, %4=? WHERE %5=? AND %6=?")
                      .arg(QStringLiteral("GuestListData"), QStringLiteral("guestsRecorded"),
                           QStringLiteral("overAgeQuantity"), QStringLiteral("underAgeQuantity"),
                           QStringLiteral("orderDbId"), QStringLiteral("venueDbId")));
    query.addBindValue(guestList.guestsRecorded);
    query.addBindValue(guestList.overAgeQuantity);
    query.addBindValue(guestList.underAgeQuantity);
    query.addBindValue(Kalvex::IdOut::variant(orderDbId));
    query.addBindValue(venueId);
    if (!transaction.exec(query))
        return failed(__LINE__, transaction.failureText(query));
    // Parking stores absolute counts: a commit whose answer was lost can simply be made again.
    if (!transaction.commit())
        return failed(__LINE__, transaction.driverErrorText());
    return lastError;
}

// The finalisation of a pre-booked party as one change: a finalised replacement order with
// its lines and allocated guests, the guest list moved to it, the old order marked replaced
// and the no-shows recorded. The order is locked first, so a party finalised meanwhile (by
// another administrator, or by an earlier try whose answer was lost) is seen. A try of the
// same attempt whose guest list was changed after a lost answer puts the list into the
// replacement order that the earlier try made: everything the list decides hangs on that
// order alone.
class PartyFinalisationWrite : public HeadOfficeWrite
{
public:
    PartyFinalisationWrite(Database &db, Kalvex::ReadId orderDbId, const GuestListData &guestList,
                           int noShowCount)
        : HeadOfficeWrite(db), orderDbId(orderDbId), guestList(guestList), noShowCount(noShowCount)
    {
    }

protected:
    // Names the order alone and none of the counts, so a second try with a changed guest list
    // produces the same text as the first.
    QString request() const override
    {
        return QStringLiteral("finalisation of order %1").arg(Kalvex::IdOut::text(orderDbId));
    }

    // Besides taking the row lock, this fills finalisedAlready, which checkState reads afterwards.
    // It therefore has to run first.
    bool lock(DatabaseTransaction &transaction) override
    {
        return db.lockOrderToFinalise(transaction, orderDbId, finalisedAlready);
    }

    // Sends no query of its own: the answer was read under the lock. A refusal puts its
    // explanation into lastError, because the returned state carries no text.
    State checkState(DatabaseTransaction &) override
    {
        if (finalisedAlready.isEmpty())
            return State::Open;
        db.lastError += finalisedAlready;
        return State::Refused;
    }

    // The sequence matters. The first step sets newOrderDbId, and the later ones need it to attach
    // their rows to the new order. The && chain evaluates from left to right, so the id is in
    // place before it is passed on.
    bool write(DatabaseTransaction &transaction, qint64 &newOrderDbId) override
    {
        // Each step runs only when every step before it went through; the first failure is
        // the one reported, and nothing after it is sent.
        return db.insertReplacementOrder(transaction, orderDbId, guestList, newOrderDbId)
            && db.copyOrderLinesToReplacement(transaction, orderDbId, guestList, newOrderDbId)
            && db.insertAllocatedGuests(transaction, guestList, newOrderDbId)
            && db.moveGuestListToReplacement(transaction, orderDbId, guestList, newOrderDbId)
            && db.markOrderRemoved(orderDbId, QStringLiteral("Party Finalised - Order Replaced"),
                                   newOrderDbId, transaction)
            && db.insertNoShows(transaction, noShowCount, newOrderDbId);
    }

    // Gives two separate answers: the return value is false only when a read failed, while a
    // difference between stored and wanted values is reported through same with a return value of
    // true. A missing guest list row counts as a difference.
    bool holdsTheseValues(DatabaseTransaction &transaction, qint64 newOrderDbId,
                          bool &same) override
    {
        // What the user can change: the guests recorded (less the no-shows), their allocation
        // to the guest products, and the no-shows. The products and their prices are those
        // the window read; the other lines are copied from the old order.
        QSqlQuery guests = onReplacement(
            QStringLiteral("SELECT guestsRecorded, overAgeQuantity, underAgeQuantity, "
                           "cateredPartyQuantity FROM GuestListData WHERE orderDbId=? "
                           "AND venueDbId=? FOR UPDATE"),
            newOrderDbId);
        if (!read(transaction, guests))
            return false;
        same = guests.next() && Kalvex::StoredInt::of(guests, 0) == guestList.guestsRecorded
            && Kalvex::StoredInt::of(guests, 1) == guestList.overAgeQuantity
            && Kalvex::StoredInt::of(guests, 2) == guestList.underAgeQuantity
            && Kalvex::StoredInt::of(guests, 3) == guestList.cateredPartyQuantity;

        // SUM over no rows is NULL, which COALESCE turns into 0. That matches insertNoShows, which
        // writes no row for a count of zero or less; for the same reason a negative noShowCount is
        // compared as 0.
        QSqlQuery noShows = onReplacement(QStringLiteral("SELECT COALESCE(SUM(number), 0) FROM "
                                                         "NoShow WHERE orderDbId=? AND venueDbId=?"),
                                          newOrderDbId);
        if (!read(transaction, noShows))
            return false;
        same = same && noShows.next() && Kalvex::StoredInt::of(noShows, 0) == qMax(0, noShowCount);

        // The allocated guests' lines, one per guest, at each product's price.
        QSqlQuery lines = onReplacement(
            QStringLiteral("SELECT venueProductDbId, price, COUNT(*) FROM OrderProduct WHERE "
                           "orderDbId=? AND venueDbId=? AND venueProductDbId IN (?, ?, ?) "
                           "GROUP BY venueProductDbId, price"),
            newOrderDbId);
        lines.addBindValue(guestList.overAgeProductDbId);
        lines.addBindValue(guestList.underAgeProductDbId);
        lines.addBindValue(guestList.cateredPartyProductDbId);
        // Only the three guest products are read. Each allocated guest is a row of its own, so
        // COUNT(*) per product and price is the number of guests allocated there.
        if (!read(transaction, lines))
            return false;
        // Counts are read whole: a COUNT is a 64-bit column.
        QMap<QPair<qint64, double>, qint64> expected;
        // Adding up by product and price mirrors the GROUP BY. If 5 over-age and 3 under-age
        // guests share product 7 at the same price, the query returns one row with 8, and +=
        // builds one entry with 8 as well.
        for (const auto &[productDbId, price, quantity] :
             {std::make_tuple(guestList.overAgeProductDbId, guestList.overAgeProductPrice,
                              guestList.overAgeQuantity),
              std::make_tuple(guestList.underAgeProductDbId, guestList.underAgeProductPrice,
                              guestList.underAgeQuantity),
              std::make_tuple(guestList.cateredPartyProductDbId,
                              guestList.cateredPartyProductPrice,
                              guestList.cateredPartyQuantity)}) {
            // A product without guests has no rows and so does not appear in the query's result.
            // An entry with 0 here would make the two maps unequal although nothing differs.
            if (quantity > 0)
                expected[qMakePair(productDbId, price)] += quantity;
        }
        QMap<QPair<qint64, double>, qint64> stored;
        while (lines.next())
            stored[qMakePair(lines.value(0).toLongLong(), lines.value(1).toDouble())] = lines.value(2).toLongLong();
        // The maps must agree in both directions: a stored line that the list no longer asks for
        // counts as a difference just like a missing one. The price is part of the key and is
        // compared exactly.
        same = same && stored == expected;
        return true;
    }

    // Brings the replacement order of an earlier try in line with the present guest list. Old
    // lines and no-shows are deleted before the new ones go in; the other way round, the deletes
    // would take the fresh rows too. The old order's lines are still there to copy from, because a
    // removal only marks the order. If the no-show count is now 0, the delete alone gives the
    // right result.
    bool correct(DatabaseTransaction &transaction, qint64 newOrderDbId) override
    {
        // The replacement order keeps its id: the old order names it, and the list shows it.
        QSqlQuery order = statement();
        // The printed wristbands depend on the recorded guests, so they have to follow the changed
        // list. The other columns were copied from the old order or are fixed, and stay as they
        // are.
        order.prepare(QStringLiteral("UPDATE `Order` SET numWristbandsPrinted=?, "
                                     "lastUpdatedDateTimeUTC=? WHERE orderDbId=? AND venueDbId=?"));
        order.addBindValue(wristbandsPrinted(guestList));
        order.addBindValue(Database::localToUtc(QDateTime::currentDateTime()));
        order.addBindValue(newOrderDbId);
        order.addBindValue(db.venueId);
        QSqlQuery removeLines = onReplacement(
            QStringLiteral("DELETE FROM OrderProduct WHERE orderDbId=? AND venueDbId=?"),
            newOrderDbId);
        QSqlQuery removeNoShows = onReplacement(
            QStringLiteral("DELETE FROM NoShow WHERE orderDbId=? AND venueDbId=?"), newOrderDbId);
        // The lines are made again as the first try made them, from the old order's lines
        // and the list; the guest list, already moved, takes the new counts where it is.
        return change(transaction, order) && change(transaction, removeLines)
            && db.copyOrderLinesToReplacement(transaction, orderDbId, guestList, newOrderDbId)
            && db.insertAllocatedGuests(transaction, guestList, newOrderDbId)
            && db.moveGuestListToReplacement(transaction, newOrderDbId, guestList, newOrderDbId)
            && change(transaction, removeNoShows)
            && db.insertNoShows(transaction, noShowCount, newOrderDbId);
    }

    QString alreadyDoneText(qint64 newOrderDbId) const override
    {
        // Each single arg() call fills the lowest-numbered marker left, so the calls must keep
        // this order: context, new order, old order. The next method relies on the same rule.
        return QStringLiteral("%1\nThis party was already finalised by an earlier try whose "
                              "answer was lost: order %2 replaced order %3. Nothing was changed.")
            .arg(Database::errorContext(kFinaliseMethod, __LINE__))
            .arg(newOrderDbId)
            .arg(Kalvex::IdOut::text(orderDbId));
    }

    QString correctedText(qint64 newOrderDbId) const override
    {
        return QStringLiteral("%1\nThe earlier try of this finalisation had been saved after all: "
                              "order %2 replaced order %3. It now holds this guest list; nothing "
                              "was added.")
            .arg(Database::errorContext(kFinaliseMethod, __LINE__))
            .arg(newOrderDbId)
            .arg(Kalvex::IdOut::text(orderDbId));
    }

    QString stepFailureText(Step step, const QString &reason) const override
    {
        // The three texts are given in the order start, read, save, and forStep picks the one for
        // the step that failed.
        const QString what = forStep(step, QStringLiteral("Error starting the party finalisation."),
                                     QStringLiteral("Error reading the order to finalise."),
                                     QStringLiteral("Error saving the finalised party."));
        return QStringLiteral("%1\n%2\nError is %3.")
            .arg(Database::errorContext(kFinaliseMethod, __LINE__), what, reason);
    }

private:
    // A statement on this venue's rows of the replacement order: sql's first two placeholders
    // are its orderDbId and venueDbId.
    QSqlQuery onReplacement(const QString &sql, qint64 newOrderDbId) const
    {
        // The two ids are bound here, before the query is returned. A statement with more
        // placeholders gets the rest from its caller afterwards, as the three product ids in
        // holdsTheseValues do.
        QSqlQuery query = statement();
        query.prepare(sql);
        query.addBindValue(newOrderDbId);
        query.addBindValue(db.venueId);
        return query;
    }

    // Runs a SELECT and leaves the result before its first row, so callers still have to call
    // next(). A failure is appended to lastError here; the caller only has to pass the false on.
    [[nodiscard]] bool read(DatabaseTransaction &transaction, QSqlQuery &query)
    {
        if (transaction.exec(query))
            return true;
        db.lastError += QStringLiteral("%1\nError reading the finalised party.\nError is %2.")
                            .arg(Database::errorContext(kFinaliseMethod, __LINE__),
                                 hidden(transaction.failureText(query)));
        return false;
    }

    // The counterpart of read() for statements that alter rows. Its message also carries the
    // statement text, and it does not look at how many rows were affected: deleting from an order
    // without no-shows is a success.
    [[nodiscard]] bool change(DatabaseTransaction &transaction, QSqlQuery &query)
    {
        if (transaction.exec(query))
            return true;
        db.lastError += QStringLiteral("%1\nError correcting the finalised party.\nError is %2.\n%3")
                            .arg(Database::errorContext(kFinaliseMethod, __LINE__),
                                 hidden(transaction.failureText(query)), executedQueryText(query));
        return false;
    }

    const Kalvex::ReadId orderDbId;
    // Held by reference, not copied: the caller's list must outlive this object and must not
    // change while it runs. finaliseGuestListData meets this by creating the object and calling
    // run() in one expression.
    const GuestListData &guestList;
    const int noShowCount;
    // Why the order cannot be finalised any more; empty while it can.
    QString finalisedAlready;
};

// The form for callers that keep no WriteAttempt. The nullptr selects the other overload, since it
// cannot bind to a qint64 reference. The result is split into the returned lastError and
// newOrderDbId, which is -1 for every outcome other than Done, including one that remains unknown.
QString Database::finaliseGuestListData(Kalvex::ReadId orderDbId, const GuestListData &guestList,
                                        int noShowCount, qint64 &newOrderDbId)
{
    const WriteOutcome outcome = finaliseGuestListData(orderDbId, guestList, noShowCount, nullptr);
    // The replacement order's id is handed out only when it is known to be stored.
    newOrderDbId = outcome.result == WriteOutcome::Result::Done ? outcome.storedId : -1;
    return lastError;
}

WriteOutcome Database::finaliseGuestListData(Kalvex::ReadId orderDbId, const GuestListData &guestList,
                                             int noShowCount, WriteAttempt *attempt)
{
    // The steps append to lastError with +=, so text left over from an earlier call would
    // otherwise show up in this one's message. Clearing comes before the connection check so that
    // a connection error is kept.
    lastError.clear();
    if (!ensureDbOpen())
        return WriteOutcome::failed(lastError);
    return PartyFinalisationWrite(*this, orderDbId, guestList, noShowCount).run(attempt);
}

// There are three answers. False means the read failed and lastError says why; true with an empty
// finalisedAlready means the order is open; true with a text means it was finalised before.
// Callers have to pass in an empty string, because it is not cleared here.
bool Database::lockOrderToFinalise(DatabaseTransaction &transaction, Kalvex::ReadId orderDbId,
                                   QString &finalisedAlready)
{
    // The lock holds off any other finalisation of this order until this one has ended; the
    // order then read is the one stored last, so a party finalised meanwhile, or by an
    // earlier attempt whose commit was answered but the answer lost, is seen here.
    QSqlQuery query(database);
    // FOR UPDATE keeps its lock only until the transaction ends, so the caller's transaction has
    // to stay open until its own changes are committed.
    query.prepare(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4=? AND %5=? FOR UPDATE")
                      .arg(QStringLiteral("preBookedIsFinalised"),
                           QStringLiteral("replacedByOrderDbId"), QStringLiteral("`Order`"),
                           QStringLiteral("orderDbId"), QStringLiteral("venueDbId")));
    query.addBindValue(Kalvex::IdOut::variant(orderDbId));
    query.addBindValue(venueId);
    if (!transaction.exec(query)) {
        lastError += QStringLiteral("%1\nError reading the order to finalise.\nError is %2.")
                         .arg(errorContext(kFinaliseMethod, __LINE__),
                              withoutConnectionValues(transaction.failureText(query)));
        return false;
    }
    // An order that is not this venue's is reported by the replacement step.
    if (!query.next())
        return true;
    // An order can be finished in two ways: it is itself the order that a finalisation created, or
    // it was replaced by one. If order 72 replaced order 50, asking for 50 gives "order 72
    // replaced order 50", and asking for 72 gives "order 72 is the finalised order". When both
    // apply, the replacement is the one reported.
    const bool isFinalisedReplacement = query.value(0).toBool();
    const bool isReplaced = !query.value(1).isNull();
    if (!isFinalisedReplacement && !isReplaced)
        return true;
    const QString finalised
        = isReplaced ? QStringLiteral("This party was already finalised: order %1 replaced "
                                      "order %2. Nothing was changed.")
                           .arg(query.value(1).toLongLong())
                           .arg(Kalvex::IdOut::text(orderDbId))
                     : QStringLiteral("This party was already finalised: order %1 is the "
                                      "finalised order. Nothing was changed.")
                           .arg(Kalvex::IdOut::text(orderDbId));
    finalisedAlready = QStringLiteral("%1\n%2").arg(errorContext(kFinaliseMethod, __LINE__), finalised);
    return true;
}

// Creates the new order by copying the old row inside the database, with only the update time, the
// finalised flag and the wristband count set anew. The original dateTimeUTC is kept, so the
// replacement carries the date of the order it stands for. Sets newOrderDbId, which is meaningful
// only when the method returns true.
bool Database::insertReplacementOrder(DatabaseTransaction &transaction, Kalvex::ReadId orderDbId,
                                      const GuestListData &guestList, qint64 &newOrderDbId)
{
    QSqlQuery query(database);
    // The SELECT list must follow the column list position by position. The arg() groups are
    // filled in turn, each taking the lowest markers left: %1 to %9, then %10 to %18, then %19 to
    // %23. Adding a column means renumbering the markers and shifting names between the groups.
    query.prepare(
        QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12) "
                       "(SELECT %13, %14, ?, %15, %16, true, ?, %17, %18, %19, %20 FROM %21 "
                       "WHERE %22=? AND %23=?)")
            .arg(QStringLiteral("`Order`"), QStringLiteral("venueDbId"),
                 QStringLiteral("dateTimeUTC"), QStringLiteral("lastUpdatedDateTimeUTC"),
                 QStringLiteral("messagePrinted"), QStringLiteral("preBooked"),
                 QStringLiteral("preBookedIsFinalised"), QStringLiteral("numWristbandsPrinted"),
                 QStringLiteral("passportStamped"))
            .arg(QStringLiteral("numToysRedeemed"), QStringLiteral("postponeInvoice"),
                 QStringLiteral("ordersToAddDbId"), QStringLiteral("venueDbId"),
                 QStringLiteral("dateTimeUTC"), QStringLiteral("messagePrinted"),
                 QStringLiteral("preBooked"), QStringLiteral("passportStamped"),
                 QStringLiteral("numToysRedeemed"))
            .arg(QStringLiteral("postponeInvoice"), QStringLiteral("ordersToAddDbId"),
                 QStringLiteral("`Order`"), QStringLiteral("orderDbId"),
                 QStringLiteral("venueDbId")));
    query.addBindValue(localToUtc(QDateTime::currentDateTime()));
    query.addBindValue(wristbandsPrinted(guestList));
    query.addBindValue(Kalvex::IdOut::variant(orderDbId));
    query.addBindValue(venueId);

    QString failure;
    if (!transaction.exec(query)) {
        failure = transaction.failureText(query);
    } else if (query.numRowsAffected() != 1) {
        // The order is not one of this venue's: nothing to finalise, and no id for the rest.
        failure = QStringLiteral("Order %1 was not found for this venue").arg(Kalvex::IdOut::text(orderDbId));
    } else {
        // A statement that went through is still treated as a failure if its id is not a positive
        // number, because every later step would attach its rows to that id.
        bool isNumber = false;
        newOrderDbId = query.lastInsertId().toLongLong(&isNumber);
        if (isNumber && newOrderDbId > 0)
            return true;
        failure = QStringLiteral("The new order's id could not be read");
    }
    lastError += QStringLiteral(
                     "%1\nError adding replacement order for finalised party.\nError is %2.\n%3")
                     .arg(errorContext(kFinaliseMethod, __LINE__),
                          withoutConnectionValues(failure),
                          executedQueryText(query));
    return false;
}

// Copies every line except those for the three guest products. insertAllocatedGuests writes these
// from the guest list, so copying them too would count the guests twice. An order with no other
// lines copies nothing, and that is a success.
bool Database::copyOrderLinesToReplacement(DatabaseTransaction &transaction,
                                           Kalvex::ReadId orderDbId, const GuestListData &guestList,
                                           qint64 newOrderDbId)
{
    // A party keeps its lines as they are; any other order gets the recorded guests on
    // every line (integers computed here, so they may stand in the statement).
    QString peopleExpression = QStringLiteral("numberOfPeople");
    QString wristbandsExpression = QStringLiteral("numberOfWristbands");
    if (!guestList.isParty()) {
        // Exchanges the non-party wristbands in the total for the recorded guests. With 25 people
        // in total, 22 non-party wristbands and 20 guests recorded, every copied line gets 25 + 20
        // - 22 = 23 people and 20 wristbands.
        peopleExpression = QString::number(guestList.totalPeople + guestList.guestsRecorded
                                           - guestList.nonPartyWristbands);
        wristbandsExpression = QString::number(guestList.guestsRecorded);
    }

    QSqlQuery query(database);
    query.prepare(
        QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8) (SELECT %9, %10, %11, %12, "
                       "%13, %14, ? FROM %15 WHERE %16=? AND %17=? AND %18 NOT IN (?, ?, ?))")
            .arg(QStringLiteral("OrderProduct"), orderProductInsertColumns.at(0),
                 orderProductInsertColumns.at(1), orderProductInsertColumns.at(2),
                 orderProductInsertColumns.at(3), orderProductInsertColumns.at(4),
                 orderProductInsertColumns.at(5), orderProductInsertColumns.at(6),
                 QStringLiteral("venueDbId"))
            .arg(QStringLiteral("venueProductDbId"), peopleExpression, wristbandsExpression,
                 QStringLiteral("price"), QStringLiteral("returningCustomer"),
                 QStringLiteral("OrderProduct"), QStringLiteral("orderDbId"),
                 QStringLiteral("venueDbId"), QStringLiteral("venueProductDbId")));
    // The new order's id is bound first because its placeholder stands in the SELECT list, ahead
    // of the WHERE clause that names the old order.
    query.addBindValue(newOrderDbId);
    query.addBindValue(Kalvex::IdOut::variant(orderDbId));
    query.addBindValue(venueId);
    query.addBindValue(guestList.overAgeProductDbId);
    query.addBindValue(guestList.underAgeProductDbId);
    query.addBindValue(guestList.cateredPartyProductDbId);
    if (transaction.exec(query))
        return true;
    lastError += QStringLiteral("%1\nError adding replacement order products for finalised "
                                "party.\nError is %2.\n%3")
                     .arg(errorContext(kFinaliseMethod, __LINE__),
                          withoutConnectionValues(transaction.failureText(query)), executedQueryText(query));
    return false;
}

// Writes one line per guest, each for one person and one wristband, in a single INSERT. With 2
// over-age, 1 under-age and no catered guests that is 3 rows and 21 bound values. The product
// check happens while the rows are collected, so a missing product stops the step before anything
// is sent.
bool Database::insertAllocatedGuests(DatabaseTransaction &transaction,
                                     const GuestListData &guestList, qint64 newOrderDbId)
{
    struct Allocation
    {
        int quantity;
        qint64 productDbId;
        double price;
    };
    const Allocation allocations[] = {
        {guestList.overAgeQuantity, guestList.overAgeProductDbId, guestList.overAgeProductPrice},
        {guestList.underAgeQuantity, guestList.underAgeProductDbId,
         guestList.underAgeProductPrice},
        {guestList.cateredPartyQuantity, guestList.cateredPartyProductDbId,
         guestList.cateredPartyProductPrice}};

    QStringList rows;
    QVariantList values;
    for (const Allocation &allocation : allocations) {
        // A guest line must name a real product: one without it would be sold as nothing.
        if (allocation.quantity > 0 && allocation.productDbId < 1) {
            lastError += QStringLiteral("%1\nError inserting OrderProduct.\nError is %2.")
                             .arg(errorContext(QStringLiteral("Database::finaliseGuestListData"),
                                               __LINE__),
                                  QStringLiteral("%1 guests are allocated to a product that "
                                                 "this venue does not have")
                                      .arg(allocation.quantity));
            return false;
        }
        for (int i = 0; i < allocation.quantity; ++i) {
            rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?)");
            // The seven values follow orderProductInsertColumns: venue, product, people,
            // wristbands, price, returning customer, order. A change to that list has to be made
            // here and in the row of placeholders as well.
            values << venueId << allocation.productDbId << 1 << 1 << allocation.price << false
                   << newOrderDbId;
        }
    }
    // An INSERT with nothing after VALUES is not valid SQL, and a list without allocated guests is
    // no error.
    if (rows.isEmpty())
        return true;

    QSqlQuery query(database);
    query.prepare(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8) VALUES ")
                      .arg(QStringLiteral("OrderProduct"), orderProductInsertColumns.at(0),
                           orderProductInsertColumns.at(1), orderProductInsertColumns.at(2),
                           orderProductInsertColumns.at(3), orderProductInsertColumns.at(4),
                           orderProductInsertColumns.at(5), orderProductInsertColumns.at(6))
                  + rows.join(QStringLiteral(", ")));
    for (const QVariant &value : qAsConst(values))
        query.addBindValue(value);
    if (transaction.exec(query))
        return true;
    lastError += QStringLiteral("%1\nError inserting OrderProduct.\nError is %2.")
                     .arg(errorContext(kFinaliseMethod, __LINE__),
                          withoutConnectionValues(transaction.failureText(query)));
    return false;
}

// Moves the row instead of copying it, so the old order has no guest list afterwards. The first id
// bound is the new one for SET, the later one finds the row by its present order. When an earlier
// try is corrected the row has already moved, and both arguments are the new order's id.
bool Database::moveGuestListToReplacement(DatabaseTransaction &transaction,
                                          Kalvex::ReadId orderDbId, const GuestListData &guestList,
                                          qint64 newOrderDbId)
{
    QSqlQuery query(database);
    query.prepare(QStringLiteral("UPDATE %1 SET %2=?, %3=?, %4=?, %5=?, %6=? WHERE %7=? AND %8=?")
                      .arg(QStringLiteral("GuestListData"), QStringLiteral("orderDbId"),
                           QStringLiteral("guestsRecorded"), QStringLiteral("overAgeQuantity"),
                           QStringLiteral("underAgeQuantity"),
                           QStringLiteral("cateredPartyQuantity"), QStringLiteral("orderDbId"),
                           QStringLiteral("venueDbId")));
    query.addBindValue(newOrderDbId);
    query.addBindValue(guestList.guestsRecorded);
    query.addBindValue(guestList.overAgeQuantity);
    query.addBindValue(guestList.underAgeQuantity);
    query.addBindValue(guestList.cateredPartyQuantity);
    query.addBindValue(Kalvex::IdOut::variant(orderDbId));
    query.addBindValue(venueId);
    if (transaction.exec(query))
        return true;
    lastError += QStringLiteral("%1\nError updating Guest List Data.\nError is %2.")
                     .arg(errorContext(kFinaliseMethod, __LINE__),
                          withoutConnectionValues(transaction.failureText(query)));
    return false;
}

bool Database::insertNoShows(DatabaseTransaction &transaction, int noShowCount,
                             qint64 newOrderDbId)
{
    // No row is written when nobody stayed away, and the step still succeeds. holdsTheseValues
    // reads the missing row as 0.
    if (noShowCount <= 0)
        return true;
    QSqlQuery query(database);
    query.prepare(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                      .arg(QStringLiteral("NoShow"), QStringLiteral("venueDbId"),
                           QStringLiteral("orderDbId"), QStringLiteral("number")));
    query.addBindValue(venueId);
    query.addBindValue(newOrderDbId);
    query.addBindValue(noShowCount);
    if (transaction.exec(query))
        return true;
    lastError += QStringLiteral("%1\nError inserting NoShow.\nError is %2.")
                     .arg(errorContext(kFinaliseMethod, __LINE__),
                          withoutConnectionValues(transaction.failureText(query)));
    return false;
}
