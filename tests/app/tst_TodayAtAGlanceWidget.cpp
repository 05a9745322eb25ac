/*
 * Drives the today-at-a-glance panel against a real test database and a fake HTTP server that
 * stands in for the staff service, then compares the texts its widgets show. Before each test row,
 * init empties the tables, seeds the same two venues and six orders, sets the clock and opens the
 * Database object; cleanup undoes a table rename and drops that object. The order figures follow a
 * clock function that returns g_now, so setNow moves the panel's day. Server replies, extra rows
 * and answers to modal boxes must be in place before the panel call that meets them. Passing true
 * to setDatabase reads the order figures at once, false leaves them blank, and the staff numbers
 * and supervisors are read either way.
 */
#include "CallByName.h"
#include "CapturedMail.h"
#include "CodePlaces.h"
#include "DailySalesDlg.h"
#include "Database.h"
#include "DeploymentConfig.h"
#include "FailedCallReplies.h"
#include "FakeHttpServer.h"
#include "HiddenTable.h"
#include "SummaryMaterial.h"
#include "ModalAnswerer.h"
#include "ReadFailure.h"
#include "SalesHistoryDlg.h"
#include "TestBudgets.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TodayAtAGlanceWidget.h"
#include "UserDuringWork.h"

#include <QGroupBox>
#include <QLabel>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTextDocument>
#include <QtCrypto>
#include <QtTest>

#include <memory>

// QtTest keeps data columns as QVariant, so a whole server reply can be a column of
// staffNumbers_data only once its type is declared here.
Q_DECLARE_METATYPE(FakeReply)

// The today-at-a-glance panel against the test database and the fake API server: its
// figures and half-hour slots, failure counting, staff numbers, supervisors, the venue's
// last synchronisation, and the dialogs its three buttons open.
class TestTodayAtAGlanceWidget : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once before the tests and cleanupTestCase once after them, while
    // init and cleanup surround each data row. A row therefore never sees the database rows,
    // settings or replies of the one before it.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void figuresOfTheVenuesDay_data();
    void figuresOfTheVenuesDay();
    void voidNoteFollowsTheLatestRefresh();
    void expiryTimesFollowTheHalfHour_data();
    void expiryTimesFollowTheHalfHour();
    void withoutRefreshTheFiguresAreEmptied();
    void fifthFailureInARowIsReported();
    void failedRefreshSaysNotRead_data();
    void failedRefreshSaysNotRead();
    void sumsBeyondAFigureAreNotRead();
    void staffNumbers_data();
    void staffNumbers();
    void staffTypesThePanelDoesNotShow_data();
    void staffTypesThePanelDoesNotShow();
    void supervisorsOfTodaysChecklist();
    void lastSynchronisationInBothTimes();
    void noSynchronisationGivesEmptyTimes();
    void fontsFollowTheScreenHeight();
    void buttonsOpenTheirDialogs_data();
    void buttonsOpenTheirDialogs();
    void preBookingsNotReadAreToldOnce_data();
    void preBookingsNotReadAreToldOnce();

private:
    void setNow(const QString &localText);
    // Returns the text a user would read from the named widget, whichever of three widget kinds it
    // is.
    QString text(TodayAtAGlanceWidget &panel, const char *name);
    void execute(const QString &sql);

    TestDatabase m_testDb;
    std::unique_ptr<Database> m_db;
    FakeHttpServer m_api;
    // True while OrderProduct stands under the name OrderProductAway. It must change together with
    // each rename, because cleanup relies on it to decide whether to rename the table back.
    bool m_orderProductRenamed = false;
};

namespace {

// The same number is written out in the seed rows and in the staff path below, so a change here
// has to be made there too.
const int kVenue = 8;
// The path ends with the venue number and the day of the panel's clock as yyyyMMdd. A test that
// moves the clock to another day no longer matches a route set for this path.
const char *const kStaffPath = "/api/Staff/getStadiumStaffNumbersForDay/8/20240504";

// Venue 8 has 60-minute sessions; the panel's clock says 2024-05-04 14:29 and this computer
// runs on the database's clock (offset 0). Slot 14:00; windows end 14:30, 15:00, 15:30.
const char *const kVenueRows =
    "INSERT INTO Venue (venueDbId, name, userId, sessionDurationMinutes, gmtOffsetHours, "
    "venueLastSuccessfulSynchronisedDateTimeUTC) VALUES "
    "(8, 'Kew', 'kew', 60, 10.5, '2024-05-04 01:00:00'), (9, 'Box Hill', 'box', 60, 10, NULL)";
// Order 1 (09:00, 3 people, 1 adult), 2 (13:15, 5), 3 (13:40, 2), 4 (14:10, 4 with 1 adult);
// yesterday's order and another venue's never count.
const char *const kOrders =
    "INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, removedByCustomer, "
    "replacedByOrderDbId, disregardOrderProductFromInvoice) VALUES "
    "(1, 8, '2024-05-04 09:00:00', 0, NULL, 0), (2, 8, '2024-05-04 13:15:00', 0, NULL, 0), "
    "(3, 8, '2024-05-04 13:40:00', 0, NULL, 0), (4, 8, '2024-05-04 14:10:00', 0, NULL, 0), "
    "(5, 8, '2024-05-03 23:00:00', 0, NULL, 0), (6, 9, '2024-05-04 14:00:00', 0, NULL, 0)";
// Supervising adults are the people of a line less its wristbands: order 1 gives 3 - 2 = 1 and
// order 4 gives (3 - 2) + (1 - 1) = 1, so the day has 2 adults among 3 + 5 + 2 + 4 = 14 entrants.
// The 50s belong to yesterday and to venue 9, large enough to stand out if they were counted by
// mistake.
const char *const kOrderLines =
    "INSERT INTO OrderProduct (orderDbId, venueDbId, numberOfPeople, numberOfWristbands, price) "
    "VALUES (1, 8, 3, 2, 30), (2, 8, 5, 5, 50), (3, 8, 2, 2, 20), (4, 8, 3, 2, 30), "
    "(4, 8, 1, 1, 10), (5, 8, 50, 50, 1), (6, 9, 50, 50, 1)";
// At 12:00 this order lies within the day but before the 13:00 start of the in-venue window, so it
// changes today's total and leaves the in-venue and expiry figures alone.
const char *const kVoidOrder =
    "INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, removedByCustomer, "
    "replacedByOrderDbId, disregardOrderProductFromInvoice) VALUES "
    "(10, 8, '2024-05-04 12:00:00', 0, NULL, 0)";
// One person and one wristband are taken back together: entrants go from 14 to 13, while the
// adults stay at 2 because -1 - (-1) is 0.
const char *const kVoidLine =
    "INSERT INTO OrderProduct (orderDbId, venueDbId, numberOfPeople, numberOfWristbands, price) "
    "VALUES (10, 8, -1, -1, -10)";

// Reads the text as this computer's local time. A text of another form gives an invalid QDateTime,
// which formats as an empty string.
QDateTime localTime(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm"));
}

// The panel's present moment. The clock function reads it at each call, so a change also reaches a
// panel that already exists.
QDateTime g_now;

} // namespace

