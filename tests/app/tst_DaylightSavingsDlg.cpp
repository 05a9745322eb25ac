/*
 * Runs the daylight-saving dialog against a test database holding nine seeded venues and compares
 * the stored offsets with those expected. Each test row starts from the same state: init() empties
 * the tables, seeds them and opens m_database, and cleanup() drops the failing trigger and closes
 * the database. Most tests then build a dialog from a database and a set of visible venues, click
 * one of its buttons, and read the outcome with offsets(), which uses the fixture's own connection
 * and not the dialog's. Seed order matters, since a venue's id is its place in seedVenues.
 */
#include "ClosedPort.h"
#include "CutOffControls.h"
#include "Database.h"
#include "DatabaseTestFixture.h"
#include "DeploymentConfig.h"
#include "DaylightSavingsDlg.h"
#include "ModalAnswerer.h"
#include "MysqlDropProxy.h"
#include "QtAppTestMain.h"
#include "TestBudgets.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "VisibleVenues.h"
#include "UserDuringWork.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QtCrypto>
#include <QtTest>

#include <memory>

// The daylight-saving dialog against the test database: which venues move for the ticked
// areas, and that a failure leaves every venue where it was.
class TestDaylightSavingsDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Although declared before init(), this test still gets a seeded database and an open
    // m_database, because Qt Test runs init() before each test function and each data row.
    void formReadsWhole();
    void init();
    void cleanup();

    void shiftsTheTickedAreas_data();
    void shiftsTheTickedAreas();
    void cancelChangesNothing();
    void venueWithoutOffsetIsNamed_data();
    void venueWithoutOffsetIsNamed();
    void failedStepMovesNoVenue_data();
    void failedStepMovesNoVenue();
    void pressingAgainAfterAFailureMovesOnlyOnce();
    void onlyVisibleVenuesMove_data();
    void onlyVisibleVenuesMove();
    void offersOnlyAreasOfVisibleVenues_data();
    void offersOnlyAreasOfVisibleVenues();
    void changeMadeAlreadyIsToldAndMovesNothing_data();
    void changeMadeAlreadyIsToldAndMovesNothing();
    void doubleClickShiftsOnce_data();
    void doubleClickShiftsOnce();
    void unreachableDatabase_data();
    void unreachableDatabase();

private:
    // Ticks exactly the named boxes (all others unticked).
    static void tickOnly(DaylightSavingsDlg &dialog, const QStringList &boxNames);
    // Gives the stored offset of each venue by name. A failed query gives an empty map, which then
    // differs from any expected one; a NULL offset reads as 0.
    QMap<QString, double> offsets();
    // Clicks the button, answers the box that follows with OK and gives its title (and text).
    static QStringList press(DaylightSavingsDlg &dialog, const QString &button,
                             QStringList *texts = nullptr);
    // Makes updates of that country's venues fail in the server until the trigger is dropped. The
    // trigger belongs to the table, so it hits the dialog's connection too.
    void failUpdatesOfCountry(const QString &country);
    // The seeded venues named, as the administrator's visible venues.
    static VisibleVenues visibleOf(const QStringList &names);
    static VisibleVenues everyVenue();

    TestDatabase m_db;
    // Opened anew for each row by init() and closed by cleanup(). Dialogs get the bare pointer, so
    // they must be gone before cleanup() runs; as locals of the tests they are.
    std::unique_ptr<Database> m_database;
};

namespace {
// Venue name, country, region, starting offset.
struct SeedVenue
{
    const char *name;
    const char *country;
    const char *region;
    double offset;
};
// The order fixes the ids: init() and visibleOf() both count from 1 through this array, so
// Canberra is 1 and Auckland 9. The half-hour offsets of Adelaide and Darwin show that a shift
// adds to the stored value and does not round it.
const SeedVenue seedVenues[] = {
    {"Canberra", "Australia", "ACT", 10},
    {"Penrith", "Australia", "New South Wales", 10},
    {"Brisbane", "Australia", "Queensland", 10},
    {"Adelaide", "Australia", "South Australia", 9.5},
    {"Hobart", "Australia", "Tasmania", 10},
    {"Geelong", "Australia", "Victoria", 10},
    {"Perth", "Australia", "Western Australia", 8},
    {"Darwin", "Australia", "Northern Territory", 9.5},
    {"Auckland", "New Zealand", "Auckland", 12},
};

// The expected maps start from here and get their shifts added. The keys come out sorted by name,
// not in seed order, so they must not be used to work out ids.
QMap<QString, double> startingOffsets()
{
    QMap<QString, double> offsets;
    for (const SeedVenue &venue : seedVenues)
        offsets.insert(QLatin1String(venue.name), venue.offset);
    return offsets;
}
} // namespace

