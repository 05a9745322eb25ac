/*
 * Presses the deposit check button of the audit dialog against a fake bookings site and a test
 * database, then compares the boxes shown, the links opened, the requests sent and the log written
 * with what is expected. The database is prepared once, while settings, log folder and OrdersToAdd
 * start afresh before each test or data row. A test first sets what the site answers, then calls
 * runCheck(), which queues the button presses and clicks. The whole check runs inside that click,
 * so the handler, the URL recorder and the answers must be in place before it. Requests and log
 * are read afterwards, before the next init() replaces the log folder.
 */
#include "AuditReportDlg.h"
#include "ApiEnvelope.h"
#include "AuditTestFixture.h"
#include "HiddenTable.h"
#include "LocalTimeZone.h"
#include "ModalAnswerer.h"
#include "OpenedUrlRecorder.h"
#include "SeenMessageBox.h"

#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtCrypto>
#include <QtTest>

// QTest::addColumn<FakeReply>() and QFETCH need the type known to QMetaType. The macro has to
// stand at global scope, before the first use as a column.
Q_DECLARE_METATYPE(FakeReply)

// The deposit check of the audit report: the bookings site's deposit bookings over the nine
// windows against the head office's OrdersToAdd rows, the bookings offered, the links opened
// and logged, and how failures of the site, the statement and the log are told.
class TestAuditDeposits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void check_data();
    void check();
    void timesOfThisComputersClockChange_data();
    void timesOfThisComputersClockChange();
    void requestsAreSignedPerWindow();
    void offeredBookingIsPlainSelectableText();
    void failedStatementEndsTheCheck();
    void failedWindowsAndLogAreToldFirst();
    void unreadWindowsAreNeverCounted_data();
    void unreadWindowsAreNeverCounted();
    void missingValuesAreNamed();

private:
    // Runs the check with the answers pressed in order; the seen texts are returned.
    QStringList runCheck(const QStringList &answers, ModalAnswerer *answerer = nullptr);
    QString logText() const;
    // The deposit check's requests (the dialog also asks for its summary).
    QList<FakeRequest> detailsRequests() const;

    // One fixture serves all tests, so a change to its tables or settings lasts until init() or
    // the test itself puts it back.
    AuditTestFixture fixture;
    // Replaced by init() for each test or data row, which deletes the folder before it with its
    // contents, so logText() finds only the log of the current check.
    std::unique_ptr<QTemporaryDir> logFolder;
};

namespace {

// Window replies as "first day|JSON" entries.
using WindowReplies = QStringList;

// Builds one window's answer for one site: {"sites": {"101": {"bookings": {"b0": {...}, "b1":
// {...}}}}}. Each booking lists refid, ref and deposit, which are required because at() asserts on
// a shorter list, then optionally the party's time and the last update. The deposit is sent as a
// JSON string, so "12345.67" keeps its digits.
QString siteReply(const QString &site, const QList<QStringList> &bookings)
{
    QJsonObject list;
    int n = 0;
    for (const QStringList &b : bookings) {
        // The keys count up from b0 in list order. Tests that expect a member path such as
        // sites.101.bookings.b0.deposit rely on this.
        list.insert(QStringLiteral("b%1").arg(n++),
                    QJsonObject{{"refid", b.at(0)}, {"ref", b.at(1)}, {"deposit", b.at(2)},
                                {"datetime", b.value(3, QStringLiteral("201611051030"))},
                                {"lastupdate", b.value(4, QStringLiteral("01-11-2016 09:15:00"))}});
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"sites", QJsonObject{{site, QJsonObject{{"bookings", list}}}}}})
                                 .toJson(QJsonDocument::Compact));
}

// The host must equal the legacy/scriptsHost value that init() sets, since expected links are
// built on this text and compared whole.
const QString Script = QStringLiteral("https://scripts.test.invalid/addOrder.php?");

} // namespace

void TestAuditDeposits::initTestCase()
{
    QString reason;
    if (!fixture.setUpAudit(&reason))
        TARN_DATABASE_UNAVAILABLE(reason);
    QString error;
    // Gives the venues of the database the same booking sites as australianVenues(): 1 to 101, 2
    // to 102, 4 to 104, and 6 to 101, shared with venue 1. The first statement leaves venue 6 out
    // because 100 + 6 would give it a site of its own.
    QVERIFY2(fixture.testDb.execute(QStringLiteral(
                 "UPDATE Venue SET bookingSiteUniqueId = 100 + venueDbId WHERE venueDbId <> 6;\n"
                 "UPDATE Venue SET bookingSiteUniqueId = 101 WHERE venueDbId = 6"), &error),
             qPrintable(error));
}