void TestTodayAtAGlanceWidget::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_testDb);
    // The clock is set on the class and not on one panel, so it holds for the panels of all tests
    // here until cleanupTestCase takes it away.
    TodayAtAGlanceWidget::setClockForTesting([] { return g_now; });
}

void TestTodayAtAGlanceWidget::cleanupTestCase()
{
    TodayAtAGlanceWidget::setClockForTesting(nullptr);
}

void TestTodayAtAGlanceWidget::init()
{
    // Settings are cleared first, so that an offset written by an earlier test is gone before the
    // zero offset is stored. With 0 the seeded UTC times and the panel's local times can be
    // compared directly.
    TestEnvironment::clearSettings();
    QSettings(QStringLiteral("Vornholm"), QStringLiteral("TARN"))
        .setValue(QStringLiteral("TimeDiff_Sec_From_UTC"), 0);
    // The deployment values must stand before Database::fromDeployment below, which takes its
    // connection from them.
    m_testDb.configureDeployment();
    DeploymentConfig &config = DeploymentConfig::instance();
    config.setValue(QStringLiteral("api/defaultHost"), m_api.hostAndPort());
    config.setValue(QStringLiteral("api/signingKey"), QStringLiteral("panel-test-key"));
    m_api.reset();
    // The reply for any path without a route of its own: a successful, empty staff list. Tests
    // about orders then get a staff read that works without setting one up.
    m_api.setDefaultReply(FakeReply::json(R"({"success": true, "resource": []})"));

    QVERIFY(m_testDb.truncateAll());
    execute(QLatin1String(kVenueRows));
    execute(QLatin1String(kOrders));
    execute(QLatin1String(kOrderLines));
    // 14:29 is the last minute of the 14:00 slot, one minute before the expiry labels move on.
    setNow(QStringLiteral("2024-05-04 14:29"));

    QString error;
    m_db = Database::fromDeployment(nullptr, &error);
    QVERIFY2(m_db, qPrintable(error));
    QVERIFY2(m_db->lastError.isEmpty(), qPrintable(m_db->lastError));
    // Chosen after the seeding, as the venue's row has to exist by then.
    QVERIFY(m_db->setVenueId(kVenue));
}

void TestTodayAtAGlanceWidget::cleanup()
{
    // Runs after a failed test too. Without the rename, the next init would find no OrderProduct
    // table to fill, and one failure would spread to the tests after it.
    if (m_orderProductRenamed)
        execute(QStringLiteral("RENAME TABLE OrderProductAway TO OrderProduct"));
    m_orderProductRenamed = false;
    m_db.reset();
}

void TestTodayAtAGlanceWidget::setNow(const QString &localText)
{
    g_now = localTime(localText);
}

// Looks for a line edit, then a label, then a group box of that object name. A missing widget
// gives a text that names it, so the comparison in the test fails with a readable reason, and a
// check for an empty text fails as well.
QString TestTodayAtAGlanceWidget::text(TodayAtAGlanceWidget &panel, const char *name)
{
    if (auto *edit = panel.findChild<QLineEdit *>(QLatin1String(name)))
        return edit->text();
    if (auto *label = panel.findChild<QLabel *>(QLatin1String(name)))
        return label->text();
    if (auto *box = panel.findChild<QGroupBox *>(QLatin1String(name)))
        return box->title();
    return QStringLiteral("(no widget %1)").arg(QLatin1String(name));
}

// Runs one statement on the test database and fails the test with the database's own message. The
// return inside QVERIFY2 leaves this helper only, so the calling test carries on to its next line.
void TestTodayAtAGlanceWidget::execute(const QString &sql)
{
    QString error;
    QVERIFY2(m_testDb.execute(sql, &error), qPrintable(error));
}

void TestTodayAtAGlanceWidget::figuresOfTheVenuesDay_data()
{
    QTest::addColumn<bool>("withVoid");
    QTest::addColumn<QString>("entrantsToday");
    QTest::addColumn<QString>("adultsToday");
    QTest::addColumn<bool>("voidNote");

    // Now: orders from 13:00 on (2, 3, 4): 11 entrants, 1 adult. Expiring: order 2 ends
    // 14:15 (5), order 3 14:40 (2), order 4 15:10 (4).
    QTest::newRow("no voids") << false << "14" << "2 Supervising Adults" << false;
    // A voided wristband line takes one entrant off and shows the note.
    QTest::newRow("a voided wristband") << true << "13" << "2 Supervising Adults" << true;
}

void TestTodayAtAGlanceWidget::figuresOfTheVenuesDay()
{
    QFETCH(bool, withVoid);
    QFETCH(QString, entrantsToday);
    QFETCH(QString, adultsToday);
    QFETCH(bool, voidNote);
    // The void has to be stored before setDatabase, because the figures are read inside that call.
    if (withVoid) {
        execute(QLatin1String(kVoidOrder));
        execute(QLatin1String(kVoidLine));
    }

    TodayAtAGlanceWidget panel;
    // The second argument asks for the order figures at once. The third is the mail sender, which
    // this test does without.
    panel.setDatabase(m_db.get(), true, nullptr);

    QCOMPARE(text(panel, "lineEditEntrantsToday"), entrantsToday);
    QCOMPARE(text(panel, "labelSpectatorsToday"), adultsToday);
    // The same in both rows: the void at 12:00 falls outside the window, so 5 + 2 + 4 = 11 stands
    // with or without it.
    QCOMPARE(text(panel, "lineEditEntrantsInVenue"), QStringLiteral("11"));
    QCOMPARE(text(panel, "labelSpectatorsInVenue"), QStringLiteral("1 Supervising Adults"));
    // Everybody counted as in the venue falls into one of the three expiry slots, so these three
    // figures add up to the 11 above.
    QCOMPARE(text(panel, "lineEditEntrantsExpiringAtTime1"), QStringLiteral("5"));
    QCOMPARE(text(panel, "lineEditEntrantsExpiringAtTime2"), QStringLiteral("2"));
    QCOMPARE(text(panel, "lineEditEntrantsExpiringAtTime3"), QStringLiteral("4"));
    // The panel is never shown here, so isVisible would be false in both rows. isVisibleTo tells
    // whether the note would appear if the panel were shown.
    QCOMPARE(panel.findChild<QLabel *>("labelVoidedWristbandsNote")->isVisibleTo(&panel), voidNote);
    QCOMPARE(text(panel, "groupBoxTodayAtAGlance"),
             QStringLiteral("Today At A Glance - Kew (60 minute sessions)"));
    QCOMPARE(text(panel, "labelDateTime"),
             localTime(QStringLiteral("2024-05-04 14:29")).toString("ddd dd MMM, h:mm AP"));
    // A panel that was asked to refresh must go on refreshing by itself, not just fill its figures
    // once.
    QVERIFY(panel.isRefreshTimerActive());
}