void TestDaylightSavingsDlg::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_db);
}

void TestDaylightSavingsDlg::init()
{
    TestEnvironment::clearSettings();
    m_db.configureDeployment();
    QVERIFY(m_db.truncateAll());
    // A trigger outlives the connection that made it. One left by a run that ended before its
    // cleanup() would make this run's shifts fail.
    m_db.execute(QStringLiteral("DROP TRIGGER IF EXISTS tst_failing_shift"));
    int id = 1;
    for (const SeedVenue &venue : seedVenues) {
        QString error;
        // The first arg() fills both places of %1, the next fills %2 to %4 together and the last
        // fills %5. The fourth seed becomes (4, 'Adelaide', 'u4', 'Australia', 'South Australia',
        // 9.5).
        QVERIFY2(m_db.execute(QStringLiteral("INSERT INTO Venue (venueDbId, name, userId, country, "
                                             "region, gmtOffsetHours) VALUES (%1, '%2', 'u%1', "
                                             "'%3', '%4', %5)")
                                  .arg(id)
                                  .arg(QLatin1String(venue.name), QLatin1String(venue.country),
                                       QLatin1String(venue.region))
                                  .arg(venue.offset),
                              &error),
                 qPrintable(error));
        ++id;
    }
    QString error;
    // Comes after configureDeployment(), since the connection is built from the deployment's
    // settings.
    m_database = Database::fromDeployment(nullptr, &error);
    QVERIFY2(m_database, qPrintable(error));
    // A returned object does not prove a connection: unreachableDatabase() gets one for a closed
    // port as well. The error text has to be looked at too.
    QVERIFY2(m_database->lastError.isEmpty(), qPrintable(m_database->lastError));
}

void TestDaylightSavingsDlg::cleanup()
{
    m_db.execute(QStringLiteral("DROP TRIGGER IF EXISTS tst_failing_shift"));
    m_database.reset();
}

VisibleVenues TestDaylightSavingsDlg::visibleOf(const QStringList &names)
{
    // Builds the records in memory without reading the database, so a test can hide a venue from
    // the dialog while its row stays in the table.
    QMap<int, VenueRecord> venues;
    int id = 1;
    for (const SeedVenue &seed : seedVenues) {
        if (names.contains(QLatin1String(seed.name))) {
            VenueRecord venue;
            venue.venueDbId = id;
            venue.name = QLatin1String(seed.name);
            venue.country = QLatin1String(seed.country);
            venue.region = QLatin1String(seed.region);
            venues.insert(id, venue);
        }
        // Counts the seeds that were not asked for too, so each id matches the row init()
        // inserted: asking for Auckland alone gives id 9, not 1. A name that is not seeded is
        // passed over silently.
        ++id;
    }
    return VisibleVenues(venues);
}

VisibleVenues TestDaylightSavingsDlg::everyVenue()
{
    return visibleOf(startingOffsets().keys());
}

void TestDaylightSavingsDlg::tickOnly(DaylightSavingsDlg &dialog, const QStringList &boxNames)
{
    // Works by object name and also sets boxes that are disabled. A misspelt name ticks nothing
    // and raises no error here.
    for (QCheckBox *box : dialog.findChildren<QCheckBox *>())
        box->setChecked(boxNames.contains(box->objectName()));
}

QMap<QString, double> TestDaylightSavingsDlg::offsets()
{
    QMap<QString, double> result;
    QSqlQuery query(m_db.connection(QStringLiteral("offset-check")));
    if (!query.exec(QStringLiteral("SELECT name, gmtOffsetHours FROM Venue")))
        return result;
    while (query.next())
        result.insert(query.value(0).toString(), query.value(1).toDouble());
    return result;
}