void TestAuditDeposits::init()
{
    // Comes before the settings below and undoes what the last test changed, such as an emptied
    // details tag or a handler of its own on the bookings site.
    fixture.configure();
    logFolder = std::make_unique<QTemporaryDir>();
    DeploymentConfig &config = DeploymentConfig::instance();
    config.setValue(QStringLiteral("legacy/scriptsHost"), QStringLiteral("scripts.test.invalid"));
    config.setValue(QLatin1String(AuditReportDlg::DepositLogFolderKey), logFolder->path());
    fixture.testDb.execute(QStringLiteral("DELETE FROM OrdersToAdd"));
}

void TestAuditDeposits::cleanup()
{
    fixture.australia.reset();
}

// Runs one whole check and returns the texts of its boxes in the order shown. A caller that also
// needs titles or details, or that queues a handler of its own, passes its ModalAnswerer;
// otherwise a local one is used and lost on return.
QStringList TestAuditDeposits::runCheck(const QStringList &answers, ModalAnswerer *given)
{
    ModalAnswerer own;
    ModalAnswerer &answerer = given ? *given : own;
    // The report's day lies in 2024 while the check asks for windows from October 2016 to February
    // 2017: the windows do not follow the dates given here.
    AuditReportDlg dialog(fixture.db.get(), QDate(2024, 3, 10), QDate(2024, 3, 10),
                          QStringLiteral("Venue.country='Australia'"), AuditTestFixture::australianVenues(),
                          QStringLiteral("Australia"));
    dialog.requestTimeoutMs = 2000;
    // Forgets boxes seen earlier but must keep what the caller has queued:
    // unreadWindowsAreNeverCounted() puts its handler for the first box in before calling, and the
    // answers below queue up behind it.
    answerer.clearSeen();
    for (const QString &answer : answers)
        answerer.pressButton(answer);
    // click() returns only when the check is over, its modal boxes included. An answer queued
    // after this line would come too late.
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonVerifyDeposits"))->click();
    // Only a warning, as a row may give a spare answer on purpose. A test that must notice a
    // missing box compares the returned texts or the titles.
    if (answerer.pendingCount() != 0)
        qWarning() << "unused answers:" << answerer.pendingCount();
    return answerer.seenTexts();
}

QList<FakeRequest> TestAuditDeposits::detailsRequests() const
{
    QList<FakeRequest> found;
    for (const FakeRequest &request : fixture.australia.requests()) {
        if (request.path == QLatin1String("/bookings-details"))
            found << request;
    }
    return found;
}