void TestTodayAtAGlanceWidget::voidNoteFollowsTheLatestRefresh()
{
    execute(QLatin1String(kVoidOrder));
    execute(QLatin1String(kVoidLine));
    TodayAtAGlanceWidget panel;
    panel.setDatabase(m_db.get(), true, nullptr);
    auto *note = panel.findChild<QLabel *>("labelVoidedWristbandsNote");
    QVERIFY(note->isVisibleTo(&panel));

    // The next day: no voids any more, so the next successful refresh hides the note.
    setNow(QStringLiteral("2024-05-05 10:00"));
    // An empty result means that there is nothing to report to head office. That is also the
    // result of the first four failures in a row, so the figure below is checked as well.
    QVERIFY(panel.updateTodayAtAGlance().isEmpty());
    QVERIFY(!note->isVisibleTo(&panel));
    // The seeded orders are of 3 and 4 May, so a successful read on 5 May gives a true 0, where a
    // failed one would say Not read.
    QCOMPARE(text(panel, "lineEditEntrantsToday"), QStringLiteral("0"));
}

void TestTodayAtAGlanceWidget::expiryTimesFollowTheHalfHour_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<QStringList>("expiries");
    // The labels are the ends of the current half hour and of the two after it: at 14:29 the
    // current one ends at 14:30.
    QTest::newRow("14:29") << "2024-05-04 14:29"
                           << QStringList{"2:30 PM", "3:00 PM", "3:30 PM"};
    // A time exactly on the half hour belongs to the slot it starts, so 14:30 already gives 15:00
    // as the first end.
    QTest::newRow("14:30") << "2024-05-04 14:30"
                           << QStringList{"3:00 PM", "3:30 PM", "4:00 PM"};
    // The slot 23:30 to 24:00 ends at midnight, so the labels have to run on into the next day.
    QTest::newRow("23:45") << "2024-05-04 23:45"
                           << QStringList{"12:00 AM", "12:30 AM", "1:00 AM"};
}

void TestTodayAtAGlanceWidget::expiryTimesFollowTheHalfHour()
{
    QFETCH(QString, now);
    QFETCH(QStringList, expiries);
    setNow(now);
    // The administrator's clock runs 10 hours ahead of the database's: the labels stay in the
    // administrator's time.
    QSettings(QStringLiteral("Vornholm"), QStringLiteral("TARN"))
        .setValue(QStringLiteral("TimeDiff_Sec_From_UTC"), -36000);
    // The stored offset is database time less this computer's time, in seconds: -36000 is ten
    // hours, so 14:29 here is 04:29 for the database. The first label must still read 2:30 PM and
    // not 4:30 AM.
    TodayAtAGlanceWidget panel;
    panel.setDatabase(m_db.get(), true, nullptr);
    QCOMPARE((QStringList{text(panel, "lineEditExpiringTime1"), text(panel, "lineEditExpiringTime2"),
                          text(panel, "lineEditExpiringTime3")}),
             expiries);
}

void TestTodayAtAGlanceWidget::withoutRefreshTheFiguresAreEmptied()
{
    TodayAtAGlanceWidget panel;
    panel.setDatabase(m_db.get(), true, nullptr);
    // Shows that there was a figure to remove; otherwise the empty texts checked below would prove
    // nothing.
    QCOMPARE(text(panel, "lineEditEntrantsToday"), QStringLiteral("14"));

    // The same panel and venue again, now without a refresh: the old figures must go and not stay
    // on as if they were current.
    panel.setDatabase(m_db.get(), false, nullptr);
    for (const char *name :
         {"lineEditEntrantsToday", "lineEditEntrantsInVenue", "lineEditExpiringTime1",
          "lineEditExpiringTime2", "lineEditExpiringTime3", "lineEditEntrantsExpiringAtTime1",
          "lineEditEntrantsExpiringAtTime2", "lineEditEntrantsExpiringAtTime3"})
        QVERIFY2(text(panel, name).isEmpty(), name);
    // Labels keep their texts.
    QCOMPARE(text(panel, "labelSpectatorsToday"), QStringLiteral("2 Supervising Adults"));
}

// Follows the count of failures in a row through six failed refreshes, one good one and five more
// failed ones. The good one must set the count back to zero.
void TestTodayAtAGlanceWidget::fifthFailureInARowIsReported()
{
    TodayAtAGlanceWidget panel;
    panel.setDatabase(m_db.get(), true, nullptr);
    QCOMPARE(text(panel, "lineEditEntrantsToday"), QStringLiteral("14"));

    execute(QStringLiteral("RENAME TABLE OrderProduct TO OrderProductAway"));
    // Set as soon as the table is renamed, so that cleanup puts it back if a check below ends the
    // test early.
    m_orderProductRenamed = true;
    // Every failed refresh is told at once; the report for head office comes from the fifth on.
    ModalAnswerer answerer;
    // One answer for each failed refresh below: 4 + 1 + 1 before the good one and 4 + 1 after it
    // make 11. The test ends by checking that none is left over, so a refresh that shows no box
    // fails it.
    for (int box = 0; box < 11; ++box)
        answerer.pressButton(QMessageBox::Ok);
    QStringList failures;
    for (int attempt = 1; attempt <= 4; ++attempt) {
        QVERIFY2(panel.updateTodayAtAGlance().isEmpty(), qPrintable(QString::number(attempt)));
        // Keeps the database's error after each attempt, since the fifth report is expected to
        // hold all of them in this order.
        failures.append(m_db->lastError);
        QVERIFY(!m_db->lastError.isEmpty());
    }
    QCOMPARE(answerer.seenTitles().size(), 4);
    // No figure of the last good refresh stays on screen.
    QCOMPARE(text(panel, "lineEditEntrantsToday"), QStringLiteral("Not read"));

    // The fifth failure in a row returns the report: a message for the user, and the subject and
    // text of an e-mail.
    QMap<QString, QString> report = panel.updateTodayAtAGlance();
    failures.append(m_db->lastError);
    QCOMPARE(report.value("userMessage"),
             QStringLiteral("TARN has had an error looking up database data.  Please restart TARN."));
    // The subject names a place in the code; replacing it with a fixed mark keeps this check
    // independent of where that code stands.
    QCOMPARE(withCodePlacesMarked(report.value("emailSubject")), QStringLiteral("Error for Kew in <place>"));
    // The text is the five collected errors, oldest first, with a blank line between them.
    QCOMPARE(report.value("emailText"), failures.join(QStringLiteral("\n\n")));
    // Each entry holds only its own failure.
    QCOMPARE(failures.first().count(QStringLiteral("Error getting number of voids.")), 1);

    // Further failures keep reporting, with the longer list.
    report = panel.updateTodayAtAGlance();
    // The sixth failure is added to the five before it, and the list is not emptied by having been
    // reported.
    QCOMPARE(report.value("emailText").count(QStringLiteral("Error getting number of voids.")), 6);

    // One good refresh empties the list: four more failures are quiet again.
    execute(QStringLiteral("RENAME TABLE OrderProductAway TO OrderProduct"));
    // Cleared together with the rename, or cleanup would try to rename a table that is already
    // back.
    m_orderProductRenamed = false;
    QVERIFY(panel.updateTodayAtAGlance().isEmpty());
    execute(QStringLiteral("RENAME TABLE OrderProduct TO OrderProductAway"));
    m_orderProductRenamed = true;
    for (int attempt = 1; attempt <= 4; ++attempt)
        QVERIFY(panel.updateTodayAtAGlance().isEmpty());
    // The fifth failure since the good refresh reports again, which shows that the count restarted
    // at zero and that reporting was not switched off.
    QVERIFY(!panel.updateTodayAtAGlance().isEmpty());
    QCOMPARE(answerer.pendingCount(), 0);
}