void TestDaylightSavingsDlg::failUpdatesOfCountry(const QString &country)
{
    // One statement with inner semicolons, so it goes to the server whole.
    QSqlQuery query(m_db.connection(QStringLiteral("trigger-maker")));
    // The trigger raises its error before a matching row is changed, which fails the whole UPDATE
    // statement. A failed check here marks the test as failed but returns only from this helper,
    // so the caller still runs on.
    QVERIFY2(query.exec(QStringLiteral("CREATE TRIGGER tst_failing_shift BEFORE UPDATE ON Venue "
                                       "FOR EACH ROW BEGIN IF NEW.country = '%1' THEN SIGNAL "
                                       "SQLSTATE '45000' SET MESSAGE_TEXT = 'injected failure'; "
                                       "END IF; END")
                            .arg(country)),
             qPrintable(query.lastError().text()));
}

void TestDaylightSavingsDlg::shiftsTheTickedAreas_data()
{
    // When true, the dialog keeps the ticks it opens with and the "ticked" column is not used.
    QTest::addColumn<bool>("keepDefaults");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("movedVenues");

    // Brisbane, Perth and Darwin stay where they are: the Queensland and Western Australia boxes
    // are not ticked at the start, and the Northern Territory has no box.
    QTest::newRow("defaults, +1") << true << QStringList() << "pushButtonPlus1Hour"
                                  << QStringList{"Canberra", "Penrith", "Adelaide", "Hobart",
                                                 "Geelong", "Auckland"};
    QTest::newRow("only New Zealand, -1") << false << QStringList{"checkBoxNZ"}
                                          << "pushButtonMinus1Hour" << QStringList{"Auckland"};
    QTest::newRow("only regions, +1")
        << false << QStringList{"checkBoxQld", "checkBoxWA"} << "pushButtonPlus1Hour"
        << QStringList{"Brisbane", "Perth"};
    // An empty choice is no error: the dialog still reports "Done" and closes, and no offset
    // changes.
    QTest::newRow("nothing ticked") << false << QStringList() << "pushButtonPlus1Hour"
                                    << QStringList();
}

void TestDaylightSavingsDlg::shiftsTheTickedAreas()
{
    QFETCH(bool, keepDefaults);
    QFETCH(QStringList, ticked);
    QFETCH(QString, button);
    QFETCH(QStringList, movedVenues);

    DaylightSavingsDlg dialog(m_database.get(), everyVenue());
    if (!keepDefaults)
        tickOnly(dialog, ticked);
    dialog.show();
    QStringList texts;
    QCOMPARE(press(dialog, button, &texts), QStringList{"Done"});
    QCOMPARE(texts, QStringList{"All venues in the selected areas have been updated!"});
    // Success closes the dialog as accepted; after a failed step it stays open instead, as
    // failedStepMovesNoVenue() checks.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());

    const double hours = button == QLatin1String("pushButtonPlus1Hour") ? 1 : -1;
    QMap<QString, double> expected = startingOffsets();
    for (const QString &name : movedVenues)
        expected[name] += hours;
    // Compares the whole map, so a venue that moved without being ticked fails the test as surely
    // as one that did not move. Whole and half hours are exact in a double, so plain equality
    // works: 9.5 + 1 is 10.5.
    QCOMPARE(offsets(), expected);
}

void TestDaylightSavingsDlg::venueWithoutOffsetIsNamed_data()
{
    QTest::addColumn<QStringList>("withoutOffset");
    // The names the administrator can see. A venue lacking an offset must be named in the box only
    // if it is in this list.
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("named");
    const QStringList every = startingOffsets().keys();
    QTest::newRow("a country's venue") << QStringList{"Auckland"} << every << QStringList{"Auckland"};
    QTest::newRow("a region's and a country's")
        << QStringList{"Penrith", "Auckland"} << every << QStringList{"Penrith", "Auckland"};
    // A venue out of the administrator's sight is neither moved nor told of.
    QStringList withoutPenrith = every;
    withoutPenrith.removeAll(QStringLiteral("Penrith"));
    QTest::newRow("out of sight") << QStringList{"Penrith", "Auckland"} << withoutPenrith
                                  << QStringList{"Auckland"};
}

