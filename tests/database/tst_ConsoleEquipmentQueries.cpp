/*
 * Runs the console database queries against a MySQL database filled with a small fixed set of
 * castles, add-ons, blowers, staff and sign-ons, and compares the results with values worked out
 * from those rows. The setup fills the shared tables, creates the tables of four venues and opens
 * one console connection, which most tests then share. A test that hides a table, changes a column
 * or switches the account therefore has to put things back before the next one runs. The last two
 * tests ask for a log time over HTTP, from a fake server and from a closed port.
 */
#include "ClosedPort.h"
#include "ConsoleTableResolver.h"
#include "ConsoleTestDatabase.h"
#include "ConsoleVenueTables.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "HiddenTable.h"
#include "RecordedConsoles.h"
#include "TARNConsoleDB_Public.h"
#include "TestEnvironment.h"
#include "VenueRecord.h"
#include "VenueUnionBuilder.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

// Venue lists travel through addColumn and QFETCH as test data, which needs a meta-type for
// QList<int>. The macro specialises a Qt template, so it stands at file scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Venues 3, 7, 12 and 40 have console tables; venue 7's sign-on and staff tables are stored
// in lower case, as a server that keeps the case may hold them.
const char *const Fixture = R"(
INSERT INTO Equipment VALUES ('CAS1','Big Castle','Castle'), ('CAS1-A','Big Slide','Castle-Addon'),
  ('CAS2','Small Castle','Castle'), ('CAS3-A','Orphan Slide','Castle-Addon'),
  ('BLW','Blower','Blower');
INSERT INTO Inventory VALUES ('C1','CAS1'), ('A1','CAS1-A'), ('A2','CAS1-A'), ('C2','CAS2'),
  ('X1','CAS2'), ('A3','CAS3-A'), ('B-9','BLW'), ('B-10','BLW'), ('B-11','BLW'), ('S5','CAS2');
INSERT INTO StadiumEquipment VALUES ('C1',12,'2021-01-01'), ('A1',12,'2021-01-01'),
  ('A2',12,'2021-01-01'), ('C2',12,'2021-06-01'), ('A3',12,'2021-01-01'),
  ('B-9',12,'2021-01-01'), ('B-10',12,'2021-01-01'), ('B-11',12,'2021-01-01'),
  ('C2',3,'2021-01-01'), ('S5',3,'2022-01-01');
INSERT INTO StadiumEquipmentArchive (serialNumber, stadiumId, dateDeployedToStadium, dateLeftStadium)
  VALUES ('X1',12,'2021-01-01','2021-04-01'), ('C1',12,'2020-06-01','2021-12-31'),
  ('S5',5,'2020-01-01','2021-12-31');
INSERT INTO EquipmentQuestion (equipmentQuestionDbId, questionText) VALUES (1,'Inflated?');
INSERT INTO StaffType VALUES (1,'Setup Staff'), (2,'Reception Staff'), (3,'Floor Staff'), (4,'Duty Manager');
INSERT INTO AnnualInspectionLog (serialNumber, equipmentQuestionDbId) VALUES ('C2',1), ('C2',NULL);
)";

// These rows go in after the venue tables exist and after venue 7's two tables are renamed, since
// the inserts use the lower case names. An equipment log row with a NULL submittedDateTimeUTC is
// an open answer. C2's row is submitted, which is why C2 shows no log entries in the non-annual
// expectations.
const char *const VenueData = R"(
INSERT INTO Staff_12 (staffDbId, stadiumId, staffTypeDbId, dataFileType) VALUES (1,12,1,0);
INSERT INTO StadiumEquipmentLog_12 (serialNumber, stadiumId, equipmentQuestionDbId, staffDbId, submittedDateTimeUTC)
  VALUES ('C1',12,1,1,NULL), ('A1',12,NULL,1,NULL), ('C2',12,1,1,'2021-02-02 10:00:00'),
  ('B-11',12,1,1,NULL);
INSERT INTO Staff_3 (staffDbId, stadiumId, staffTypeDbId, dataFileType) VALUES (1,3,1,0), (2,3,4,0), (3,3,1,0);
INSERT INTO StaffSignon_3 (staffDbId, stadiumId, dateTimeSystem, dataFileType)
  VALUES (1,3,'2021-03-01 09:00:00',0), (3,3,'2021-03-01 09:30:00',0), (2,3,'2021-03-01 10:00:00',0),
  (1,3,'2021-04-01 09:00:00',0);
INSERT INTO staff_7 (staffDbId, stadiumId, staffTypeDbId, dataFileType) VALUES (1,7,3,0), (2,7,3,0);
INSERT INTO staffsignon_7 (staffDbId, stadiumId, dateTimeSystem, dataFileType)
  VALUES (1,7,'2021-03-01 09:00:00',0), (2,7,'2021-03-02 09:00:00',0), (1,7,'2021-03-03 09:00:00',0);
)";