void TestTodayAtAGlanceWidget::failedRefreshSaysNotRead_data()
{
    QTest::addColumn<int>("venueOfFailure");
    QTest::addColumn<QString>("venueName");
    QTest::newRow("the same venue") << kVenue << "Kew";
    // Choosing another venue with its figures unreadable shows none of the first venue's.
    QTest::newRow("another venue") << 9 << "Box Hill";
}

// Hides the Order table under a panel that already shows good figures and checks that every figure
// is replaced by Not read. It then brings the table back and checks that text and marks recover.
void TestTodayAtAGlanceWidget::failedRefreshSaysNotRead()
{
    QFETCH(int, venueOfFailure);
    QFETCH(QString, venueName);
    // The void makes the note visible before the failure, so that its disappearance afterwards can
    // be seen.
    execute(QLatin1String(kVoidOrder));
    execute(QLatin1String(kVoidLine));
    TodayAtAGlanceWidget panel;
    panel.setDatabase(m_db.get(), true, nullptr);
    QCOMPARE(text(panel, "lineEditEntrantsToday"), QStringLiteral("13"));
    QVERIFY(panel.findChild<QLabel *>("labelVoidedWristbandsNote")->isVisibleTo(&panel));

    // The seven widgets filled from the order tables, line edits and labels alike. A failed
    // refresh has to mark all of them, as a figure left unmarked would pass for a current one.
    const QStringList figures{"lineEditEntrantsToday", "labelSpectatorsToday", "lineEditEntrantsInVenue",
                              "labelSpectatorsInVenue", "lineEditEntrantsExpiringAtTime1",
                              "lineEditEntrantsExpiringAtTime2", "lineEditEntrantsExpiringAtTime3"};
    {
        // The table is away for the length of this block. It returns when hidden's scope ends,
        // which the refresh after the block needs.
        HiddenTable orders(m_testDb, QStringLiteral("Order"));
        QVERIFY2(orders.isHidden(), qPrintable(orders.error()));
        // Choosing the venue still works with Order hidden, so in the second row the refresh fails
        // for venue 9 while the widgets hold the figures of venue 8.
        QVERIFY(m_db->setVenueId(venueOfFailure));
        // The answer must be waiting before the refresh, because the box is modal and is shown
        // inside that call.
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        // The first failure is told, not the fifth.
        QVERIFY(panel.updateTodayAtAGlance().isEmpty());
        QCOMPARE(answerer.seenTitles(), QStringList{"Figures Not Read"});
        QCOMPARE(answerer.seenIcons(), QList<QMessageBox::Icon>{QMessageBox::Warning});
        const QString summary = answerer.seenTexts().value(0);
        QVERIFY2(summary.startsWith(QStringLiteral("Today's figures for %1 could not be read.").arg(venueName)),
                 qPrintable(summary));
        // The server's reason, without the statements, the values they were given or places.
        QVERIFY2(summary.contains(QStringLiteral("Order' doesn't exist")), qPrintable(summary));
        // machineTalk gives back the technical text it finds in the summary, so an empty result is
        // the pass and anything else is printed with the failure.
        QVERIFY2(machineTalk(summary).isEmpty(), qPrintable(machineTalk(summary) + QLatin1String(" in\n") + summary));
        for (const QString &name : figures) {
            QCOMPARE(text(panel, qPrintable(name)), QStringLiteral("Not read"));
            // The text alone is not enough: the widget itself must also carry the not-read mark
            // that isNotRead looks for.
            QVERIFY2(TARNCommon::isNotRead(panel.findChild<QWidget *>(name)), qPrintable(name));
        }
        QVERIFY(!panel.findChild<QLabel *>("labelVoidedWristbandsNote")->isVisibleTo(&panel));
    }

    // Read again, the figures are the venue's own and no longer marked.
    QVERIFY(panel.updateTodayAtAGlance().isEmpty());
    // Venue 8 is back at 14 - 1 = 13 with its void, and venue 9 shows the 50 people of its one
    // order.
    QCOMPARE(text(panel, "lineEditEntrantsToday"), venueOfFailure == kVenue ? QStringLiteral("13") : QStringLiteral("50"));
    for (const QString &name : figures)
        QVERIFY2(!TARNCommon::isNotRead(panel.findChild<QWidget *>(name)), qPrintable(name));
}