void TestDaylightSavingsDlg::venueWithoutOffsetIsNamed()
{
    QFETCH(QStringList, withoutOffset);
    QFETCH(QStringList, visible);
    QFETCH(QStringList, named);
    for (const QString &name : withoutOffset)
        QVERIFY(m_db.execute(QStringLiteral("UPDATE Venue SET gmtOffsetHours=NULL WHERE name='%1'").arg(name)));

    // Built after the offsets were set to NULL, with the default ticks, which cover both Penrith
    // and Auckland.
    DaylightSavingsDlg dialog(m_database.get(), visibleOf(visible));
    dialog.show();
    QStringList texts;
    QCOMPARE(press(dialog, QStringLiteral("pushButtonPlus1Hour"), &texts), QStringList{"Not All Updated"});
    QCOMPARE(texts.size(), 1);
    QVERIFY2(!texts.first().contains(QStringLiteral("All venues")), qPrintable(texts.first()));
    // Checks both directions: a venue in "named" must appear in the text, and any other seeded
    // venue must not, including one that is out of sight.
    for (const QString &name : startingOffsets().keys())
        QCOMPARE(texts.first().contains(name), named.contains(name));

    // The others moved; a venue without an offset still has none.
    QMap<QString, double> expected = startingOffsets();
    const QStringList moving{"Canberra", "Penrith", "Adelaide", "Hobart", "Geelong", "Auckland"};
    for (const QString &name : moving) {
        // In the "out of sight" row Penrith's region is ticked but Penrith is not visible, so no
        // shift is expected for it.
        if (visible.contains(name))
            expected[name] += 1;
    }
    const QMap<QString, double> after = offsets();
    QStringList stillWithout;
    QSqlQuery query(m_db.connection(QStringLiteral("offset-check")));
    // Asks for NULL directly, because offsets() turns NULL into 0 and could not tell a missing
    // offset from a stored zero.
    QVERIFY(query.exec(QStringLiteral("SELECT name FROM Venue WHERE gmtOffsetHours IS NULL ORDER BY name")));
    while (query.next())
        stillWithout << query.value(0).toString();
    QStringList sortedWithout = withoutOffset;
    sortedWithout.sort();
    QCOMPARE(stillWithout, sortedWithout);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // Venues without an offset are left out here, since their expected value still holds the
        // seeded offset plus any shift. The NULL check above has covered them.
        if (!withoutOffset.contains(it.key()))
            QCOMPARE(after.value(it.key()), it.value());
    }
}

void TestDaylightSavingsDlg::cancelChangesNothing()
{
    DaylightSavingsDlg dialog(m_database.get(), everyVenue());
    dialog.show();
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonCancel"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(offsets(), startingOffsets());
}

void TestDaylightSavingsDlg::failedStepMovesNoVenue_data()
{
    // The country whose updates the trigger refuses, which decides the step that fails: Australia
    // stops the region step, New Zealand the country step after it.
    QTest::addColumn<QString>("failingCountry");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("textPart");
    // The Australian regions run first; their shift is rolled back with the failed one.
    QTest::newRow("country step") << "New Zealand" << "pushButtonPlus1Hour"
                                  << "Error doing Countries" << "injected failure";
    QTest::newRow("region step") << "Australia" << "pushButtonMinus1Hour"
                                 << "Error doing Australian Regions" << "Error running UPDATE Venue";
}

void TestDaylightSavingsDlg::failedStepMovesNoVenue()
{
    QFETCH(QString, failingCountry);
    QFETCH(QString, button);
    QFETCH(QString, title);
    QFETCH(QString, textPart);
    // The trigger must be in place before the button is pressed, as the press writes at once.
    failUpdatesOfCountry(failingCountry);
    DaylightSavingsDlg dialog(m_database.get(), everyVenue());
    dialog.show();
    QStringList texts;
    QCOMPARE(press(dialog, button, &texts), QStringList{title});
    QVERIFY2(texts.value(0).contains(textPart), qPrintable(texts.value(0)));
    // For the country step this proves the rollback: the regions had already been shifted when New
    // Zealand failed, yet Canberra must still read 10.
    QCOMPARE(offsets(), startingOffsets());
    // The dialog stays open after a failure, so the user can press again.
    QVERIFY(dialog.isVisible());
}

// Guards against a half-kept shift: had the failed press left the regions moved, the second press
// would take Canberra from 10 to 12 instead of 11.
void TestDaylightSavingsDlg::pressingAgainAfterAFailureMovesOnlyOnce()
{
    failUpdatesOfCountry(QStringLiteral("New Zealand"));
    DaylightSavingsDlg dialog(m_database.get(), everyVenue());
    dialog.show();
    QCOMPARE(press(dialog, QStringLiteral("pushButtonPlus1Hour")),
             QStringList{"Error doing Countries"});

    // With the fault gone, the same press moves every ticked venue by exactly one hour.
    m_db.execute(QStringLiteral("DROP TRIGGER IF EXISTS tst_failing_shift"));
    // Uses the same dialog object, so whatever it remembers of the failed press must not block or
    // double the new one.
    QCOMPARE(press(dialog, QStringLiteral("pushButtonPlus1Hour")), QStringList{"Done"});
    QMap<QString, double> expected = startingOffsets();
    for (const char *name : {"Canberra", "Penrith", "Adelaide", "Hobart", "Geelong", "Auckland"})
        expected[QLatin1String(name)] += 1;
    QCOMPARE(offsets(), expected);
}

