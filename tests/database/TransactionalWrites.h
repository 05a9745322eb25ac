#pragma once

#include "Database.h"
#include "VisibleVenues.h"
#include "WriteAttempt.h"
#include "DatabaseTestFixture.h"
#include "MysqlDropProxy.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtTest>

#include <functional>
#include <memory>

// One transactional write of the program, as the database tests run it again and again:
// the rows it starts from, the rows it may change (without the columns stamped with the
// current time), and the call.
struct TransactionalWrite
{
    QString name;
    QStringList tables; // emptied before each run, so ids start again
    QString seed;
    QStringList snapshotQueries;
    // What the caller reads before its first attempt and keeps for every later attempt of
    // the same change (the daylight-saving dialog's offsets); null reads nothing.
    std::function<QVariant(Database &)> prepare;
    // One try of the write, as a try of attempt (null: a request never made again).
    std::function<WriteOutcome(Database &, const QVariant &prepared, WriteAttempt *attempt)> call;
    // What a try says when it finds an earlier try of its attempt stored.
    QString alreadyDoneText;
    // What the same request asked for again on purpose, after it was stored, comes to: made
    // again (Done), or stopped by the data's own state (with what it then says).
    WriteOutcome::Result againOnPurpose = WriteOutcome::Result::Done;
    QString againText;
    // True when the outcome names what was stored (a submission, an order, a version).
    bool namesWhatItStores = false;
    // A statement that locks what every run of this write must wait for, so that a test
    // holding it can make two runs meet.
    QString lockStatement;
    // The venues whose rows the write locks and refuses to write for when they are gone.
    QList<int> venuesItNeeds;

    QVariant prepareFor(Database &db) const
    {
        if (!prepare)
            return QVariant();
        const QVariant prepared = prepare(db);
        // A statement's close has no answer, so it may still be on its way when the caller
        // goes on (and a proxy counting commands would count it late); the answer to a plain
        // query comes only after everything sent before it was read.
        QSqlQuery(db.database).exec(QStringLiteral("SELECT 1"));
        return prepared;
    }
};