// Flattens each record to one text so that a whole list, its order included, is compared at once
// and a failure prints readable values. The two flags become 1 or 0: "A1:Castle-Addon:1:1" is A1
// with log entries, at least one of them without a question.
QStringList rows(const QList<StadiumEquipmentRecord> &records)
{
    QStringList texts;
    for (const StadiumEquipmentRecord &record : records)
        texts.append(QStringLiteral("%1:%2:%3:%4")
                         .arg(record.serialNumber, record.equipmentType)
                         .arg(int(record.hasLogEntries))
                         .arg(int(record.hasLogEntriesWithoutQuestion)));
    return texts;
}

} // namespace

// The console equipment queries, the sign-on counts, the per-venue UNION and the last
// equipment log time, against venue tables made by the shared statements.
class ConsoleEquipmentQueriesTest : public QObject
{
    Q_OBJECT

private:
    // Declared before m_console, so that the connection would be destroyed before the database
    // object even without cleanupTestCase.
    std::unique_ptr<ConsoleTestDatabase> m_db;
    // Shared by the tests, so stadiumId and lastError carry over from one test to the next. A test
    // that depends on either sets it or notes its value first.
    std::unique_ptr<TARNConsoleDB_Public> m_console;

private slots:
    // The order matters: shared rows, venue tables, rename, venue rows, and last the connection
    // the tests use. Each step needs the one before it, and a failed check ends the setup at that
    // point.
    void initTestCase()
    {
        m_db = std::make_unique<ConsoleTestDatabase>();
        TARN_REQUIRE_DATABASE(*m_db);
        QString error;
        QVERIFY2(m_db->execute(QLatin1String(Fixture), &error), qPrintable(error));
        {
            // Creating tables goes through the admin connection type, while the tests read through
            // the ordinary one. The inner block ends the admin object before the rename and the
            // inserts.
            TARNConsoleDB_Public admin{QLatin1String(TARNConsoleDB_Public::MySQLServerAdmin)};
            // Venues 5 and 6 are left out on purpose: later tests use them as venues without
            // console tables. Venue 40 gets tables but no rows, so it stands for an empty venue.
            for (int venue : {3, 7, 12, 40}) {
                ConsoleVenueTables::Failure failure;
                QVERIFY2(ConsoleVenueTables::create(admin, venue, true, &failure),
                         qPrintable(failure.errorText));
            }
        }
        // Has to come before the VenueData inserts, which name staff_7 and staffsignon_7. From
        // here on a query that builds the name StaffSignon_7 by itself would miss the table on a
        // server that tells case apart.
        QVERIFY(m_db->execute(QStringLiteral("RENAME TABLE StaffSignon_7 TO staffsignon_7, Staff_7 TO staff_7"),
                              &error));
        QVERIFY2(m_db->execute(QLatin1String(VenueData), &error), qPrintable(error));
        m_console = std::make_unique<TARNConsoleDB_Public>(QLatin1String(TARNConsoleDB_Public::MySQLServer));
        QVERIFY2(m_console->db.isOpen(), qPrintable(m_console->lastError));
    }

    void cleanupTestCase() { m_console.reset(); }