QString TestAuditDeposits::logText() const
{
    // A count other than one is returned as text, "(0 logs)" for instance, so a test can expect
    // that no log was written. An empty string means something else: one log exists and holds
    // nothing.
    const QStringList logs = QDir(logFolder->path()).entryList({QStringLiteral("vornw_parties_log_*.txt")});
    if (logs.size() != 1)
        return QStringLiteral("(%1 logs)").arg(logs.size());
    QFile file(QDir(logFolder->path()).filePath(logs.first()));
    // Opened without QIODevice::Text, so the CR LF ends of the lines reach the comparison
    // unchanged on every platform.
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

void TestAuditDeposits::check_data()
{
    // Each entry gives the answer for the window starting on that day; windows without an entry
    // answer with no sites. Then come the SQL that fills OrdersToAdd (empty for none), the buttons
    // pressed, the text of every box in order, and the links opened, which are also the expected
    // log lines.
    QTest::addColumn<WindowReplies>("replies");
    QTest::addColumn<QString>("orders");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("links");

    const QString none = QStringLiteral("There are 0 bookings not in the database");
    const QString one = QStringLiteral("There are 1 bookings not in the database");
    const QString good = QStringLiteral("Good");
    // The name holds characters with a meaning in a query: an unencoded & would end the item, +
    // could be read as a space and # would start the fragment. The link must carry them as %26,
    // %2B and %23.
    const QString smith = siteReply("101", {{"55", "Smith & Sons+#1", "50"}});
    // The site's refid 55 appears as 1055, in the offer and in the link; rows in OrdersToAdd must
    // hold the reference in that longer form to match.
    const QString smithLink = Script
        + "bookingSiteUniqueId=101&bookingReferenceId=1055&bookingReferenceText=Smith%20%26%20Sons%2B%231"
          "&dateTimeForBooking=201611051030&price=50&details=&dateTimeDepositReceivedUTC=201611010915";
    const QString orderValues = QStringLiteral(
        "INSERT INTO OrdersToAdd (venueDbId, bookingSiteUniqueId, bookingReferenceId, bookingReferenceText, "
        "dateTimeOfOrderLocal, dateTimeOrderReceivedUTC, price) VALUES ");

    // The usual three boxes: the count, the offer, the comparison of sizes. The sizes stay 0 and 1
    // after "Add", because adding opens a link and the comparison uses what was read before.
    QTest::newRow("missing booking added, encoded and logged")
        << WindowReplies{"28/10/2016|" + smith} << QString() << QStringList{"OK", "Add", "OK"}
        << QStringList{one, "1055", "allDatabaseBookings.keys().size() is 0, and allServerBookings.keys().size() is 1"}
        << QStringList{smithLink};
    // The deposit goes into the link and the log as the site sent it, never cut to six
    // significant digits (12345.7, 1e+06).
    const auto depositLink = [](const QString &price) {
        return Script
            + "bookingSiteUniqueId=101&bookingReferenceId=1055&bookingReferenceText=Smith"
              "&dateTimeForBooking=201611051030&price=" + price + "&details=&dateTimeDepositReceivedUTC=201611010915";
    };
    for (const QString &deposit : {QStringLiteral("12345.67"), QStringLiteral("1000000"), QStringLiteral("0.25")}) {
        QTest::addRow("deposit of %s added whole", qPrintable(deposit))
            << WindowReplies{"28/10/2016|" + siteReply("101", {{"55", "Smith", deposit}})} << QString()
            << QStringList{"OK", "Add", "OK"}
            << QStringList{one, "1055", "allDatabaseBookings.keys().size() is 0, and allServerBookings.keys().size() is 1"}
            << QStringList{depositLink(deposit)};
    }
    // Two rows of one booking are added up before comparing: 25 + 25.000004 = 50.000004, which is
    // 0.000004 from the site's 50 and so within the limit. Neither row alone would match.
    QTest::newRow("amounts within 0.00001 match")
        << WindowReplies{"28/10/2016|" + smith}
        << orderValues + "(1, 101, '1055', 'Smith & Sons+#1', '2016-11-05 10:30:00', '2016-11-01 09:15:00', 25),"
                         "(1, 101, '1055', 'Smith & Sons+#1', '2016-11-05 10:30:00', '2016-11-01 09:15:00', 25.000004)"
        << QStringList{"OK", "OK"} << QStringList{none, good} << QStringList();
    // The reference id 1055 is the same on both sides, but Smyth is not Smith, so the booking
    // counts as missing. The sizes count sites, not bookings: site 101 on each side makes 1 and 1,
    // hence "Good".
    QTest::newRow("changed reference is missing; equal site counts still Size OK")
        << WindowReplies{"28/10/2016|" + smith}
        << orderValues + "(1, 101, '1055', 'Smyth', '2016-11-05 10:30:00', '2016-11-01 09:15:00', 50)"
        << QStringList{"OK", "Do Not Add", "OK"} << QStringList{one, "1055", good} << QStringList();
    // Neither 0.001 nor 0 counts as a deposit, so the server side holds no site while the database
    // side holds site 101. Booking 1077 is only in the database and is not reported: the count
    // covers site bookings the database lacks, not the reverse.
    QTest::newRow("deposit of 0.001 is no deposit; its site still asked")
        << WindowReplies{"28/10/2016|" + siteReply("101", {{"55", "Smith", "0.001"}, {"56", "Jones", "0"}})}
        << orderValues + "(1, 101, '1077', 'Brown', '2016-11-05 10:30:00', '2016-11-01 09:15:00', 20)"
        << QStringList{"OK", "OK"}
        << QStringList{none, "allDatabaseBookings.keys().size() is 1, and allServerBookings.keys().size() is 0"}
        << QStringList();
    // Neighbouring windows share a day, as the first ends on 10/11/2016 and the second starts on
    // it. A booking of that day arrives twice and must be counted and offered once.
    QTest::newRow("boundary day booking offered once")
        << WindowReplies{"28/10/2016|" + smith, "10/11/2016|" + smith} << QString() << QStringList{"OK", "Add", "OK"}
        << QStringList{one, "1055", "allDatabaseBookings.keys().size() is 0, and allServerBookings.keys().size() is 1"}
        << QStringList{smithLink};
    // Both bookings are missing, but "Cancel" on the first means the second is never offered,
    // where "Do Not Add" would refuse just the one. The last "OK" answers the sizes box, which
    // still counts both sites.
    QTest::newRow("cancel ends the walk, the sizes are still compared")
        << WindowReplies{"28/10/2016|" + smith, "15/02/2017|" + siteReply("102", {{"9", "Late", "10.5"}})} << QString()
        << QStringList{"OK", "Cancel", "OK"}
        << QStringList{QStringLiteral("There are 2 bookings not in the database"), "1055",
                       "allDatabaseBookings.keys().size() is 0, and allServerBookings.keys().size() is 2"}
        << QStringList();
    const QString unknownSites = QStringLiteral(
        "The bookings site named sites whose keys are not numbers, so their bookings are not checked:\n\n");
    // The key 1o1 has a letter in the middle. The box naming it comes before the count, and its
    // booking is not counted: the one offered comes from the second window.
    QTest::newRow("a site key that is no number is left out and told")
        << WindowReplies{"28/10/2016|" + siteReply("1o1", {{"55", "Smith", "50"}}), "10/11/2016|" + smith}
        << QString() << QStringList{"OK", "OK", "Add", "OK"}
        << QStringList{unknownSites + "1o1", one, "1055",
                       "allDatabaseBookings.keys().size() is 0, and allServerBookings.keys().size() is 1"}
        << QStringList{smithLink};
    // One answer more than the check asks for: a check that offered the other site's booking
    // would otherwise wait for ever on its last box.
    QTest::newRow("a site of no venue of the report is left out")
        << WindowReplies{"28/10/2016|" + siteReply("999", {{"77", "Other", "40"}}), "10/11/2016|" + smith}
        << QString() << QStringList{"OK", "Add", "OK", "OK"}
        << QStringList{one, "1055", "allDatabaseBookings.keys().size() is 0, and allServerBookings.keys().size() is 1"}
        << QStringList{smithLink};
    // Every window is read and holds no sites, which is not a failure: 0 sites on each side
    // compare as equal.
    QTest::newRow("no site answered: nothing to compare")
        << WindowReplies() << QString() << QStringList{"OK", "OK"} << QStringList{none, good} << QStringList();
}

void TestAuditDeposits::check()
{
    QFETCH(WindowReplies, replies);
    QFETCH(QString, orders);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, links);

    QMap<QString, QByteArray> byWindow;
    // Splits at the first bar only: section(0, 0) is the day before it and section(1) everything
    // after it, so a bar inside the JSON would survive. A second entry for the same day would
    // replace the first.
    for (const QString &reply : replies)
        byWindow.insert(reply.section(QLatin1Char('|'), 0, 0), reply.section(QLatin1Char('|'), 1).toUtf8());
    // The map is captured by value because the fake server keeps the handler after this function
    // has returned.
    fixture.answerBookingDetails([byWindow](const FakeRequest &request) {
        return FakeReply::json(byWindow.value(request.query.queryItemValue(QStringLiteral("f")),
                                              QByteArray(R"({"sites": {}})")));
    });
    if (!orders.isEmpty()) {
        QString error;
        QVERIFY2(fixture.testDb.execute(orders, &error), qPrintable(error));
    }

    // Has to exist before runCheck(), as the links are opened during the click.
    OpenedUrlRecorder opened;
    QCOMPARE(runCheck(answers), texts);
    QStringList openedLinks;
    // FullyEncoded keeps %20 and its like as sent; the default form would decode some of them and
    // hide an encoding mistake.
    for (const QUrl &url : opened.urls())
        openedLinks << url.toString(QUrl::FullyEncoded);
    QCOMPARE(openedLinks, links);
    // Each added link is one log line ending in CR LF.
    QString expectedLog;
    for (const QString &link : links)
        expectedLog += link + QStringLiteral("\r\n");
    // A row without links still expects one log, with nothing in it: the check creates the file
    // even when no booking is added.
    QCOMPARE(logText(), expectedLog);
}