namespace TransactionalWrites {

// What a write says when its COMMIT went out and no answer came back.
inline const QString MaySavedText
    = QStringLiteral("may have been saved: check before trying again");

inline GuestListData partyGuestList()
{
    GuestListData guests;
    guests.partyProductDbId = 101;
    guests.partyProductPrice = 300;
    guests.partyGuestsIncluded = 10;
    guests.guestsRecorded = 20;
    guests.nonPartyWristbands = 2;
    guests.overAgeProductDbId = 103;
    guests.overAgeProductPrice = 15;
    guests.overAgeQuantity = 3;
    guests.underAgeProductDbId = 104;
    guests.underAgeProductPrice = 12;
    guests.cateredPartyProductDbId = 105;
    guests.cateredPartyProductPrice = 25;
    guests.cateredPartyQuantity = 2;
    guests.totalPeople = 13;
    guests.totalWristbands = 13;
    return guests;
}

// The compliance submission the writes' tests store: written with milliseconds, as the
// dialog's clock gives them (stored to the second).
inline ComplianceSubmissionRecord complianceSubmission()
{
    ComplianceSubmissionRecord record;
    record.managerOnDuty = QStringLiteral("Ana");
    record.tarnConsoleStateAtSubmission = QStringLiteral("Completed");
    record.additionalComments = QStringLiteral("All fine");
    record.updatedDateTimeUTC = QDateTime(QDate(2024, 5, 4), QTime(9, 0, 0, 700), Qt::UTC);
    record.submittedDateTimeUTC = record.updatedDateTimeUTC;
    record.responses = {{1, QStringLiteral("Yes"), QString()},
                        {2, QStringLiteral("No"), QStringLiteral("Bo")}};
    return record;
}

// Every write that runs in a transaction and can report "may have been saved".
inline QList<TransactionalWrite> all()
{
    const QString productColumns = QStringLiteral(
        "SELECT venueProductDbId, venueDbId, name, sortOrder, numberOfPeople, numberOfWristbands, "
        "price, active, oldVenueProductDbId, colourCode, extraTextForWristband FROM Product "
        "ORDER BY venueProductDbId");
    const QString products = QStringLiteral(
        "INSERT INTO Product (venueProductDbId, venueDbId, name, sortOrder, numberOfPeople, "
        "numberOfWristbands, price, dateTimeUTCAdded, active, colourCode) VALUES "
        "(1, 11, 'Entry', 1, 1, 1, 15.5, '2020-01-01 00:00:00', 1, '255:0:0'), "
        "(2, 11, 'Party', 2, 10, 10, 250, '2020-01-01 00:00:00', 1, '0:255:0'), "
        "(3, 22, 'Old entry', 1, 1, 1, 10, '2019-01-01 00:00:00', 1, '9:9:9');\n");
    // The venues the copies read from and write to, and the compliance submission is stored for.
    const QString venues = QStringLiteral(
        "INSERT IGNORE INTO Venue (venueDbId, name, country, region, gmtOffsetHours) VALUES "
        "(8, 'Eight', 'Test', 'Nowhere', 0), (11, 'Eleven', 'Test', 'Nowhere', 0), "
        "(22, 'Twenty-two', 'Test', 'Nowhere', 0);\n");
    const QString venueLock
        = QStringLiteral("SELECT venueDbId FROM Venue WHERE venueDbId=%1 FOR UPDATE");

    QList<TransactionalWrite> list;
    TransactionalWrite finalisation;
    finalisation.name = QStringLiteral("party finalisation");
    finalisation.tables = QStringList{QStringLiteral("`Order`"), QStringLiteral("OrderProduct"),
                                      QStringLiteral("GuestListData"), QStringLiteral("NoShow")};
    finalisation.seed = QStringLiteral(R"SQL(
INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, messagePrinted, preBooked,
    preBookedIsFinalised, numWristbandsPrinted, passportStamped, numToysRedeemed, postponeInvoice,
    ordersToAddDbId) VALUES (500, 8, '2024-05-04 01:00:00', 'Happy 7th Sam', 1, 0, 0, 1, 2, 1, 77);
INSERT INTO OrderProduct (orderDbId, venueDbId, venueProductDbId, numberOfPeople,
    numberOfWristbands, price, returningCustomer) VALUES
  (500, 8, 101, 10, 10, 300, 1), (500, 8, 102, 2, 2, 20, 0), (500, 8, 106, 0, 0, -100, 0);
INSERT INTO GuestListData (orderDbId, venueDbId, guestsRecorded, overAgeQuantity,
    underAgeQuantity, cateredPartyQuantity) VALUES (500, 8, 11, 0, 0, 0)
)SQL");
    finalisation.snapshotQueries = QStringList{
        QStringLiteral("SELECT orderDbId, venueDbId, dateTimeUTC, messagePrinted, preBooked, "
                       "preBookedIsFinalised, numWristbandsPrinted, removedByCustomer, "
                       "reasonRemoved, replacedByOrderDbId FROM `Order` ORDER BY orderDbId"),
        QStringLiteral("SELECT orderDbId, venueProductDbId, numberOfPeople, numberOfWristbands, "
                       "price FROM OrderProduct ORDER BY orderProductDbId"),
        QStringLiteral("SELECT * FROM GuestListData ORDER BY 1"),
        QStringLiteral("SELECT * FROM NoShow ORDER BY 1")};
    finalisation.call = [](Database &db, const QVariant &, WriteAttempt *attempt) {
        db.venueId = 8;
        return db.finaliseGuestListData(500, partyGuestList(), 4, attempt);
    };
    finalisation.alreadyDoneText = QStringLiteral("already finalised by an earlier try");
    finalisation.againOnPurpose = WriteOutcome::Result::Refused;
    finalisation.againText = QStringLiteral("This party was already finalised: order");
    finalisation.namesWhatItStores = true;
    finalisation.lockStatement
        = QStringLiteral("SELECT orderDbId FROM `Order` WHERE orderDbId=500 FOR UPDATE");
    list << finalisation;