void TestDaylightSavingsDlg::onlyVisibleVenuesMove_data()
{
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("movedVenues");
    // The defaults tick the regions of Canberra, Penrith, Adelaide, Hobart and Geelong, and
    // New Zealand.
    QTest::newRow("New Zealand only") << QStringList{"Auckland"} << QStringList{"Auckland"};
    QTest::newRow("two of the ticked regions")
        << QStringList{"Penrith", "Geelong", "Perth"} << QStringList{"Penrith", "Geelong"};
    // With no venue visible the press still ends in "Done", and no offset in the table changes.
    QTest::newRow("no venue") << QStringList() << QStringList();
}

void TestDaylightSavingsDlg::onlyVisibleVenuesMove()
{
    QFETCH(QStringList, visible);
    QFETCH(QStringList, movedVenues);
    // The table holds all nine venues whatever the dialog is given, so a shift that went by region
    // or country alone would move hidden venues and fail the comparison.
    DaylightSavingsDlg dialog(m_database.get(), visibleOf(visible));
    dialog.show();
    QCOMPARE(press(dialog, QStringLiteral("pushButtonPlus1Hour")), QStringList{"Done"});
    QMap<QString, double> expected = startingOffsets();
    for (const QString &name : movedVenues)
        expected[name] += 1;
    QCOMPARE(offsets(), expected);
}

void TestDaylightSavingsDlg::offersOnlyAreasOfVisibleVenues_data()
{
    QTest::addColumn<QStringList>("visible");
    // The boxes that are enabled; "ticked" lists those that are checked. In the first row
    // Queensland and Western Australia are offered but not ticked.
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QStringList>("ticked");
    const QStringList regions{"checkBoxACT", "checkBoxNSW", "checkBoxQld", "checkBoxSA",
                              "checkBoxTas", "checkBoxVic", "checkBoxWA"};
    QTest::newRow("every venue") << QStringList(startingOffsets().keys()) << regions + QStringList{"checkBoxNZ"}
                                 << QStringList{"checkBoxACT", "checkBoxNSW", "checkBoxSA", "checkBoxTas",
                                                "checkBoxVic", "checkBoxNZ"};
    // The New Zealand manager: no Australian region is offered, none is ticked.
    QTest::newRow("New Zealand only") << QStringList{"Auckland"} << QStringList{"checkBoxNZ"}
                                      << QStringList{"checkBoxNZ"};
    // A region keeps the tick it has by default.
    QTest::newRow("two regions") << QStringList{"Penrith", "Perth"} << QStringList{"checkBoxNSW", "checkBoxWA"}
                                 << QStringList{"checkBoxNSW"};
    // Darwin's region has no box of its own.
    QTest::newRow("a region without a box") << QStringList{"Darwin"} << QStringList() << QStringList();
    QTest::newRow("no venue") << QStringList() << QStringList() << QStringList();
}

void TestDaylightSavingsDlg::offersOnlyAreasOfVisibleVenues()
{
    QFETCH(QStringList, visible);
    QFETCH(QStringList, offered);
    QFETCH(QStringList, ticked);
    DaylightSavingsDlg dialog(m_database.get(), visibleOf(visible));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QStringList shownOffered;
    QStringList shownTicked;
    // Enabled and checked are gathered separately, so a box that is disabled but still ticked also
    // fails the test.
    for (QCheckBox *box : dialog.findChildren<QCheckBox *>()) {
        if (box->isEnabled())
            shownOffered << box->objectName();
        if (box->isChecked())
            shownTicked << box->objectName();
    }
    // The boxes come in the order of the dialog's child objects, which need not be the order of
    // the expected lists, so both sides are sorted before comparing.
    shownOffered.sort();
    shownTicked.sort();
    offered.sort();
    ticked.sort();
    QCOMPARE(shownOffered, offered);
    QCOMPARE(shownTicked, ticked);
}