// The check as above with this computer in Sydney: a booking whose times fall in the hour
// Sydney's clock skips (02:00 to 03:00 on 4 October 2026) or runs twice (5 April 2026), from
// the bookings site or from OrdersToAdd, is read, offered and sent on as the site gave it.
void TestAuditDeposits::timesOfThisComputersClockChange_data()
{
    QTest::addColumn<WindowReplies>("replies");
    QTest::addColumn<QString>("orders");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("links");

    const QString one = QStringLiteral("There are 1 bookings not in the database");
    const QString sizes = QStringLiteral("allDatabaseBookings.keys().size() is 0, and allServerBookings.keys().size() is 1");
    // Every window answers with the booking: the check offers it once.
    const auto everyWindow = [](const QString &reply) {
        WindowReplies replies;
        for (const char *first : {"28/10/2016", "10/11/2016", "25/11/2016", "05/12/2016", "19/12/2016",
                                  "31/12/2016", "15/01/2017", "31/01/2017", "15/02/2017"})
            replies << QLatin1String(first) + QLatin1Char('|') + reply;
        return replies;
    };
    const auto link = [](const QString &party, const QString &received) {
        return Script + "bookingSiteUniqueId=101&bookingReferenceId=1055&bookingReferenceText=Smith"
                        "&dateTimeForBooking=" + party + "&price=50&details=&dateTimeDepositReceivedUTC=" + received;
    };
    // 02:30 on that day does not exist in Sydney, so reading it as local time would shift it. The
    // link must still say 0230. The booking's dates lie far outside the windows and it is offered
    // all the same, so the site's answer is not filtered by date.
    QTest::newRow("updated in the gap")
        << everyWindow(siteReply("101", {{"55", "Smith", "50", "201611051030", "04-10-2026 02:30:00"}})) << QString()
        << QStringList{"OK", "Add", "OK"} << QStringList{one, "1055", sizes}
        << QStringList{link("201611051030", "202610040230")};
    // Here the party falls in the skipped hour and the update at 03:00, the first minute after it.
    // The two must stay different times in the link.
    QTest::newRow("party in the gap")
        << everyWindow(siteReply("101", {{"55", "Smith", "50", "202610040230", "04-10-2026 03:00:00"}})) << QString()
        << QStringList{"OK", "Add", "OK"} << QStringList{one, "1055", sizes}
        << QStringList{link("202610040230", "202610040300")};
    QTest::newRow("updated in the overlap")
        << everyWindow(siteReply("101", {{"55", "Smith", "50", "202604050230", "05-04-2026 02:30:00"}})) << QString()
        << QStringList{"OK", "Add", "OK"} << QStringList{one, "1055", sizes}
        << QStringList{link("202604050230", "202604050230")};
    // The same booking from both sides, with both times in the skipped hour, must still match:
    // none is missing, and one site on each side gives "Good".
    QTest::newRow("stored in the gap")
        << everyWindow(siteReply("101", {{"55", "Smith", "50", "202610040230", "04-10-2026 02:30:00"}}))
        << QStringLiteral("INSERT INTO OrdersToAdd (venueDbId, bookingSiteUniqueId, bookingReferenceId, "
                          "bookingReferenceText, dateTimeOfOrderLocal, dateTimeOrderReceivedUTC, price) VALUES "
                          "(1, 101, '1055', 'Smith', '2026-10-04 02:30:00', '2026-10-04 02:30:00', 50)")
        << QStringList{"OK", "OK"} << QStringList{"There are 0 bookings not in the database", "Good"}
        << QStringList();
}