    TransactionalWrite submission;
    submission.name = QStringLiteral("compliance submission");
    submission.tables = QStringList{QStringLiteral("ComplianceSubmission"),
                                    QStringLiteral("ComplianceSubmissionResponse")};
    submission.seed = venues;
    submission.snapshotQueries = QStringList{
        QStringLiteral("SELECT complianceSubmissionDbId, venueDbId, managerOnDuty, "
                       "tarnConsoleStateAtSubmission, additionalComments FROM "
                       "ComplianceSubmission ORDER BY 1"),
        QStringLiteral("SELECT * FROM ComplianceSubmissionResponse ORDER BY 1")};
    submission.call = [](Database &db, const QVariant &, WriteAttempt *attempt) {
        db.venueId = 8;
        return db.submitCompliance(complianceSubmission(), attempt);
    };
    submission.alreadyDoneText = QStringLiteral("already saved");
    submission.namesWhatItStores = true;
    submission.lockStatement = venueLock.arg(8);
    submission.venuesItNeeds = {8};
    list << submission;

    TransactionalWrite productEdit;
    productEdit.name = QStringLiteral("product edit");
    productEdit.tables = QStringList{QStringLiteral("Product")};
    productEdit.seed = products;
    productEdit.snapshotQueries = QStringList{productColumns};
    productEdit.call = [](Database &db, const QVariant &, WriteAttempt *attempt) {
        db.venueId = 11;
        return db.updateProductDetails(1, QStringLiteral("Entry+"), QStringLiteral("1:2:3"), 17, 1,
                                       1, QStringLiteral("Socks"), attempt);
    };
    productEdit.alreadyDoneText = QStringLiteral("already saved");
    productEdit.againOnPurpose = WriteOutcome::Result::Failed;
    productEdit.againText = QStringLiteral("no longer a current product");
    productEdit.namesWhatItStores = true;
    productEdit.lockStatement
        = QStringLiteral("SELECT venueProductDbId FROM Product WHERE venueProductDbId=1 FOR UPDATE");
    list << productEdit;

    TransactionalWrite shift;
    shift.name = QStringLiteral("time-zone shift");
    shift.tables = QStringList{QStringLiteral("Venue")};
    shift.seed = QStringLiteral("INSERT INTO Venue (venueDbId, name, country, region, "
                                "gmtOffsetHours) VALUES (1, 'A', 'Australia', 'Victoria', 10), "
                                "(2, 'B', 'New Zealand', '', 12), (3, 'C', 'Test', 'Nowhere', 0)");
    shift.snapshotQueries
        = QStringList{QStringLiteral("SELECT venueDbId, gmtOffsetHours FROM Venue ORDER BY 1")};
    // The dialog reads the offsets when it opens, before any attempt.
    shift.prepare = [](Database &db) {
        QMap<int, double> offsets;
        QVariantMap seen;
        if (db.getVenueGmtOffsets(offsets)) {
            for (auto it = offsets.cbegin(); it != offsets.cend(); ++it)
                seen.insert(QString::number(it.key()), it.value());
        }
        return QVariant(seen);
    };
    // Whether it is made already is read from the offsets: no attempt is noted.
    shift.call = [](Database &db, const QVariant &prepared, WriteAttempt *) {
        QMap<int, double> seen;
        const QVariantMap values = prepared.toMap();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            seen.insert(it.key().toInt(), it.value().toDouble());
        QMap<int, VenueRecord> every;
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            every[it.key()].venueDbId = it.key();
        return db.adjustGmtOffsetForRegionsAndCountries({QStringLiteral("Victoria")},
                                                        {QStringLiteral("New Zealand")}, 1, seen,
                                                        VisibleVenues(every));
    };
    shift.alreadyDoneText = QStringLiteral("already made");
    shift.againOnPurpose = WriteOutcome::Result::AlreadyDone;
    shift.againText = QStringLiteral("already made");
    shift.lockStatement
        = QStringLiteral("SELECT venueDbId FROM Venue WHERE venueDbId IN (1, 2) FOR UPDATE");
    list << shift;