void TestDaylightSavingsDlg::changeMadeAlreadyIsToldAndMovesNothing_data()
{
    QTest::addColumn<bool>("byAnotherAdministrator");
    // Two administrators opened the dialog, and both press "+1 Hour".
    QTest::newRow("by another administrator") << true;
    // The first press's COMMIT reached the server, its answer never came back; the user was
    // told that the change may have been saved, and presses again.
    QTest::newRow("by a press whose answer was lost") << false;
}

// Makes the same change twice by two routes, either another dialog's press or a press whose answer
// is lost, then presses in the first dialog and expects it to recognise the change. The dialog is
// opened before the change is made, so what it knew at opening is out of date by the last press.
void TestDaylightSavingsDlg::changeMadeAlreadyIsToldAndMovesNothing()
{
    QFETCH(bool, byAnotherAdministrator);
    MysqlDropProxy proxy(m_db.host(), m_db.port());
    QVERIFY(proxy.isListening());
    // Only the dialog under test goes through the proxy. The other administrator's dialog uses
    // m_database, and offsets() the fixture's connection, so a dropped connection does not touch
    // them.
    const std::unique_ptr<Database> viaProxy
        = DatabaseTestFixture::openDatabaseThrough(m_db, proxy.port());
    QVERIFY(viaProxy && viaProxy->lastError.isEmpty());
    DaylightSavingsDlg dialog(viaProxy.get(), everyVenue());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QWidget *plusOne = dialog.findChild<QPushButton *>(QStringLiteral("pushButtonPlus1Hour"));

    if (byAnotherAdministrator) {
        // Opened and pressed while the first dialog is still open, so the first one has no part in
        // this change.
        DaylightSavingsDlg other(m_database.get(), everyVenue());
        other.show();
        QCOMPARE(press(other, QStringLiteral("pushButtonPlus1Hour")), QStringList{"Done"});
    } else {
        // The drop must be set before the click. It comes after the server's answer to COMMIT, so
        // the shift is stored although the dialog never hears of it.
        proxy.dropAt(QStringLiteral("query: COMMIT"), 1, MysqlDropProxy::Drop::AfterAnswer);
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        UserDuringWork::click(plusOne);
        QVERIFY(proxy.hasDropped());
        QVERIFY2(answerer.seenTexts().value(0).contains(QStringLiteral("may have been saved")),
                 qPrintable(answerer.seenTexts().join(QLatin1Char('\n'))));
        // Not knowing the outcome, the dialog must stay open; the last press below needs it.
        QVERIFY(dialog.isVisible());
    }
    QMap<QString, double> movedOnce = startingOffsets();
    for (const char *name : {"Canberra", "Penrith", "Adelaide", "Hobart", "Geelong", "Auckland"})
        movedOnce[QLatin1String(name)] += 1;
    // Shows that the first change really was stored once, whichever route made it. Without this,
    // the last comparison could not tell an ignored press from a first one.
    QCOMPARE(offsets(), movedOnce);

    // A new answerer, so the titles checked next belong to this press alone and not to the box
    // about the lost answer.
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(plusOne);
    QCOMPARE(answerer.seenTitles(), QStringList{"Already Done"});
    QVERIFY2(answerer.seenTexts().value(0).contains(QStringLiteral("already made")),
             qPrintable(answerer.seenTexts().value(0)));
    QCOMPARE(offsets(), movedOnce);
    // The change asked for is in place: the dialog has done its work.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

void TestDaylightSavingsDlg::doubleClickShiftsOnce_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<double>("hours");
    QTest::newRow("+1 Hour") << "pushButtonPlus1Hour" << 1.0;
    QTest::newRow("-1 Hour") << "pushButtonMinus1Hour" << -1.0;
}

void TestDaylightSavingsDlg::doubleClickShiftsOnce()
{
    QFETCH(QString, button);
    QFETCH(double, hours);

    // A click writes the shift at once: a double click, 150 ms between the taps as the window
    // system reports them, moves the ticked venues by one hour, never two.
    DaylightSavingsDlg dialog(m_database.get(), everyVenue());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    // One box is expected, but a second answer is ready: if the second tap made another shift, its
    // box would be answered too and show up as an extra title in the comparison below.
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork user;
    user.tapAt(0, dialog.findChild<QPushButton *>(button));
    user.tapAt(150, dialog.findChild<QPushButton *>(button));
    user.play();
    QVERIFY2(user.finishPlaying(), "the taps were not taken");
    // Waits for the dialog to close before the titles and offsets are read, as the taps being
    // taken does not mean that the work they started has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), TestBudgets::ComingMs);
    QCOMPARE(answerer.seenTitles(), QStringList{"Done"});
    QMap<QString, double> expected = startingOffsets();
    for (const char *name : {"Canberra", "Penrith", "Adelaide", "Hobart", "Geelong", "Auckland"})
        expected[QLatin1String(name)] += hours;
    // A shift made twice would leave Auckland at 14 or 10 instead of 13 or 11.
    QCOMPARE(offsets(), expected);
}