void TestAuditDeposits::timesOfThisComputersClockChange()
{
    // A named object, so that the zone holds until check() has finished. check() works here
    // because QFETCH reads the row of the test now running, and both tables have the same columns.
    const LocalTimeZone zone("Australia/Sydney");
    check();
}

void TestAuditDeposits::requestsAreSignedPerWindow()
{
    // No handler is set, so each window gets the fixture's default reply, whose sites hold no
    // bookings. The boxes are ignored: only the requests matter here.
    runCheck({"OK", "OK"});
    const QList<FakeRequest> requests = detailsRequests();
    QCOMPARE(requests.size(), 9);
    QStringList windows;
    for (const FakeRequest &request : requests) {
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QStringLiteral("/bookings-details"));
        // One id for each venue, in the map's order of venues 1, 2, 4 and 6. Site 101 stands twice
        // because venues 1 and 6 share it; duplicates are not removed.
        QCOMPARE(request.query.queryItemValue(QStringLiteral("i")), QStringLiteral("101,102,104,101"));
        windows << request.query.queryItemValue(QStringLiteral("f")) + "-" + request.query.queryItemValue(QStringLiteral("t"));
    }
    QCOMPARE(windows.first(), QStringLiteral("28/10/2016-10/11/2016"));
    QCOMPARE(windows.at(4), QStringLiteral("19/12/2016-31/12/2016"));
    QCOMPARE(windows.last(), QStringLiteral("15/02/2017-28/02/2017"));
    QCOMPARE(requests.first().query.queryItemValue(QStringLiteral("k")),
             QStringLiteral("73cadc7f69b65e364007dc7e6c915ecb"));
}