// The figures are sums over the day's order lines: a sum beyond what a figure holds is not
// read, and says so, where it read as 0.
void TestTodayAtAGlanceWidget::sumsBeyondAFigureAreNotRead()
{
    // Two lines of today's 09:00 order, each at the largest number of people a line holds.
    execute(QStringLiteral("INSERT INTO OrderProduct (orderDbId, venueDbId, numberOfPeople, numberOfWristbands, price) "
                           "VALUES (1, 8, 2147483647, 0, 1), (1, 8, 2147483647, 0, 1)"));
    // The two lines alone add up to 4294967294, and the seeded 14 bring the day to 4294967308, far
    // beyond the 2147483647 that a 32-bit int can hold.
    TodayAtAGlanceWidget panel;
    ModalAnswerer answerer;
    // Queued before setDatabase, since the first refresh, and so the box, comes from within that
    // call.
    answerer.pressButton(QMessageBox::Ok);
    panel.setDatabase(m_db.get(), true, nullptr);
    QCOMPARE(answerer.seenTitles(), QStringList{"Figures Not Read"});
    // Joins the text of the box and its details, so the reason counts as told in either place.
    const QString told = answerer.seenTexts().value(0) + QLatin1Char('\n') + answerer.seenDetails().value(0);
    QVERIFY2(told.contains(QStringLiteral("The sum passes the largest number this program can hold.")), qPrintable(told));
    QCOMPARE(text(panel, "lineEditEntrantsToday"), QStringLiteral("Not read"));
    QVERIFY(TARNCommon::isNotRead(panel.findChild<QWidget *>("lineEditEntrantsToday")));
}

void TestTodayAtAGlanceWidget::staffNumbers_data()
{
    QTest::addColumn<FakeReply>("reply");
    // The expected texts in the order setup, floor, reception, duty managers, the order in which
    // staffNumbers reads the widgets.
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("failure"); // why they were not read, for the user

    // A type that no element names had nobody signed in.
    QTest::newRow("floor and duty manager only")
        << FakeReply::json(R"({"success": true, "resource": [
               {"staffType": "Floor Staff", "count": 3},
               {"staffType": "Duty Manager", "count": 1}]})")
        << QStringList{"0", "3", "0", "1"} << "Staff Numbers Signed In - Updated 02:29 pm" << "";
    // Counts are read as the server sends them: digits as text, and beyond an int.
    QTest::newRow("counts as digits and beyond an int")
        << FakeReply::json(R"({"success": true, "resource": [
               {"staffType": "Setup Staff", "count": "2"},
               {"staffType": "Floor Staff", "count": 2147483648},
               {"staffType": "Reception Staff", "count": 1e12}]})")
        << QStringList{"2", "2147483648", "1000000000000", "0"} << "Staff Numbers Signed In - Updated 02:29 pm" << "";
    // One bad element makes all four numbers unknown: the reply is taken as a whole or not at all.
    const QStringList unknown{"Not read", "Not read", "Not read", "Not read"};
    const QString unknownTitle = QStringLiteral("Staff Numbers Signed In - Updated Unknown");
    // A count of another form is not read: never 0, never a negative number of staff.
    const auto oneStaffType = [](const QByteArray &member) {
        // Puts a good Floor Staff element ahead of the one under test. The bad element is thus
        // number 1 in the reason, counted from 0, and the good count of 1 must not be shown
        // either.
        return FakeReply::json(R"({"success": true, "resource": [{"staffType": "Floor Staff", "count": 1}, )" + member + "]}");
    };
    QTest::newRow("count as words") << oneStaffType(R"({"staffType": "Setup Staff", "count": "two"})") << unknown
                                    << unknownTitle << "resource[1].count";
    QTest::newRow("count missing") << oneStaffType(R"({"staffType": "Setup Staff"})") << unknown << unknownTitle
                                   << "resource[1].count is missing";
    QTest::newRow("count negative") << oneStaffType(R"({"staffType": "Setup Staff", "count": -3})") << unknown
                                    << unknownTitle << "resource[1].count";
    // 1e300 is a whole number in form but far beyond what a double holds exactly, unlike the 1e12
    // accepted above.
    QTest::newRow("count beyond exact numbers") << oneStaffType(R"({"staffType": "Setup Staff", "count": 1e300})")
                                                << unknown << unknownTitle << "resource[1].count";
    QTest::newRow("count null") << oneStaffType(R"({"staffType": "Setup Staff", "count": null})") << unknown
                                << unknownTitle << "resource[1].count";
    QTest::newRow("type a number") << oneStaffType(R"({"staffType": 3, "count": 1})") << unknown << unknownTitle
                                   << "resource[1].staffType";
    // The element is a bare string and not an object, so the reason stops at the element and names
    // no field.
    QTest::newRow("type is no record") << oneStaffType(R"("Setup Staff")") << unknown << unknownTitle << "resource[1]";
    // A type listed twice has no one figure: neither count is the type's.
    QTest::newRow("a type listed twice")
        << FakeReply::json(R"({"success": true, "resource": [
               {"staffType": "Setup Staff", "count": 2},
               {"staffType": "Setup Staff", "count": 4}]})")
        << unknown << unknownTitle << "resource[1].staffType repeats a key";
    // The second element ends in U+200F, an invisible mark, so it is a different name and no
    // repeat of a type. The repeat is Reception Staff, and the reason must point to its second
    // place, element 4.
    QTest::newRow("a type listed twice beside one the panel does not show")
        << FakeReply::json(R"({"success": true, "resource": [
               {"staffType": "Setup Staff", "count": 2}, {"staffType": "Floor Staff\u200f", "count": 3},
               {"staffType": "Reception Staff", "count": 1}, {"staffType": "Duty Manager", "count": 1},
               {"staffType": "Reception Staff", "count": 4}]})")
        << unknown << unknownTitle << "resource[4].staffType repeats a key";
    // The request itself succeeds, but the body says success is false; the server's message is
    // then the reason given.
    QTest::newRow("refused") << FakeReply::json(R"({"success": false, "message": "No venue"})")
                             << unknown << unknownTitle << "No venue";
    // The body claims success, yet the status 500 decides.
    QTest::newRow("server error") << FakeReply::withStatus(500, R"({"success": true})")
                                  << unknown << unknownTitle << "Internal Server Error";
    QTest::newRow("not JSON") << FakeReply::ok("<html/>") << unknown << unknownTitle << "<html/>";
    // Counts that are no list, or not there at all, are none read, not none signed in.
    for (const NotAListReply &notAList : notAListReplies() + listNotCarriedReplies())
        QTest::newRow(qPrintable(notAList.tag)) << notAList.reply << unknown << unknownTitle << notAList.reason;
}

// A staff type the panel does not show is left out, as ever; but beside it, a type the panel
// shows that no element names was not sent (it may be that one, under a name the panel does
// not know), and says so, where it would show 0.
void TestTodayAtAGlanceWidget::staffTypesThePanelDoesNotShow_data()
{
    QTest::addColumn<QByteArray>("types");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("named"); // the type the panel does not show, as the note names it

    // Setup and reception are named by no element. With Cleaner beside them they read Not read,
    // where a list without an unknown type would give 0.
    QTest::newRow("a type of another kind")
        << QByteArray(R"([{"staffType": "Floor Staff", "count": 3}, {"staffType": "Duty Manager", "count": 1},
                          {"staffType": "Cleaner", "count": 9}])")
        << QStringList{"Not read", "3", "Not read", "1"} << "\"Cleaner\"";
    QTest::newRow("a known type's name with an invisible mark")
        << QByteArray(R"([{"staffType": "Setup Staff", "count": 2}, {"staffType": "Floor Staff\u200f", "count": 3},
                          {"staffType": "Reception Staff", "count": 1}, {"staffType": "Duty Manager", "count": 1}])")
        << QStringList{"2", "Not read", "1", "1"} << QStringLiteral("\"Floor Staff\u200f\"");
}