void TestDaylightSavingsDlg::unreachableDatabase_data()
{
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("accepted");
    // Nothing ticked runs nothing, so a lost connection does not matter.
    QTest::newRow("nothing ticked") << QStringList() << "Done" << true;
    // With only New Zealand ticked the country step is the only one that can fail.
    QTest::newRow("only New Zealand") << QStringList{"checkBoxNZ"} << "Error doing Countries"
                                      << false;
    // The regions run first, so their step meets the lost connection and gives the title; the
    // country step is not the one reported.
    QTest::newRow("a region and New Zealand")
        << QStringList{"checkBoxVic", "checkBoxNZ"} << "Error doing Australian Regions" << false;
}

void TestDaylightSavingsDlg::unreachableDatabase()
{
    QFETCH(QStringList, ticked);
    QFETCH(QString, title);
    QFETCH(bool, accepted);

    // A port that nothing listens on any more: every connection attempt is refused.
    const quint16 closedPort = closedLoopbackPort();
    QVERIFY2(closedPort != 0, "no free loopback port");
    // Must come before fromDeployment(), which takes the port from these settings. m_database was
    // opened earlier and is not the one the dialog gets here.
    DeploymentConfig::instance().setValue(QStringLiteral("database/port"),
                                          QString::number(closedPort));
    QString error;
    const std::unique_ptr<Database> unreachable = Database::fromDeployment(nullptr, &error);
    // An object is expected even though nothing answers at that port: the failure has to reach the
    // user through the dialog's box.
    QVERIFY2(unreachable, qPrintable(error));

    DaylightSavingsDlg dialog(unreachable.get(), everyVenue());
    tickOnly(dialog, ticked);
    dialog.show();
    QStringList texts;
    QCOMPARE(press(dialog, QStringLiteral("pushButtonPlus1Hour"), &texts), QStringList{title});
    // Both directions in one check: the dialog closes when there was nothing to run and stays open
    // when a step failed.
    QCOMPARE(dialog.isVisible(), !accepted);
    if (!accepted)
        QVERIFY2(texts.value(0).contains(QLatin1String("Can't open database.")),
                 qPrintable(texts.value(0)));
    QCOMPARE(offsets(), startingOffsets());
}

// Returns the titles of the boxes seen during the click, so callers compare with a one-item list;
// if no box appeared the list is empty and the comparison fails.
QStringList TestDaylightSavingsDlg::press(DaylightSavingsDlg &dialog, const QString &button,
                                          QStringList *texts)
{
    // Set up before the click because a modal box holds up click() until it is answered; an
    // answerer made afterwards would come too late.
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    dialog.findChild<QPushButton *>(button)->click();
    // What each box says: its summary and, below it, its details.
    if (texts) {
        // Clears what an earlier press left, so the caller's list holds only this press's boxes.
        texts->clear();
        // The details are read with value(), which gives an empty text if there are none at that
        // place. With details the entry is summary, line break, details, so a caller can search
        // both at once.
        for (int i = 0; i < answerer.seenTexts().size(); ++i)
            *texts << (answerer.seenDetails().value(i).isEmpty()
                           ? answerer.seenTexts().at(i)
                           : answerer.seenTexts().at(i) + QLatin1Char('\n') + answerer.seenDetails().at(i));
    }
    return answerer.seenTitles();
}

void TestDaylightSavingsDlg::formReadsWhole()
{
    DaylightSavingsDlg dialog(m_database.get(), everyVenue());
    dialog.show();
    // The window has to be on screen first, so that its layout has its real sizes when the texts
    // are checked.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    TARN_VERIFY_READS_WHOLE(&dialog);
}

TARN_QTAPP_TEST_MAIN(TestDaylightSavingsDlg)
#include "tst_DaylightSavingsDlg.moc"