void TestAuditDeposits::offeredBookingIsPlainSelectableText()
{
    const FakeReply ann = FakeReply::json(siteReply("101", {{"<b>7</b>", "Ann", "30"}}).toUtf8());
    fixture.answerBookingDetails([ann](const FakeRequest &) { return ann; });
    ModalAnswerer answerer;
    // Starts as a value other than the expected one, so the comparison fails if the handler never
    // runs.
    Qt::TextFormat format = Qt::AutoText;
    Qt::TextInteractionFlags flags;
    answerer.pressButton(QStringLiteral("OK"));
    // Stands between the two "OK" answers because the offer is the second box, after the count and
    // before the sizes. Rejecting it lets the check go on without adding the booking.
    answerer.handle([&](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        format = box->textFormat();
        flags = box->textInteractionFlags();
        box->reject();
    });
    answerer.pressButton(QStringLiteral("OK"));
    AuditReportDlg dialog(fixture.db.get(), QDate(2024, 3, 10), QDate(2024, 3, 10),
                          QStringLiteral("Venue.country='Australia'"), AuditTestFixture::australianVenues(),
                          QStringLiteral("Australia"));
    const QString before = qApp->styleSheet();
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonVerifyDeposits"))->click();
    // value(1) gives an empty text when fewer boxes came, so the comparison fails where at(1)
    // would assert. The tags must appear as typed, not as bold text.
    QCOMPARE(answerer.seenTexts().value(1), QStringLiteral("10<b>7</b>"));
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(flags, Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    // The application's own style stays as it was.
    QCOMPARE(qApp->styleSheet(), before);
}

void TestAuditDeposits::failedStatementEndsTheCheck()
{
    const FakeReply smithReply = FakeReply::json(siteReply("101", {{"55", "Smith", "50"}}).toUtf8());
    fixture.answerBookingDetails([smithReply](const FakeRequest &) { return smithReply; });
    HiddenTable hidden(fixture.testDb, QStringLiteral("OrdersToAdd"));
    QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
    ModalAnswerer answerer;
    OpenedUrlRecorder opened;
    const QStringList texts = runCheck({"OK"}, &answerer);
    // The table is put back before anything is compared, since a failed comparison leaves the
    // function at once and later tests need OrdersToAdd.
    QVERIFY2(hidden.restore(), qPrintable(hidden.error()));
    // Only the error: no booking is offered as missing.
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Query Error")});
    QVERIFY2(texts.first().startsWith(QStringLiteral("The head office's deposit orders could not be read.")),
             qPrintable(texts.first()));
    // Text and details are searched together, so the statement and the database's own words may
    // stand in either.
    const QString told = texts.first() + answerer.seenDetails().first();
    QVERIFY2(told.contains(QStringLiteral("FROM OrdersToAdd")), qPrintable(told));
    QVERIFY(told.contains(QStringLiteral("OrdersToAdd' doesn't exist")));
    QVERIFY(opened.urls().isEmpty());
    // The log is not created until the orders have been read, unlike a finished check with nothing
    // added, which leaves an empty one.
    QCOMPARE(logText(), QStringLiteral("(0 logs)"));
}

void TestAuditDeposits::failedWindowsAndLogAreToldFirst()
{
    const QByteArray smith = siteReply("101", {{"55", "Smith", "50"}}).toUtf8();
    fixture.answerBookingDetails([smith](const FakeRequest &request) {
        const QString from = request.query.queryItemValue(QStringLiteral("f"));
        // Two kinds of failure in one run: a server error here, and below an answer that arrives
        // but is not JSON. Both count as windows not read, which makes the 2 of 9 in the box.
        if (from == QLatin1String("25/11/2016"))
            return FakeReply::withStatus(500, "down");
        if (from == QLatin1String("19/12/2016"))
            return FakeReply::ok("<html>busy</html>");
        return FakeReply::json(smith);
    });
    // The folder's parent does not exist, so the log cannot be opened. init() sets a usable folder
    // again before the next test.
    DeploymentConfig::instance().setValue(QLatin1String(AuditReportDlg::DepositLogFolderKey),
                                          logFolder->path() + QStringLiteral("/missing/folder"));
    ModalAnswerer answerer;
    OpenedUrlRecorder opened;
    // Five boxes: windows not read, log error, count, offer, and a last one for the sizes. The
    // offer is therefore texts.at(3).
    const QStringList texts = runCheck({"OK", "OK", "OK", "Add", "OK"}, &answerer);
    QCOMPARE(answerer.seenTitles().mid(0, 3), (QStringList{"Error Getting Booking Details", "Log File Error", "Here"}));
    // The box of a failed read says what was not read, then each window not read and why.
    QVERIFY2(texts.first().startsWith(QStringLiteral("The bookings of 2 of the 9 windows of days could not be "
                                                     "read.\n\nOnly the bookings of the windows read are "
                                                     "checked.\n")),
             qPrintable(texts.first()));
    const QString details = texts.first() + answerer.seenDetails().first();
    QVERIFY2(details.contains(QStringLiteral("25/11/2016 to 05/12/2016")), qPrintable(details));
    QVERIFY(details.contains(QStringLiteral("19/12/2016 to 31/12/2016: The reply is not readable")));
    // The window from 28/10/2016 was read, so its day must not be listed among the failures.
    QVERIFY(!details.contains(QStringLiteral("28/10/2016")));
    QVERIFY(texts.at(1).contains(QStringLiteral("missing/folder")));
    QCOMPARE(texts.at(3), QStringLiteral("1055"));
    // The booking can still be added; it just is not logged.
    QCOMPARE(opened.urls().size(), 1);
}

void TestAuditDeposits::unreadWindowsAreNeverCounted_data()
{
    QTest::addColumn<QStringList>("failingWindows");
    QTest::addColumn<FakeReply>("failure");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("titles");
    // The texts seen after the first box, which tells the windows not read.
    QTest::addColumn<QStringList>("laterTexts");
    // What the first box must hold: the failed windows and why.
    QTest::addColumn<QStringList>("reasonParts");

    QStringList everyWindow;
    for (const char *day : {"28/10/2016", "10/11/2016", "25/11/2016", "05/12/2016", "19/12/2016",
                            "31/12/2016", "15/01/2017", "31/01/2017", "15/02/2017"})
        everyWindow << QLatin1String(day);
    const QString siteMessage = QStringLiteral("Bookings could not be read: ERROR 1582 (42000)");
    const FakeReply refused = FakeReply::json(ApiEnvelope::failure(siteMessage));
    // The site's own words reach the user; nothing is counted and no sizes are compared.
    QTest::newRow("every window refused by the site")
        << everyWindow << refused << QStringList{"OK"} << QStringList{"Error Getting Booking Details"}
        << QStringList()
        << QStringList{"The bookings of all 9 windows of days could not be read.\n\nNo deposit was checked.",
                       "28/10/2016 to 10/11/2016: " + siteMessage,
                       "15/02/2017 to 28/02/2017: " + siteMessage};
    // The expected part stops after the colon: the row demands that a reason follows the window's
    // days, without fixing its words.
    QTest::newRow("every window a server error")
        << everyWindow << FakeReply::withStatus(500, "down") << QStringList{"OK"}
        << QStringList{"Error Getting Booking Details"} << QStringList()
        << QStringList{"The bookings of all 9 windows of days could not be read.\n\nNo deposit was checked.",
                       "05/12/2016 to 19/12/2016: "};
    // The window that was read holds a booking the database lacks: it is offered, counted as
    // found in the windows read, and the sites are not compared.
    QTest::newRow("one window refused")
        << QStringList{"25/11/2016"} << refused << QStringList{"OK", "OK", "Do Not Add", "OK"}
        << QStringList{"Error Getting Booking Details", "Here", "", "Size Not Compared"}
        << QStringList{"In the 8 of the 9 windows of days that could be read, there are 1 bookings not in the "
                       "database",
                       "1055",
                       "The numbers of sites are not compared, as 1 of the 9 windows of days could not be "
                       "read."}
        << QStringList{"The bookings of 1 of the 9 windows of days could not be read.",
                       "25/11/2016 to 05/12/2016: " + siteMessage};
    // A window whose bookings come in another form is not read either: no booking is offered
    // for adding without its date, and no deposit is taken for none.
    const QString unread = QStringLiteral("25/11/2016 to 05/12/2016: The server's answer could not be read: its member ");
    // The trailing space, here and after each member path below, makes the path end there, so a
    // longer member name would not pass.
    const struct {
        const char *tag;
        QStringList booking;
        const char *member;
    } oddBookings[] = {
        {"one window with a deposit that is no number", {"56", "Jones", "n/a"}, "sites.101.bookings.b0.deposit "},
        {"one window with a party date in another form", {"56", "Jones", "20", "05/11/2016 10:30"}, "sites.101.bookings.b0.datetime "},
    };
    // The odd booking of Jones makes its whole window count as not read. The one booking still
    // counted is Smith, from the window of 28/10/2016.
    for (const auto &odd : oddBookings)
        QTest::newRow(odd.tag)
            << QStringList{"25/11/2016"} << FakeReply::json(siteReply("101", {odd.booking}).toUtf8())
            << QStringList{"OK", "OK", "Do Not Add", "OK"}
            << QStringList{"Error Getting Booking Details", "Here", "", "Size Not Compared"}
            << QStringList{"In the 8 of the 9 windows of days that could be read, there are 1 bookings not in the "
                           "database",
                           "1055",
                           "The numbers of sites are not compared, as 1 of the 9 windows of days could not be "
                           "read."}
            << QStringList{"The bookings of 1 of the 9 windows of days could not be read.",
                           unread + QLatin1String(odd.member)};
}

void TestAuditDeposits::unreadWindowsAreNeverCounted()
{
    QFETCH(QStringList, failingWindows);
    QFETCH(FakeReply, failure);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, laterTexts);
    QFETCH(QStringList, reasonParts);
    const QByteArray smith = siteReply("101", {{"55", "Smith", "50"}}).toUtf8();
    fixture.answerBookingDetails([=](const FakeRequest &request) {
        if (request.path != QLatin1String("/bookings-details"))
            return FakeReply::json(R"({"sites": {}})");
        const QString from = request.query.queryItemValue(QStringLiteral("f"));
        if (failingWindows.contains(from))
            return failure;
        // Only the first window holds a booking, so when another one fails there is exactly one to
        // count and offer.
        return FakeReply::json(from == QLatin1String("28/10/2016") ? smith : QByteArray(R"({"sites": {}})"));
    });
    ModalAnswerer answerer;
    OpenedUrlRecorder opened;
    // The box of the windows not read, told as any failed read: it names what was not read
    // first and fits the screen with its details.
    SeenMessageBox box;
    answerer.handle(noteMessageBox(&box));
    // The handler above takes the first box, so the row's first answer is left out. Passing it too
    // would shift every later answer by one box.
    const QStringList texts = runCheck(answers.mid(1), &answerer);
    QCOMPARE(answerer.seenTitles(), titles);
    QCOMPARE(texts.mid(1), laterTexts);
    QVERIFY2(box.text.startsWith(reasonParts.first()), qPrintable(box.text));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QVERIFY2(box.fitsScreen(), qPrintable(box.sizeText()));
    for (const QString &part : reasonParts)
        QVERIFY2((box.text + box.details).contains(part), qPrintable(part + " not in: " + box.text + box.details));
    // The windows answered with an empty sites object were read; an empty answer must not be told
    // as a failure.
    QVERIFY2(!box.details.contains(QStringLiteral("holds no sites")), qPrintable(box.details));
    // A failed window neither stops the ones after it nor is asked again, even when all nine fail.
    QCOMPARE(detailsRequests().size(), 9);
    QVERIFY(opened.urls().isEmpty());
    // A check that read nothing writes no log of added bookings.
    QCOMPARE(logText(), laterTexts.isEmpty() ? QStringLiteral("(0 logs)") : QString());
}

void TestAuditDeposits::missingValuesAreNamed()
{
    // All three values are emptied at once to show that a single box names them together, not one
    // for each run.
    DeploymentConfig &config = DeploymentConfig::instance();
    config.setValue(QLatin1String(BookingsSite::DetailsTagKey), QString());
    config.setValue(QLatin1String(AuditReportDlg::DepositLogFolderKey), QString());
    config.setValue(QStringLiteral("legacy/scriptsHost"), QString());
    ModalAnswerer answerer;
    const QStringList texts = runCheck({"OK"}, &answerer);
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Deposit Check")});
    for (const char *key : {"bookings/detailsTag", "audit/depositLogFolder", "legacy/scriptsHost"})
        QVERIFY2(texts.first().contains(QLatin1String(key)), qPrintable(texts.first()));
    // The values are checked before the first request, so the site is not asked for details in
    // vain.
    QCOMPARE(detailsRequests().size(), 0);
}

TARN_TEST_MAIN(TestAuditDeposits)

#include "tst_AuditDeposits.moc"