void TestTodayAtAGlanceWidget::staffTypesThePanelDoesNotShow()
{
    QFETCH(QByteArray, types);
    QFETCH(QStringList, numbers);
    QFETCH(QString, named);
    // The route has to be set before the panel gets its database, because setDatabase makes the
    // first staff request.
    m_api.setRoute(QLatin1String(kStaffPath), FakeReply::json(R"({"success": true, "resource": )" + types + "}"));

    TodayAtAGlanceWidget panel;
    panel.setDatabase(m_db.get(), false, nullptr);

    // The same order as the numbers column, so that an index finds the widget and its expected
    // text together.
    const QStringList edits{"lineEditNumSetupStaff", "lineEditNumFloorStaff", "lineEditNumReceptionStaff",
                            "lineEditNumDutyManagers"};
    QStringList shown;
    for (const QString &name : edits)
        shown << text(panel, qPrintable(name));
    QCOMPARE(shown, numbers);
    // The read itself worked: the figures sent stand, under the time they were read.
    QCOMPARE(text(panel, "groupBoxStaffNumbers"), QStringLiteral("Staff Numbers Signed In - Updated 02:29 pm"));
    // An unknown type is no failed read, so the panel gives no failure even though some figures
    // say Not read.
    QCOMPARE(panel.staffNumbersFailure(), QString());
    for (int i = 0; i < edits.size(); ++i) {
        auto *edit = panel.findChild<QLineEdit *>(edits.at(i));
        const bool notSent = numbers.at(i) == QLatin1String("Not read");
        QCOMPARE(TARNCommon::isNotRead(edit), notSent);
        QTextDocument note;
        // The tooltip is taken as rich text and turned into plain text, so that quotes written as
        // entities compare equal to the expected name.
        note.setHtml(edit->toolTip());
        // The note naming the unknown type belongs to the figures that were not sent and must be
        // absent from those that were.
        QCOMPARE(note.toPlainText().contains(named), notSent);
    }

    // A read that names only the panel's types shows each again, none of them marked.
    m_api.setRoute(QLatin1String(kStaffPath), FakeReply::json(R"({"success": true, "resource": [
        {"staffType": "Floor Staff", "count": 5}]})"));
    // A second read on the same panel must clear the marks and notes of the first as well as
    // replace the numbers.
    panel.updateStaffNumbers();
    shown.clear();
    for (const QString &name : edits) {
        shown << text(panel, qPrintable(name));
        QVERIFY2(!TARNCommon::isNotRead(panel.findChild<QWidget *>(name)), qPrintable(name));
        QVERIFY2(panel.findChild<QWidget *>(name)->toolTip().isEmpty(), qPrintable(name));
    }
    // With no unknown type in the list, a type that is not named counts as nobody signed in and
    // shows 0 again.
    QCOMPARE(shown, (QStringList{"0", "5", "0", "0"}));
}

// Sets one reply, lets the panel read it and checks the request, the four numbers, the title with
// its time and the reason for a failure. A good reply then follows, to show that the panel
// recovers.
void TestTodayAtAGlanceWidget::staffNumbers()
{
    QFETCH(FakeReply, reply);
    QFETCH(QStringList, numbers);
    QFETCH(QString, title);
    QFETCH(QString, failure);
    m_api.setRoute(QLatin1String(kStaffPath), reply);

    TodayAtAGlanceWidget panel;
    panel.setDatabase(m_db.get(), false, nullptr);

    // Checks what the panel sent, not just what it shows: the method, the path built from the
    // venue and the clock's day, and the start of the authorization header.
    QCOMPARE(m_api.lastRequest().method, QByteArray("GET"));
    QCOMPARE(m_api.lastRequest().path, QLatin1String(kStaffPath));
    QVERIFY(m_api.lastRequest().header("authorization").startsWith("ta "));
    QCOMPARE((QStringList{text(panel, "lineEditNumSetupStaff"), text(panel, "lineEditNumFloorStaff"),
                          text(panel, "lineEditNumReceptionStaff"),
                          text(panel, "lineEditNumDutyManagers")}),
             numbers);
    QCOMPARE(text(panel, "groupBoxStaffNumbers"), title);
    // Needed beside the next check: every text contains an empty one, so in the rows that expect
    // no failure that check would pass whatever the panel said.
    QCOMPARE(panel.staffNumbersFailure().isEmpty(), failure.isEmpty());
    QVERIFY2(panel.staffNumbersFailure().contains(failure), qPrintable(panel.staffNumbersFailure()));
    // The next read that works leaves no failure behind.
    m_api.setRoute(QLatin1String(kStaffPath), FakeReply::json(R"({"success": true, "resource": []})"));
    panel.updateStaffNumbers();
    QCOMPARE(panel.staffNumbersFailure(), QString());
}

void TestTodayAtAGlanceWidget::supervisorsOfTodaysChecklist()
{
    // Today's checklist is found by the real clock.
    const QString updated =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The question texts tell the morning supervisor from the afternoon one, so they must stay
    // exactly as written here.
    execute(QStringLiteral(
        "INSERT INTO ComplianceQuestion (complianceQuestionDbId, questionText, responseFormat, "
        "pageNumber) VALUES (1, 'Playground Supervisor (Morning)', 'TEXT', 1), "
        "(2, 'Playground Supervisor (Afternoon)', 'TEXT', 1)"));
    // Links both questions to venue 8, the venue whose checklist the panel reads.
    execute(QStringLiteral("INSERT INTO VenueComplianceQuestion (venueDbId, complianceQuestionDbId, "
                           "sortOrder, enabled) VALUES (8, 1, 1, 1), (8, 2, 2, 1)"));
    // The manager's name carries bold tags on purpose: the label must show the tags themselves.
    execute(QStringLiteral("INSERT INTO ComplianceSubmission (complianceSubmissionDbId, venueDbId, "
                           "managerOnDuty, updatedDateTimeUTC) VALUES (5, 8, '<b>Mia</b>', '%1')")
                .arg(updated));
    // The supervisor's name stands in responseComments, with the response itself empty. The
    // afternoon answer has neither, so its label must be empty.
    execute(QStringLiteral("INSERT INTO ComplianceSubmissionResponse (venueDbId, "
                           "complianceSubmissionDbId, complianceQuestionDbId, response, "
                           "responseComments) VALUES (8, 5, 1, '', 'Ava'), (8, 5, 2, '', '')"));

    TodayAtAGlanceWidget panel;
    panel.setDatabase(m_db.get(), false, nullptr);
    QCOMPARE(text(panel, "labelDutyManager"), QStringLiteral("<b>Mia</b>"));
    // Names are shown as typed, never as markup.
    QCOMPARE(panel.findChild<QLabel *>("labelDutyManager")->textFormat(), Qt::PlainText);
    QCOMPARE(text(panel, "labelMorningSupervisor"), QStringLiteral("Ava"));
    QCOMPARE(text(panel, "labelAfternoonSupervisor"), QString());
}