    // The two copies between venues: the same shape, other rows. Asked for again, a copy is
    // made again.
    TransactionalWrite productCopy;
    productCopy.name = QStringLiteral("product copy");
    productCopy.tables = QStringList{QStringLiteral("Product")};
    productCopy.seed = venues + products;
    productCopy.snapshotQueries = QStringList{productColumns};
    productCopy.call = [](Database &db, const QVariant &, WriteAttempt *attempt) {
        return db.copyVenueProducts(11, 22, attempt);
    };
    productCopy.alreadyDoneText = QStringLiteral("was already made by an earlier try");
    productCopy.lockStatement = venueLock.arg(22);
    productCopy.venuesItNeeds = {11, 22};
    list << productCopy;

    TransactionalWrite checklistCopy = productCopy;
    checklistCopy.name = QStringLiteral("checklist copy");
    checklistCopy.tables = QStringList{QStringLiteral("VenueComplianceQuestion")};
    checklistCopy.seed = venues
        + QStringLiteral("INSERT INTO VenueComplianceQuestion (venueDbId, "
                         "complianceQuestionDbId, sortOrder, enabled) VALUES "
                         "(11, 101, 1, 1), (11, 102, 2, 1), (22, 201, 1, 1)");
    checklistCopy.snapshotQueries
        = QStringList{QStringLiteral("SELECT * FROM VenueComplianceQuestion ORDER BY 1")};
    checklistCopy.call = [](Database &db, const QVariant &, WriteAttempt *attempt) {
        return db.copyVenueCompliance(11, 22, attempt);
    };
    list << checklistCopy;
    return list;
}

inline TransactionalWrite named(const QString &name)
{
    for (const TransactionalWrite &candidate : all()) {
        if (candidate.name == name)
            return candidate;
    }
    return TransactionalWrite();
}

// Empties the write's tables and loads its starting rows. The attempts noted before stay:
// every test's attempts are new ones.
inline void seed(DatabaseTestFixture &fixture, const TransactionalWrite &write)
{
    QString sql;
    for (const QString &table : write.tables)
        sql += QStringLiteral("TRUNCATE %1;\n").arg(table);
    QString error;
    QVERIFY2(fixture.testDb.execute(sql + write.seed, &error), qPrintable(error));
}

// The rows the write may change, each query followed by its rows.
inline QStringList snapshot(DatabaseTestFixture &fixture, const TransactionalWrite &write)
{
    QStringList rows;
    for (const QString &query : write.snapshotQueries)
        rows << query << fixture.rows(query);
    return rows;
}

// A drop proxy in front of the test server and the program's Database connected through it
// (the fixture's own checks, and Databases made later from the deployment values, go
// straight to the server). False, with error set, when either is not there.
inline bool openThroughProxy(DatabaseTestFixture &fixture, std::unique_ptr<MysqlDropProxy> &proxy,
                             std::unique_ptr<Database> &db, QString *error)
{
    proxy = std::make_unique<MysqlDropProxy>(fixture.testDb.host(), fixture.testDb.port());
    if (!proxy->isListening()) {
        *error = QStringLiteral("the proxy does not listen");
        return false;
    }
    db = fixture.openThrough(proxy->port());
    *error = db ? db->lastError : QStringLiteral("no Database was made");
    return db && db->lastError.isEmpty();
}

} // namespace TransactionalWrites