    // The expected flags depend on the mode. With annual 0 they come from the venue's open log
    // rows, with annual 1 from AnnualInspectionLog. C1 has one open answer with a question, so it
    // gives 1:0 and then 0:0. C2 has two annual rows, one with a NULL question, so it gives 0:0
    // and then 1:1.
    void equipmentByTypeAndDay_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("annual");
        // A null QDate asks for what is deployed now; a valid one also brings in archived
        // deployments that cover the day. On 2021-03-01 X1 counts, being at venue 12 from January
        // to April 2021, while C2 does not, as it arrives only on 2021-06-01.
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("expected");
        // C1 is both deployed now and archived over the day: one row.
        QTest::newRow("castles on a day, current and archived")
            << "Castle" << 0 << QDate(2021, 3, 1)
            << QStringList{"C1:Castle:1:0", "X1:Castle:0:0"};
        // Without a date the archive plays no part: X1 has left and drops out, and C2 has arrived
        // by now.
        QTest::newRow("castles now") << "Castle" << 0 << QDate()
                                     << QStringList{"C1:Castle:1:0", "C2:Castle:0:0"};
        QTest::newRow("castles now, annual counts") << "Castle" << 1 << QDate()
                                                    << QStringList{"C1:Castle:0:0", "C2:Castle:1:1"};
        QTest::newRow("add-ons, answer without question")
            << "Castle-Addon" << 0 << QDate()
            << QStringList{"A1:Castle-Addon:1:1", "A2:Castle-Addon:0:0", "A3:Castle-Addon:0:0"};
        QTest::newRow("blowers with open answers left out, B-9 before B-10")
            << "Blower" << 0 << QDate(2021, 3, 1)
            << QStringList{"B-9:Blower:0:0", "B-10:Blower:0:0"};
        // B-11 has an open answer in the venue's log, which removes it from the non-annual list
        // above. Annual mode does not look at that log, so B-11 is back, and the order is still by
        // number and not by text, where B-10 would come before B-9.
        QTest::newRow("blowers, annual mode") << "Blower" << 1 << QDate()
                                              << QStringList{"B-9:Blower:0:0", "B-10:Blower:0:0",
                                                             "B-11:Blower:0:0"};
    }

    void equipmentByTypeAndDay()
    {
        QFETCH(QString, type);
        QFETCH(int, annual);
        QFETCH(QDate, date);
        QFETCH(QStringList, expected);
        // getStadiumEquipment takes no venue argument and reads this member, so it is set for
        // every row whatever an earlier test left there.
        m_console->stadiumId = 12;
        QCOMPARE(rows(m_console->getStadiumEquipment(type, annual, date)), expected);
        QVERIFY(m_console->lastError.isEmpty());
    }

    // An add-on belongs to a castle when its equipment number is the castle's with "-A" added. The
    // expected order puts each castle's add-ons straight after it: C1 (CAS1), then A1 and A2 (both
    // CAS1-A), then C2 (CAS2), which has none.
    void castlesWithAddons_data()
    {
        QTest::addColumn<int>("venue");
        QTest::addColumn<QStringList>("expected");
        // Two CAS1-A under CAS1; the orphan CAS3-A is left out.
        QTest::newRow("two add-ons and an orphan")
            << 12 << QStringList{"C1:Castle:1:0", "A1:Castle-Addon:1:1", "A2:Castle-Addon:0:0",
                                 "C2:Castle:0:0"};
        // C2 has a deployment row at venue 12 and another at venue 3, so it appears for both. The
        // venue 3 log has no rows, hence the zero flags.
        QTest::newRow("no add-ons") << 3 << QStringList{"C2:Castle:0:0", "S5:Castle:0:0"};
        QTest::newRow("nothing") << 40 << QStringList();
    }

    void castlesWithAddons()
    {
        QFETCH(int, venue);
        QFETCH(QStringList, expected);
        // The venue is an argument here, and 99 is a marker that differs from every venue asked
        // for. Finding 99 again afterwards shows that the call leaves the caller's venue as it
        // was.
        m_console->stadiumId = 99;
        QCOMPARE(rows(m_console->getCastlesWithAddonsForStadium(0, venue, QDate())), expected);
        QVERIFY(m_console->lastError.isEmpty());
        QCOMPARE(m_console->stadiumId, 99);
    }

    // Venue 5 has no equipment log: both queries fail, both errors are kept, and the
    // venue member comes back also after the failure.
    void failedQueriesKeepTheirErrors()
    {
        m_console->stadiumId = 99;
        QVERIFY(m_console->getCastlesWithAddonsForStadium(0, 5, QDate()).isEmpty());
        // The prefix is counted, not just looked for: the castle query and the add-on query each
        // add their own error. A count of 1 would mean that the second failure had overwritten the
        // first.
        QCOMPARE(m_console->lastError.count(QStringLiteral("TARNConsoleDB_Public::getStadiumEquipment error.")), 2);
        QVERIFY(m_console->lastError.contains(QStringLiteral("StadiumEquipmentLog_5")));
        QCOMPARE(m_console->stadiumId, 99);
        // The variant for one equipment type must keep the same two promises after a failure: an
        // error is left in lastError and the venue member is restored.
        QVERIFY(m_console->getStadiumEquipmentForStadium(QStringLiteral("Blower"), 0, 5, QDate()).isEmpty());
        QVERIFY(!m_console->lastError.isEmpty());
        QCOMPARE(m_console->stadiumId, 99);
    }

    void closedConnectionSaysSo()
    {
        // The wrong password has to be in the shared configuration before the object is
        // constructed, because that is when it tries to connect. The right settings go back
        // straight after, so that the later tests can connect, while this object stays closed.
        DeploymentConfig::instance().setValue(QStringLiteral("consoleDatabase/ConsoleDbSyncPassword"),
                                              QStringLiteral("wrong"));
        TARNConsoleDB_Public closed{QLatin1String(TARNConsoleDB_Public::MySQLServer)};
        m_db->configureConsoleDeployment();
        QVERIFY(closed.getCastlesWithAddonsForStadium(0, 12, QDate()).isEmpty());
        QVERIFY(closed.lastError.contains(QStringLiteral("not open")));
        // The sign-on counts leave the equipment query's error for its caller to read.
        closed.lastError = QStringLiteral("the equipment query's error");
        QString countsError;
        // On a closed connection the counts come back empty, just as they do when nobody signed
        // on. Only countsError tells the two apart.
        QVERIFY(closed.getStaffSignonCounts({3}, QDateTime(), QDateTime(), &countsError).isEmpty());
        QCOMPARE(closed.lastError, QStringLiteral("the equipment query's error"));
        // Its caller hears why, so no empty count passes for no sign-on.
        QVERIFY2(countsError.contains(QStringLiteral("not open")), qPrintable(countsError));
    }

    void signonCountsLeaveLastError_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QString>("earlierError");
        QTest::newRow("counts read, an error before") << false << "earlier error";
        QTest::newRow("counts read, no error before") << false << "";
        QTest::newRow("statement fails, an error before") << true << "earlier error";
        QTest::newRow("statement fails, no error before") << true << "";
    }

    // Sign-on counts report through their own error argument and must leave lastError alone,
    // whether they succeed or fail and whether it held a text or was empty. The four rows cover
    // these combinations.
    void signonCountsLeaveLastError()
    {
        QFETCH(bool, failing);
        QFETCH(QString, earlierError);
        QString error;
        if (failing)
            QVERIFY2(m_db->execute(QStringLiteral("RENAME TABLE StaffType TO StaffTypeAway"), &error), qPrintable(error));
        m_console->lastError = earlierError;
        QString countsError;
        const QMap<int, StaffSignonCounts> counts = m_console->getStaffSignonCounts(
            {3, 7}, QDateTime(QDate(2021, 3, 1), QTime(0, 0)), QDateTime(QDate(2021, 3, 31), QTime(23, 59)),
            &countsError);
        // The table goes back before the comparisons below. A failed QCOMPARE returns from the
        // test at once and would leave StaffType missing for all the tests that follow.
        if (failing)
            QVERIFY2(m_db->execute(QStringLiteral("RENAME TABLE StaffTypeAway TO StaffType"), &error), qPrintable(error));
        // Venues 3 and 7 both have sign-ons in March 2021, so success gives two entries. A failed
        // statement gives none, not a part of them.
        QCOMPARE(counts.size(), failing ? 0 : 2);
        QCOMPARE(m_console->lastError, earlierError);
        QCOMPARE(countsError.contains(QStringLiteral("StaffType")), failing);
    }

    void serialNumberVenues_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QList<int>>("venues");
        // S5 is at venue 3 in StadiumEquipment and at venue 5 in the archive only. Venue 5 is
        // found although it has no console tables, because both of these tables are shared.
        QTest::newRow("now at 3, earlier at 5") << "S5" << QList<int>{3, 5};
        QTest::newRow("never deployed") << "NOPE" << QList<int>();
    }

    void serialNumberVenues()
    {
        QFETCH(QString, serial);
        QFETCH(QList<int>, venues);
        QList<int> found = m_console->findEquipmentBySerialNumber(serial).values();
        // Sorted so that the comparison does not depend on the order in which the venues are
        // handed out.
        std::sort(found.begin(), found.end());
        QCOMPARE(found, venues);
    }

    // Only venues whose every named table exists take part, each table as the server spells it.
    void venueUnion()
    {
        const ConsoleTableResolver resolver(*m_console);
        const RecordedConsoles consoles(*m_console);
        const QString type = m_console->connectionType;
        // Each accepted venue adds one copy of the template with <stadiumId> replaced, joined by
        // UNION. The statement is only compared as text here and never run, so its column x need
        // not exist.
        VenueUnionBuilder builder(resolver, consoles, type,
                                  QStringLiteral("SELECT <stadiumId> FROM StaffSignon_<stadiumId> "
                                                 "JOIN Staff_<stadiumId> WHERE x=?"),
                                  {QStringLiteral("StaffSignon"), QStringLiteral("Staff")});
        // A refused venue must add neither SQL nor values. If the 1 and 2 given here were kept,
        // the bound values checked below would begin with them twice.
        QVERIFY(!builder.addVenue(5, {1, 2}));
        QVERIFY(builder.isEmpty());
        QVERIFY(builder.addVenue(7, {1, 2}));
        QVERIFY(builder.addVenue(12, {3, 4}));
        QCOMPARE(builder.statement(),
                 QStringLiteral("SELECT 7 FROM staffsignon_7 JOIN staff_7 WHERE x=? UNION "
                                "SELECT 12 FROM StaffSignon_12 JOIN Staff_12 WHERE x=?"));
        // Values are kept in the order in which the venues were added, 7 before 12, the same order
        // as the parts of the UNION, because placeholders are bound by position.
        QCOMPARE(builder.boundValues(), (QVariantList{1, 2, 3, 4}));
        QCOMPARE(builder.venues(), (QList<int>{7, 12}));
    }

    // A venue with a console (some tables of its own) that lacks a table the statement reads
    // is named as not read, with the table it lacks; a venue without any console table is no
    // failure.
    void venueUnionNamesTheVenuesItCouldNotRead()
    {
        // Hidden before the resolver is made, so that it cannot have seen the table earlier, and
        // kept in scope to the end because the sign-on counts below need it gone too.
        HiddenTable hidden(*m_db, QStringLiteral("StaffSignon_40"));
        QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
        const ConsoleTableResolver resolver(*m_console);
        const RecordedConsoles consoles(*m_console);
        VenueUnionBuilder builder(resolver, consoles, m_console->connectionType,
                                  QStringLiteral("SELECT <stadiumId> FROM StaffSignon_<stadiumId> "
                                                 "JOIN Staff_<stadiumId>"),
                                  {QStringLiteral("StaffSignon"), QStringLiteral("Staff")});
        // Three outcomes in one loop: venue 3 has both tables and joins the UNION, venue 5 has no
        // console and is passed over without a word, and venue 40 has a console but lacks a table
        // and is noted as unread.
        for (int venue : {3, 5, 40})
            builder.addVenue(venue);
        QCOMPARE(builder.venues(), QList<int>{3});
        QCOMPARE(builder.unreadVenues().venues(), QList<int>{40});
        VenueRecord south;
        south.name = QStringLiteral("South");
        // The map supplies venue names for the message. Venue 40 is in it and appears as "South";
        // with the empty map below the text falls back to "venue 40".
        QCOMPARE(builder.unreadVenues().reason({{40, south}}),
                 QStringLiteral("Not every venue could be read:\nSouth: StaffSignon_40 is not there, or this account may not read it."));
        QCOMPARE(builder.unreadVenues().reason({}),
                 QStringLiteral("Not every venue could be read:\nvenue 40: StaffSignon_40 is not there, or this account may not read it."));

        // The sign-on counts of such a venue are not read, nor those of the others with them.
        QString countsError;
        // Venue 3 alone would give counts for this range. They are withheld because a partial
        // result could be taken for the whole.
        const QMap<int, StaffSignonCounts> counts = m_console->getStaffSignonCounts(
            {3, 40}, QDateTime(QDate(2021, 3, 1), QTime(0, 0)), QDateTime(QDate(2021, 3, 31), QTime(23, 59)),
            &countsError);
        QVERIFY(counts.isEmpty());
        QVERIFY2(countsError.contains(QStringLiteral("venue 40: StaffSignon_40 is not there, or this account may not read it.")), qPrintable(countsError));
        // Named as the head office names it, where the caller gives the names.
        countsError.clear();
        QVERIFY(m_console->getStaffSignonCounts({3, 40}, QDateTime(QDate(2021, 3, 1), QTime(0, 0)),
                                                QDateTime(QDate(2021, 3, 31), QTime(23, 59)), &countsError, {{40, south}})
                    .isEmpty());
        QVERIFY2(countsError.contains(QStringLiteral("South: StaffSignon_40 is not there, or this account may not read it.")), qPrintable(countsError));
    }

    // A venue whose console is recorded (its row in VenueData) and whose tables this account
    // is not shown is named as not read; one neither recorded nor with tables has no console.
    void recordedConsoleWithoutTablesIsNamed()
    {
        // Both tables that the statement reads are hidden, yet venue 40 keeps the others that the
        // setup created for it. The first block below depends on that difference.
        HiddenTable signons(*m_db, QStringLiteral("StaffSignon_40"));
        HiddenTable staff(*m_db, QStringLiteral("Staff_40"));
        QVERIFY2(signons.isHidden() && staff.isHidden(), qPrintable(signons.error() + staff.error()));
        const ConsoleTableResolver resolver(*m_console);
        const QString statement = QStringLiteral("SELECT <stadiumId> FROM StaffSignon_<stadiumId> JOIN Staff_<stadiumId>");
        const QStringList bases{QStringLiteral("StaffSignon"), QStringLiteral("Staff")};
        {
            // Venue 40 still has other tables of its own: it has a console by those too.
            const RecordedConsoles none(QSet<qint64>{});
            // The empty set stands for records that were read and hold no venue, so the remaining
            // tables are the only sign that venue 40 has a console.
            VenueUnionBuilder builder(resolver, none, m_console->connectionType, statement, bases);
            QVERIFY(!builder.addVenue(40));
            QCOMPARE(builder.unreadVenues().venues(), QList<int>{40});
        }
        {
            // Venue 5 has no table of its own: only its record gives it a console.
            const RecordedConsoles none(QSet<qint64>{});
            VenueUnionBuilder builder(resolver, none, m_console->connectionType, statement, bases);
            QVERIFY(!builder.addVenue(5));
            QVERIFY(builder.unreadVenues().isEmpty());
            // The same venue and the same resolver as just above, with only the record added. That
            // alone turns venue 5 from "no console" into "could not be read", and both missing
            // tables are listed in the order of the bases.
            const RecordedConsoles recorded(QSet<qint64>{5});
            VenueUnionBuilder recordedBuilder(resolver, recorded, m_console->connectionType, statement, bases);
            QVERIFY(!recordedBuilder.addVenue(5));
            QCOMPARE(recordedBuilder.unreadVenues().reason({}),
                     QStringLiteral("Not every venue could be read:\nvenue 5: StaffSignon_5 is not there, or this "
                                    "account may not read it. Staff_5 is not there, or this account may not read it."));
        }
    }

    // Without the consoles' records no venue takes part: the read cannot tell whom it would
    // leave out.
    void consoleRecordsNotReadReadNothing()
    {
        // This hides the VenueData table on the server, which has nothing to do with the constant
        // of the same name that holds the venue inserts.
        HiddenTable records(*m_db, QStringLiteral("VenueData"));
        QVERIFY2(records.isHidden(), qPrintable(records.error()));
        const ConsoleTableResolver resolver(*m_console);
        const RecordedConsoles consoles(*m_console);
        QVERIFY(!consoles.isRead());
        VenueUnionBuilder builder(resolver, consoles, m_console->connectionType,
                                  QStringLiteral("SELECT <stadiumId> FROM StaffSignon_<stadiumId>"),
                                  {QStringLiteral("StaffSignon")});
        // Venue 3 has every table it needs and is still refused: with the records unread, nobody
        // could say which other venues the result lacks.
        QVERIFY(!builder.addVenue(3));
        QVERIFY(builder.isEmpty());
        const QString reason = builder.unreadVenues().reason({});
        QVERIFY2(reason.startsWith(QStringLiteral("The venues' console records could not be read: ")), qPrintable(reason));
        QVERIFY2(reason.contains(QStringLiteral("VenueData' doesn't exist")), qPrintable(reason));
        // The reason carries the server's own error text, and the account name must not reach the
        // reader with it.
        QVERIFY2(!reason.contains(m_db->syncUser()), qPrintable(reason));
    }

    void venueUnionNamesTheVenueTheServerRefuses_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("nativeError"); // of the whole statement's failure
        QTest::addColumn<QList<int>>("named");
        // Venue 7's sign-on table lacks the column (renamed for the test): the server refuses
        // the whole statement, and venue 7's part alone.
        QTest::newRow("one venue's table lacks a column")
            << "SELECT <stadiumId>, dateTimeSystem FROM StaffSignon_<stadiumId>" << "" << QList<int>{7};
        // A table they all read is missing: no venue's failure.
        QTest::newRow("a shared table missing")
            << "SELECT <stadiumId> FROM StaffSignon_<stadiumId> JOIN NoSuchTable" << "" << QList<int>{};
        // A connection lost is no venue's failure, and no part is tried again.
        QTest::newRow("the connection lost")
            << "SELECT <stadiumId>, dateTimeSystem FROM StaffSignon_<stadiumId>" << "2013" << QList<int>{};
        // Venue 7's column is missing in this row and in the one above as well, so trying the
        // parts alone would name venue 7. An empty list shows that these error codes stop the
        // search before it begins.
        QTest::newRow("a lock wait ended")
            << "SELECT <stadiumId>, dateTimeSystem FROM StaffSignon_<stadiumId>" << "1205" << QList<int>{};
    }

    void venueUnionNamesTheVenueTheServerRefuses()
    {
        QFETCH(QString, statement);
        QFETCH(QString, nativeError);
        QFETCH(QList<int>, named);
        QVERIFY(m_db->execute(QStringLiteral("ALTER TABLE staffsignon_7 CHANGE dateTimeSystem dateTimeGone DATETIME")));
        // Runs on every way out of the test, failed checks included, so the column is back for the
        // sign-on tests that follow. The guard is made only after the change has succeeded.
        const auto putBack = qScopeGuard([this] {
            QVERIFY(m_db->execute(QStringLiteral("ALTER TABLE staffsignon_7 CHANGE dateTimeGone dateTimeSystem DATETIME")));
        });
        const ConsoleTableResolver resolver(*m_console);
        const RecordedConsoles consoles(*m_console);
        VenueUnionBuilder builder(resolver, consoles, m_console->connectionType, statement, {QStringLiteral("StaffSignon")});
        // All three venues are accepted, including 7: addVenue looks at whether the tables exist
        // and not at their columns, so the missing column shows only when the server gets the
        // statement.
        for (int venue : {3, 7, 12})
            QVERIFY(builder.addVenue(venue));
        QSqlQuery query(m_console->db);
        QVERIFY(!query.exec(builder.statement()));
        // The statement really fails in every row. Where a native error is given, a made-up error
        // with that code takes the place of the real one, so a lost connection or an ended lock
        // wait can be tested without causing either.
        const QSqlError error = nativeError.isEmpty()
                                    ? query.lastError()
                                    : QSqlError(QString(), QStringLiteral("gone"), QSqlError::StatementError, nativeError);
        // Each venue's part is tried by itself to find the one at fault. With the column gone only
        // 7 fails alone, so it is named and the result is true. With NoSuchTable all three fail
        // alone, which points to no single venue, so the result is false.
        QCOMPARE(builder.noteVenuesFailingAlone(*m_console, error), !named.isEmpty());
        QCOMPARE(builder.unreadVenues().venues(), named);
        if (!named.isEmpty()) {
            VenueRecord shore;
            shore.name = QStringLiteral("Shore");
            const QString reason = builder.unreadVenues().reason({{7, shore}});
            QVERIFY2(reason.startsWith(QStringLiteral("Not every venue could be read:\nShore: Unknown column 'dateTimeSystem'")),
                     qPrintable(reason));
        }
    }

    void signonCountsOfAVenueThatMayNotBeRead_data()
    {
        QTest::addColumn<QStringList>("tables");
        // The rights the account keeps on the withheld tables. MySQL lists a table to an account
        // that holds some right on it, so with "INSERT" left the table is seen and the SELECT is
        // refused, while with nothing left it looks as if it were not there.
        QTest::addColumn<QString>("rightsLeft");
        QTest::addColumn<QString>("reason");
        // The server lists none of venue 7's tables ("*"): its record says it has a console.
        QTest::newRow("no rights on venue 7's tables") << QStringList{"*"} << ""
                                                       << "Shore: StaffSignon_7 is not there, or this account may not read it.";
        QTest::newRow("no right to read venue 7's sign-ons")
            << QStringList{"staffsignon_7"} << "INSERT" << "Shore: SELECT command denied";
    }

    // The rights of the console account on one venue's tables taken, its tables and its record
    // still there: no counts, and the failure names the venue.
    void signonCountsOfAVenueThatMayNotBeRead()
    {
        QFETCH(QStringList, tables);
        QFETCH(QString, rightsLeft);
        QFETCH(QString, reason);
        // No other test here adds venue records, so the guard below can empty the whole table
        // afterwards. Without venue 7's record its hidden tables would look like a venue with no
        // console, and no failure would be reported.
        QVERIFY(m_db->execute(QStringLiteral("INSERT INTO VenueData (venueDbId, name) VALUES (3, 'North'), (7, 'Shore')")));
        // Set up before the account settings change, so that any failed check below still brings
        // back the usual console account along with the empty record table.
        const auto putBack = qScopeGuard([this] {
            QVERIFY(m_db->execute(QStringLiteral("DELETE FROM VenueData")));
            m_db->configureConsoleDeployment();
        });
        QString user;
        QString password;
        QString error;
        const QStringList withheld = tables == QStringList{"*"} ? m_db->venueTables(7) : tables;
        // Applies to the "*" case only: if the list of venue 7's tables came back empty or nearly
        // so, hardly any rights would be taken and the case would not test what it says.
        QVERIFY(withheld.size() > 3 || tables != QStringList{"*"});
        QVERIFY2(m_db->addAccountWithRightsTaken(withheld, rightsLeft, &user, &password, &error), qPrintable(error));
        // The new account must be in the configuration before the connection below is made.
        // m_console is already open and keeps its own account.
        DeploymentConfig::instance().setValue(QLatin1String(TARNConsoleDB_Public::SyncUserKey), user);
        DeploymentConfig::instance().setValue(QLatin1String(TARNConsoleDB_Public::SyncPasswordKey), password);
        TARNConsoleDB_Public taken{QLatin1String(TARNConsoleDB_Public::MySQLServer)};
        // Logging in has to work. Otherwise the counts would fail for a closed connection and not
        // for the rights taken away.
        QVERIFY2(taken.db.isOpen(), qPrintable(taken.lastError));
        VenueRecord north;
        north.name = QStringLiteral("North");
        VenueRecord shore;
        shore.name = QStringLiteral("Shore");
        QString countsError;
        const QMap<int, StaffSignonCounts> counts = taken.getStaffSignonCounts(
            {3, 7}, QDateTime(QDate(2021, 3, 1), QTime(0, 0)), QDateTime(QDate(2021, 3, 31), QTime(23, 59)),
            &countsError, {{3, north}, {7, shore}});
        QVERIFY(counts.isEmpty());
        QVERIFY2(countsError.contains(reason), qPrintable(countsError));
        // Venue 3 can be read with this account, so it must not be blamed, even though its counts
        // are withheld too.
        QVERIFY2(!countsError.contains(QStringLiteral("North")), qPrintable(countsError));
        // MySQL's "command denied" message names the user, so the text has to lose that name on
        // its way to the caller.
        QVERIFY2(!countsError.contains(user), qPrintable(countsError));
    }

    // The four numbers are setup, reception, floor staff and duty manager. They count sign-ons,
    // not people: venue 7 has two floor staff, one of whom signed on twice, which gives 3. At
    // venue 3 the sign-on of 2021-04-01 is outside the range, leaving two setup staff and one duty
    // manager, "3:2,0,0,1".
    void signonCounts_data()
    {
        QTest::addColumn<QList<int>>("venues");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("only 7 has tables (stored in lower case), floor staff only")
            << QList<int>{5, 7} << QStringList{"7:0,0,3,0"};
        QTest::newRow("3 and 7") << QList<int>{3, 7} << QStringList{"3:2,0,0,1", "7:0,0,3,0"};
        QTest::newRow("no venue with tables") << QList<int>{5, 6} << QStringList();
        // Venue 12 has its tables but no sign-ons, so it gets no entry in the map, not an entry
        // full of zeros.
        QTest::newRow("no sign-ons in the range") << QList<int>{12} << QStringList();
    }

    void signonCounts()
    {
        QFETCH(QList<int>, venues);
        QFETCH(QStringList, expected);
        const QString errorBefore = m_console->lastError;
        const QMap<int, StaffSignonCounts> counts = m_console->getStaffSignonCounts(
            venues, QDateTime(QDate(2021, 3, 1), QTime(0, 0)), QDateTime(QDate(2021, 3, 31), QTime(23, 59)));
        QCOMPARE(m_console->lastError, errorBefore);
        QStringList texts;
        // QMap iterates in key order, so venue 3 comes before venue 7 and the texts can be
        // compared as a list.
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            texts.append(QStringLiteral("%1:%2,%3,%4,%5")
                             .arg(it.key())
                             .arg(it->setupStaff)
                             .arg(it->receptionStaff)
                             .arg(it->floorStaff)
                             .arg(it->dutyManager));
        QCOMPARE(texts, expected);
    }

    // The caller has to tell "no log yet" from "no usable answer", since both give an invalid
    // QDateTime. The flag does that: an empty result list or a null time is a good answer, while a
    // reply that cannot be understood is not.
    void lastEquipmentLogTime_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("OK with a row")
            << QByteArray(R"({"status":"OK","results":[{"lastSubmitDateTime":"2021-03-04 05:06:07"}]})")
            << true << QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7));
        QTest::newRow("OK, no rows") << QByteArray(R"({"status":"OK","results":[]})") << true << QDateTime();
        QTest::newRow("no log submitted yet")
            << QByteArray(R"({"status":"OK","results":[{"lastSubmitDateTime":null}]})") << true << QDateTime();
        // A time of another form, or rows left out, are not read as "never submitted".
        QTest::newRow("a time of another form")
            << QByteArray(R"({"status":"OK","results":[{"lastSubmitDateTime":"04/03/2021 05:06"}]})") << false
            << QDateTime();
        // The number is the same moment as in the first row, 2021-03-04 05:06:07 UTC, in seconds
        // since 1970. It is still refused, because only the text form is accepted.
        QTest::newRow("a time as a number")
            << QByteArray(R"({"status":"OK","results":[{"lastSubmitDateTime":1614834367}]})") << false << QDateTime();
        QTest::newRow("OK without its rows") << QByteArray(R"({"status":"OK"})") << false << QDateTime();
        QTest::newRow("another status") << QByteArray(R"({"status":"ERROR","results":[]})") << false
                                        << QDateTime();
        QTest::newRow("not JSON") << QByteArray("<html>") << false << QDateTime();
    }

    void lastEquipmentLogTime()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(QDateTime, expected);
        FakeHttpServer server;
        DeploymentConfig::instance().setValue(QStringLiteral("legacy/scriptsHost"), server.hostAndPort());
        DeploymentConfig::instance().setValue(QStringLiteral("legacy/scriptsKey"),
                                              QStringLiteral("0123456789abcdef0123456789abcdef"));
        server.setDefaultReply(FakeReply::json(reply));
        // Starts as the opposite of what is expected, so the check fails if the call never writes
        // the flag.
        bool answered = !ok;
        const QDateTime result = TARNConsoleDB_Public::getLastEquipmentLogSubmitDateTime(
            QLatin1String(TARNConsoleDB_Public::MySQLServer), 7, &answered);
        QCOMPARE(answered, ok);
        QCOMPARE(result, expected);

        const FakeRequest request = server.lastRequest();
        QCOMPARE(request.path, QStringLiteral("/runDatabaseQuery.php"));
        // The request is a form whose "data" field holds JSON. The field has to be fully
        // percent-decoded before it can be parsed.
        const QJsonObject data = QJsonDocument::fromJson(
            request.form().queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded).toUtf8()).object();
        // simplified() turns each run of white space into one space, so the query may be laid out
        // over several lines without breaking this check. The venue appears twice, in the table
        // name and as the bound value 7.
        QCOMPARE(data.value(QStringLiteral("queryString")).toString().simplified(),
                 QStringLiteral("SELECT MAX(submittedDateTimeUTC) AS lastSubmitDateTime FROM "
                                "StadiumEquipmentLog_7 WHERE stadiumId=?"));
        QCOMPARE(data.value(QStringLiteral("queryParams")).toArray(), QJsonArray{7});
        QCOMPARE(data.value(QStringLiteral("database")).toString(), QStringLiteral("tarnconsole"));
    }

    void lastEquipmentLogTimeWithoutNetwork()
    {
        // Nothing listens on this port, so the connection is refused; port 0 means that none could
        // be found.
        const quint16 port = closedLoopbackPort();
        QVERIFY2(port != 0, "no free loopback port");
        DeploymentConfig::instance().setValue(QStringLiteral("legacy/scriptsHost"),
                                              QStringLiteral("127.0.0.1:%1").arg(port));
        QElapsedTimer timer;
        timer.start();
        // Starts as true so that the call has to set it to false itself. The time limit of 10000
        // ms checks that an unreachable host does not hold up the caller for long.
        bool ok = true;
        QVERIFY(!TARNConsoleDB_Public::getLastEquipmentLogSubmitDateTime(
                     QLatin1String(TARNConsoleDB_Public::MySQLServer), 7, &ok)
                     .isValid());
        QVERIFY(!ok);
        QVERIFY(timer.elapsed() < 10000);
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header, and it must come after the class.
TARN_TEST_MAIN(ConsoleEquipmentQueriesTest)
#include "tst_ConsoleEquipmentQueries.moc"