void TestTodayAtAGlanceWidget::lastSynchronisationInBothTimes()
{
    // The venue is 10.5 hours ahead of UTC and last synchronised at 01:00 UTC; this
    // computer's clock runs two hours behind the database's.
    QSettings(QStringLiteral("Vornholm"), QStringLiteral("TARN"))
        .setValue(QStringLiteral("TimeDiff_Sec_From_UTC"), 7200);
    TodayAtAGlanceWidget panel;
    panel.setDatabase(m_db.get(), false, nullptr);
    // Turns the date label from the current time to the time of the venue's last synchronisation,
    // told in both time zones.
    panel.setLastVenueUpdate(QStringLiteral("Kew"));

    const QString format = QStringLiteral("ddd dd MMM, h:mm AP");
    // 01:00 UTC less the 7200 seconds of the offset is 23:00 on the day before, so the date
    // changes along with the hour.
    const QString yours = localTime(QStringLiteral("2024-05-03 23:00")).toString(format);
    // 01:00 UTC plus 10.5 hours is 11:30 on the same day; an offset cut to whole hours would give
    // 11:00.
    const QString theirs = localTime(QStringLiteral("2024-05-04 11:30")).toString(format);
    // Guards the expected text itself: an invalid date would format as an empty string and make
    // the comparison below meaningless.
    QVERIFY(theirs.endsWith(QLatin1String("11:30 AM")));
    QCOMPARE(text(panel, "labelDateTime"), QStringLiteral("%1 your time\n%2 their time").arg(yours, theirs));
    QCOMPARE(text(panel, "labelCurrentDateTime"), QStringLiteral("Last Updated From\nVenue Date/Time"));
    QCOMPARE(panel.findChild<QLabel *>("labelDateTime")->font().pointSize(), 15);
}

void TestTodayAtAGlanceWidget::noSynchronisationGivesEmptyTimes()
{
    // Venue 9 is the one seeded with NULL as its last synchronisation.
    QVERIFY(m_db->setVenueId(9));
    TodayAtAGlanceWidget panel;
    panel.setDatabase(m_db.get(), false, nullptr);
    panel.setLastVenueUpdate(QStringLiteral("Box Hill"));
    // The words stay and the times are left out; no date is invented for a venue that has never
    // synchronised.
    QCOMPARE(text(panel, "labelDateTime"), QStringLiteral(" your time\n their time"));
}

void TestTodayAtAGlanceWidget::fontsFollowTheScreenHeight()
{
    // The offscreen screen is 800 x 600: the small-screen fonts.
    QCOMPARE(QGuiApplication::primaryScreen()->virtualGeometry().height(), 600);
    // No database is set, so the fonts checked below come from the constructor alone.
    TodayAtAGlanceWidget panel;
    const QFont dateTime = panel.findChild<QLabel *>("labelDateTime")->font();
    const QFont inVenue = panel.findChild<QLineEdit *>("lineEditEntrantsInVenue")->font();
    QCOMPARE(dateTime.pointSize(), 12);
    QVERIFY(dateTime.bold());
    QCOMPARE(inVenue.pointSize(), 14);
    QVERIFY(inVenue.bold());
}

void TestTodayAtAGlanceWidget::preBookingsNotReadAreToldOnce_data()
{
    QTest::addColumn<bool>("venueChosen");
    QTest::newRow("view only, the venue's range") << true;
    QTest::newRow("editable, today's") << false;
}

// One press of Pre Bookings with the orders unreadable: the list says so in one box, with the
// database's words, and one error e-mail goes to head office. Closing the dialog tells the
// failure no second time: the panel's figures, which may be out of date, say "Not read".
void TestTodayAtAGlanceWidget::preBookingsNotReadAreToldOnce()
{
    QFETCH(bool, venueChosen);
    CapturedMail mail;
    // Starts from an empty mailbox, because the test ends by comparing the complete list of
    // subjects.
    mail.reset();
    TodayAtAGlanceWidget panel;
    // Here the panel gets a mail sender, so that the error e-mail of the failed read can be
    // captured.
    panel.setDatabase(m_db.get(), false, &mail.sender);
    if (venueChosen)
        panel.setLastVenueUpdate(QStringLiteral("Kew (kew)"));
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // The table is hidden after setDatabase, so the press of the button is the first to meet the
    // failure.
    HiddenTable hidden(m_testDb, QStringLiteral("Order"));
    QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));

    QStringList boxes;
    QString preBookingsText;
    ModalAnswerer answerer;
    // Four answers for the two windows expected. A box too many is then noted and closed, and
    // shows up in the comparison of boxes.
    for (int i = 0; i < 4; ++i)
        answerer.handle([&](QWidget *window) {
            boxes << window->windowTitle();
            // Windows are noted in the order they appear. Message boxes are accepted, while the
            // dialog itself is closed by rejecting it, which is what leads to the panel's refresh.
            if (auto *box = qobject_cast<QMessageBox *>(window)) {
                if (box->windowTitle() == QLatin1String("TARN Error"))
                    preBookingsText = box->text() + box->detailedText();
                box->accept();
            } else {
                qobject_cast<QDialog *>(window)->reject();
            }
        });
    UserDuringWork::click(panel.findChild<QPushButton *>("pushButtonPreBookings"));
    // Restored before the comparisons, so that a failure to bring the table back is reported as
    // such.
    QVERIFY2(hidden.restore(), qPrintable(hidden.error()));
    // The error box comes first, then the dialog, and nothing after it: closing the dialog adds no
    // third window.
    QCOMPARE(boxes, QStringList({"TARN Error", venueChosen ? "Pre Bookings - Kew (kew)" : "Pre Bookings"}));
    auto *entrants = panel.findChild<QLineEdit *>("lineEditEntrantsToday");
    // Shows that the panel did try its figures again on closing; setDatabase had left this text
    // empty, so Not read can only come from that later refresh.
    QCOMPARE(entrants->text(), QStringLiteral("Not read"));
    QVERIFY2(preBookingsText.startsWith("The pre-booked orders could not be read.\n\n"
                                        "TARN has had an error looking up database data."),
             qPrintable(preBookingsText));
    QVERIFY2(preBookingsText.contains("doesn't exist"), qPrintable(preBookingsText));
    QStringList subjects;
    // The first part of a captured message is its subject; the code place in it is replaced by a
    // fixed mark, as in the test of the fifth failure.
    for (const auto &sent : mail.sent())
        subjects << withCodePlacesMarked(sent.first);
    QCOMPARE(subjects, QStringList{"Error in <place> - TARN Admin"});
}

// The test functions defined below still run: QtTest finds slots through the class declaration,
// wherever their bodies stand.
TARN_TEST_MAIN(TestTodayAtAGlanceWidget)
#include "tst_TodayAtAGlanceWidget.moc"

void TestTodayAtAGlanceWidget::buttonsOpenTheirDialogs_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("venueChosen");
    QTest::addColumn<QString>("dialogClass");
    QTest::addColumn<QString>("title");
    // Whether closing the dialog reads the panel's figures again. Among these rows the
    // pre-bookings dialog is the one that does.
    QTest::addColumn<bool>("refreshedAfter");

    QTest::newRow("pre-bookings, view only") << "pushButtonPreBookings" << true << "PreBookingsDlg"
                                             << "Pre Bookings - Kew (kew)" << true;
    QTest::newRow("daily sales") << "pushButtonDailySales" << true << "DailySalesDlg"
                                 << "Daily Sales - Kew (kew)" << false;
    QTest::newRow("sales history") << "pushButtonSalesHistory" << true << "SalesHistoryDlg"
                                   << "Sales History - Kew (kew)" << false;
    QTest::newRow("sales history without a venue name")
        << "pushButtonSalesHistory" << false << "SalesHistoryDlg" << "Sales History" << false;
}

// Presses one of the panel's buttons, inspects the dialog from inside the modal answer and closes
// it there. The findings are kept in local variables and compared afterwards, when the dialog is
// gone.
void TestTodayAtAGlanceWidget::buttonsOpenTheirDialogs()
{
    QFETCH(QString, button);
    QFETCH(bool, venueChosen);
    QFETCH(QString, dialogClass);
    QFETCH(QString, title);
    QFETCH(bool, refreshedAfter);

    const QDate reportDay(2024, 5, 4);
    TodayAtAGlanceWidget panel;
    // Without a refresh the figures start out empty, so a 14 at the end can come only from the
    // refresh after the dialog closes.
    panel.setDatabase(m_db.get(), false, nullptr);
    if (venueChosen)
        panel.setLastVenueUpdate(QStringLiteral("Kew (kew)"));
    // The panel's date range is set to a fixed day, which the sales dialogs are expected to take
    // over in their first calendar.
    panel.setDateFrom(reportDay);
    panel.setDateTo(reportDay);
    // Records each call for the busy screen in order, true to show it and false to hide it.
    QList<bool> busy;
    connect(&panel, &TodayAtAGlanceWidget::showBusyScreen, [&busy](bool show) { busy << show; });
    QSignalSpy contentUpdated(&panel, &TodayAtAGlanceWidget::contentUpdated);

    QString seenClass;
    QString seenTitle;
    QList<bool> busyWhenRun;
    QList<bool> busyForwarded;
    bool removeDisabled = false;
    bool comparisonOffered = false;
    QDate fromShown;
    ModalAnswerer answerer;
    answerer.handle([&](QWidget *opened) {
        // A copy of the calls made up to the moment the dialog runs. It is taken before the
        // dialog's own signal is raised, which would otherwise mix with them.
        busyWhenRun = busy;
        seenClass = QString::fromLatin1(opened->metaObject()->className());
        seenTitle = opened->windowTitle();
        // The dialog's own busy screen reaches the panel's.
        TARN_CALL_BY_NAME(opened, "showBusyScreen", Q_ARG(bool, true));
        // Takes just the calls added since the copy: with n calls before, the forwarded ones start
        // at index n.
        busyForwarded = busy.mid(busyWhenRun.size());
        // Each of these three widgets is looked for in whatever dialog opened. One that is not
        // there leaves its variable at the starting value, and the checks below ask only about
        // those that belong to the dialog.
        if (auto *remove = opened->findChild<QPushButton *>("pushButtonRemoveSelectedOrder"))
            removeDisabled = !remove->isEnabled();
        if (auto *comparison = opened->findChild<QPushButton *>("pushButtonViewComparisonGraphs"))
            comparisonOffered = comparison->isVisible();
        if (auto *from = opened->findChild<QCalendarWidget *>("calendarWidgetFrom"))
            fromShown = from->selectedDate();
        qobject_cast<QDialog *>(opened)->reject();
    });
    auto *pushButton = panel.findChild<QPushButton *>(button);
    QVERIFY(pushButton->isEnabled());
    pushButton->click();
    // Waits until the queued answer has been used, for a dialog that opens after the click has
    // returned.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.pendingCount(), 0, TestBudgets::ComingMs);

    QCOMPARE(seenClass, dialogClass);
    QCOMPARE(seenTitle, title);
    // Opening a dialog must not change the venue of the Database object it shares with the panel.
    QCOMPARE(m_db->venueId, kVenue);
    // Busy from the press (and through what the dialog forwards while it loads) until the
    // dialog runs.
    QVERIFY(!busyWhenRun.isEmpty());
    // The first call shows the busy screen and the last one before the dialog runs hides it. What
    // lies between is left open, as the dialog may forward calls of its own while loading.
    QCOMPARE(busyWhenRun.first(), true);
    QCOMPARE(busyWhenRun.last(), false);
    QCOMPARE(busyForwarded, QList<bool>({true}));
    if (dialogClass == "PreBookingsDlg")
        QVERIFY(removeDisabled);
    else
        QCOMPARE(fromShown, reportDay);
    // The comparison graphs are offered when a venue name was given, and not in the row without
    // one.
    if (dialogClass == "SalesHistoryDlg")
        QCOMPARE(comparisonOffered, venueChosen);
    // Closing the pre-bookings refreshes the figures (which setDatabase had emptied).
    QCOMPARE(contentUpdated.count(), refreshedAfter ? 1 : 0);
    // Besides the signal, the figure itself must have come back: 14 after the pre-bookings dialog,
    // still empty after the sales dialogs.
    QCOMPARE(text(panel, "lineEditEntrantsToday"), refreshedAfter ? QStringLiteral("14") : QString());
}
