/*
 * Plays whole commission invoice runs against a test MySQL database and two local HTTP servers,
 * then checks the boxes shown, the JSON posted and the last invoice dates left in the Venue table.
 * run() works through modal dialogs, so a test queues its answers beforehand, in the order the
 * dialogs will open, and inspects the results once run() has returned. The servers and the
 * configuration are set up once for the class; the rows, the server replies and the start window
 * are renewed before each test. A venue's stamp in the database is the central outcome: it tells
 * whether the run counted that venue as done. A few tests call static helpers alone and open no
 * dialog.
 */
#include "CallByName.h"
#include "ClockHelpers.h"
#include "CommissionInvoiceRun.h"
#include "Database.h"
#include "DatabaseTestFixture.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "HeldLock.h"
#include "HiddenTable.h"
#include "ModalAnswerer.h"
#include "MysqlDropProxy.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSpinBox>
#include <QTreeView>
#include <QtCrypto>
#include <QtTest>

#include <memory>

namespace {

// Five Australian venues invoiced for March 2024 (10% standard commission, 10% GST):
//   1 Penrith    sales: Jump Pass $110 on 5 March, Party $220 (always the standard rate) on 17 March
//   2 Parramatta no live customer id
//   3 Blacktown  its sales cannot be read (injected by the test)
//   4 Liverpool  no sales in March
//   5 Camden     invoiced by another run while this one goes on (changed by the test)
const char *const RunData = R"SQL(
INSERT INTO Venue (venueDbId, name, userId, country, region, taxRate, siteCommissionRate,
                   siteNameForXero, xeroCustomerId, xeroSandboxCustomerId,
                   invoiceLastGeneratedDateTimeUTC) VALUES
    (1, 'Penrith', 'pen', 'Australia', 'New South Wales', 10, 10, 'Penrith Site', 'cust-1', 'sb-1', '2024-02-29 23:00:00'),
    (2, 'Parramatta', 'par', 'Australia', 'New South Wales', 10, 10, 'Parramatta Site', '', 'sb-2', NULL),
    (3, 'Blacktown', 'bla', 'Australia', 'New South Wales', 10, 10, 'Blacktown Site', 'cust-3', '', '2024-02-29 23:00:00'),
    (4, 'Liverpool', 'liv', 'Australia', 'New South Wales', 10, 10, 'Liverpool Site', 'cust-4', 'sb-4', '2024-02-29 23:00:00'),
    (5, 'Camden', 'cam', 'Australia', 'New South Wales', 10, 10, 'Camden Site', 'cust-5', 'sb-5', '2024-02-29 23:00:00');
INSERT INTO Product (venueProductDbId, venueDbId, name, numberOfPeople, numberOfWristbands, price,
                     active, productCommissionRate) VALUES
    (11, 1, 'Jump Pass', 1, 1, 110, 1, NULL),
    (12, 1, 'Party', 10, 10, 220, 1, -1),
    (31, 3, 'Jump Pass', 1, 1, 110, 1, NULL),
    (51, 5, 'Jump Pass', 1, 1, 110, 1, NULL);
INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, postponeInvoice, removedByCustomer) VALUES
    (101, 1, '2024-03-05 10:00:00', 0, 0),
    (102, 1, '2024-03-17 10:00:00', 0, 0),
    (103, 1, '2024-04-02 10:00:00', 0, 0),
    (301, 3, '2024-03-06 10:00:00', 0, 0),
    (501, 5, '2024-03-07 10:00:00', 0, 0);
INSERT INTO OrderProduct (orderDbId, venueDbId, venueProductDbId, numberOfPeople, numberOfWristbands, price) VALUES
    (101, 1, 11, 1, 1, 110),
    (102, 1, 12, 10, 10, 220),
    (103, 1, 11, 1, 1, 110),
    (301, 3, 31, 1, 1, 110),
    (501, 5, 51, 1, 1, 110);
)SQL";

// The stamp RunData gives venues 1, 3, 4 and 5, in the same text form that stampOf() returns. A
// venue that still compares equal to it after a run was not stamped. If the seed rows change, this
// text must change with them.
const QString OldStamp = QStringLiteral("2024-02-29 23:00:00");

// Takes the desc of each line item in posted order. A missing array yields an empty list and a
// missing desc an empty string, so a malformed invoice shows up as a failed comparison with the
// texts it did have.
QStringList descriptions(const QJsonObject &invoice)
{
    QStringList texts;
    for (const QJsonValue &line : invoice.value(QStringLiteral("lineItemsArray")).toArray())
        texts.append(line.toObject().value(QStringLiteral("desc")).toString());
    return texts;
}

} // namespace

// Qt Test calls the private slots by name: initTestCase() once, init() before each test and each
// data row, and a slot ending in _data to supply the rows of its namesake. The helpers above the
// slots stay outside that section so that they are not run as tests.
class TestCommissionInvoiceRun : public QObject
{
    Q_OBJECT

private:
    // Owned here and deleted by hand in cleanupTestCase(). Tests use it to change rows and read
    // results beside the run, which works through db.
    TestDatabase *testDb = nullptr;
    // The connection most runs are given. Tests that need a short lock wait or a connection that
    // breaks open one of their own, so this one stays usable for the tests after them.
    std::unique_ptr<Database> db;
    FakeHttpServer liveServer;
    // Kept apart from liveServer so that a test can show not only that a request was sent but that
    // it went to the right place.
    FakeHttpServer sandboxServer;
    QStringList seenLines; // the verification dialog's lines of the last run
    // The window the runs of a test start from: what one run may have made, a later run
    // from it does not make again.
    std::unique_ptr<QObject> startWindow;

    // The venues of the given ids as the program loads them.
    QMap<int, VenueRecord> venues(const QList<int> &ids)
    {
        QMap<int, VenueRecord> all;
        // QVERIFY returns without a value when it fails, which does not compile in a function that
        // returns a map, so the function behind the macro is called directly. A failure is
        // recorded, but execution goes on and the caller gets venues made from whatever was
        // loaded.
        QTest::qVerify(db->getVenues(all), "db->getVenues(all)", qPrintable(db->lastError), __FILE__, __LINE__);
        QMap<int, VenueRecord> chosen;
        // An id that is not in the table is still inserted, with a default VenueRecord. The result
        // is ordered by id, whatever the order of the list passed in.
        for (int id : ids)
            chosen.insert(id, all.value(id));
        return chosen;
    }

    // Settings for a run over March 2024. The venues are read from the database at this call, so a
    // row that a test changes afterwards looks to the run like work done by someone else in the
    // meantime.
    CommissionInvoiceRun::Settings marchRun(const QList<int> &ids, bool testServer = false)
    {
        CommissionInvoiceRun::Settings settings;
        settings.venues = venues(ids);
        settings.firstDay = QDate(2024, 3, 1);
        settings.lastDay = QDate(2024, 3, 31);
        settings.defaultDueDate = QDate(2024, 4, 8);
        // The region and the testServer flag are chosen together: the region decides where and
        // with which theme the invoices go, and the flag is handed to the run separately. The
        // "Site" passed here comes back as trackingName in the sandbox invoices.
        settings.region = testServer ? InvoicingRegion::sandbox(QStringLiteral("Site"))
                                     : InvoicingRegion::australia();
        settings.testServer = testServer;
        // Runs made within one test share this window, which lets a second run know what the first
        // may already have created. init() replaces it, so nothing carries over to the next test.
        settings.startedFrom = startWindow.get();
        return settings;
    }

    // Answers the run's opening: variations No, due date (optionally changed), Proceed.
    void answerOpening(ModalAnswerer &answerer, const QDate &dueDate = QDate())
    {
        // The queue order is the dialog order: variations, due date, verification. The three take
        // positions 0 to 2 in the answerer's seen lists, which is why the tests look for a run's
        // own boxes from index 3 on.
        answerer.pressButton(QMessageBox::No);
        answerer.handle([dueDate](QWidget *dialog) {
            if (dueDate.isValid())
                dialog->findChild<QCalendarWidget *>(QStringLiteral("calendarWidget"))
                    ->setSelectedDate(dueDate);
            // The handler receives a plain QWidget pointer, which has no accept(), so the slot is
            // called by its name. When no due date was passed, the calendar is accepted as the
            // dialog opened it.
            TARN_CALL_BY_NAME(dialog, "accept");
        });
        answerVerification(answerer);
    }

    // Queues a handler that copies the dialog's lines into seenLines and then proceeds. It runs
    // later, inside run(), so seenLines holds nothing new until the run has reached that dialog.
    void answerVerification(ModalAnswerer &answerer)
    {
        answerer.handle([this](QWidget *dialog) {
            // Without this, a second verification in one test would append to the lines of the
            // first.
            seenLines.clear();
            // The rows are read from the view's model before Proceed is clicked, because the click
            // ends the dialog.
            QAbstractItemModel *model =
                dialog->findChild<QListView *>(QStringLiteral("listView"))->model();
            for (int row = 0; row < model->rowCount(); ++row)
                seenLines.append(model->index(row, 0).data().toString());
            dialog->findChild<QPushButton *>(QStringLiteral("pushButtonProceed"))->click();
        });
    }

    // Reads the stamp through testDb rather than through the run's own connection, so it shows
    // what the server has stored. A stored NULL becomes the text NULL, which lets one string
    // comparison tell "never invoiced" from any date.
    QString stampOf(int venueId)
    {
        const QVariant value = testDb->scalar(
            QStringLiteral("SELECT invoiceLastGeneratedDateTimeUTC FROM Venue WHERE venueDbId=%1")
                .arg(venueId));
        return value.isNull() ? QStringLiteral("NULL")
                              : value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }

    // The stamp is the program's UTC (this machine's time and the clock offset it keeps),
    // compared as a wall-clock reading: read back as local time, a stamp in the hour that a
    // daylight-saving change repeats would be taken for the other one.
    bool stampedJustNow(int venueId)
    {
        const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
        // The text NULL does not match the format, so a venue that was never stamped gives an
        // invalid QDateTime here.
        QDateTime stamp = QDateTime::fromString(stampOf(venueId), format);
        // fromString() yields local time; setTimeSpec() relabels the same clock reading as UTC
        // without shifting it.
        stamp.setTimeSpec(Qt::UTC);
        // The current time is converted as the program does it, then its date and time are
        // relabelled as UTC like the stamp's. Both sides are then plain readings that can be
        // subtracted whatever this machine's time zone is.
        const QDateTime programNow = toUtcDateTime(QDateTime::currentDateTime());
        const QDateTime now(programNow.date(), programNow.time(), Qt::UTC);
        // isValid() is needed because secsTo() returns 0 for an invalid date, which would pass as
        // "just now". The two minutes allow for a slow run: a stamp of 10:00:00 read at 10:01:30
        // differs by 90 seconds and passes, while the seeded February stamp is far outside.
        return stamp.isValid() && qAbs(stamp.secsTo(now)) < 120;
    }

    // Looks at the last request alone, so a test that cares about repeats must check
    // requestCount() as well. A body that is not JSON gives an empty array.
    QJsonArray postedInvoices(const FakeHttpServer &server)
    {
        return QJsonDocument::fromJson(server.lastRequest().body).object().value("invoices").toArray();
    }

    // Wraps the run's sales reader so that one venue fails while the others still read real rows.
    // It recognises the venue by database->venueId, so it must be given the same Database the run
    // works with, and that object must outlive the run.
    static void failSalesOfVenue(CommissionInvoiceRun &run, Database *database, int venueId)
    {
        // The reader is copied before it is replaced. Calling run.salesReader from inside the new
        // function would call itself without end.
        const CommissionInvoiceBuilder::SalesReader real = run.salesReader;
        run.salesReader = [real, database, venueId](const QDateTime &from, const QDateTime &to,
                                                    QList<CommissionSalesRow> *rows,
                                                    QString *errorText) {
            // Returning false with a text is how a reader reports failure. The text is the one the
            // MySQL client library gives for a connection lost during a query, which the run is
            // expected to put into its own words.
            if (database->venueId == venueId) {
                *errorText = QStringLiteral("Lost connection to MySQL server during query");
                return false;
            }
            return real(from, to, rows, errorText);
        };
    }

private slots:
    void initTestCase()
    {
        // The expected texts hold dollar amounts and English day and month names, so the locale is
        // set here and not left to the machine the tests run on.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
        testDb = new TestDatabase;
        TARN_REQUIRE_DATABASE(*testDb);
        // Comes before Database::fromDeployment(), which takes its connection values from the
        // deployment configuration.
        testDb->configureDeployment();
        QString error;
        db = Database::fromDeployment(nullptr, &error);
        QVERIFY2(db && db->lastError.isEmpty(), qPrintable(error));
        // Local bounds are UTC bounds: the clock offset measured at login is 0.
        QSettings(QStringLiteral("Vornholm"), QStringLiteral("TARN"))
            .setValue(QStringLiteral("TimeDiff_Sec_From_UTC"), 0);

        // The fake servers' addresses are known only now, so they are written into the
        // configuration at run time. The live and sandbox themes differ on purpose: the theme in a
        // posted invoice shows which region's values were used.
        DeploymentConfig &config = DeploymentConfig::instance();
        config.setValue("invoicing/australiaHost", liveServer.hostAndPort());
        config.setValue("invoicing/sandboxHost", sandboxServer.hostAndPort());
        config.setValue("invoicing/australiaBrandingThemeId", "theme-au");
        config.setValue("invoicing/sandboxBrandingThemeId", "theme-sandbox");
        config.setValue("invoicing/userName", "tarn-admin");
        config.setValue("invoicing/signingKey", "123e4567-e89b-12d3-a456-426614174000");
    }

    // Runs before each data row too, so the rows of one table cannot influence each other.
    void init()
    {
        liveServer.reset();
        sandboxServer.reset();
        seenLines.clear();
        startWindow = std::make_unique<QObject>();
        // The tables are emptied first because RunData inserts fixed ids; rows left from the last
        // test would collide with them.
        QVERIFY(testDb->truncateAll());
        QString error;
        QVERIFY2(testDb->execute(QString::fromLatin1(RunData), &error), qPrintable(error));
    }

    void verificationShowsRatesWhole_data()
    {
        // Doubles, so that the texts expected below also test how a rate is turned into text. 17
        // March 2024, the date in the lines, is a Sunday.
        QTest::addColumn<double>("standard");
        QTest::addColumn<double>("variation");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("whole and half") << 10.0 << 7.5 << QStringList{"Kew @ 10%", "        Sun Mar 17 2024 @ 7.5% (Fair)"};
        // Six significant digits showed 12.3457% and 9.87654%.
        QTest::newRow("rates of more than six significant digits")
            << 12.3456789 << 9.87654321 << QStringList{"Kew @ 12.3456789%", "        Sun Mar 17 2024 @ 9.87654321% (Fair)"};
    }

    // The rates the user confirms before a run are the rates the run charges.
    void verificationShowsRatesWhole()
    {
        QFETCH(double, standard);
        QFETCH(double, variation);
        QFETCH(QStringList, lines);
        // Only the id, the name and the rate are filled in; the expected lines need nothing else.
        // The variation is tied to the venue by the map key 3.
        VenueRecord kew;
        kew.venueDbId = 3;
        kew.name = QStringLiteral("Kew");
        kew.siteCommissionRate = standard;
        QMultiMap<int, CommissionVariation> variations;
        variations.insert(3, CommissionVariation{QDate(2024, 3, 17), variation, QStringLiteral("Fair")});
        // The function is static and takes its input as arguments, so neither the database nor a
        // dialog takes part.
        QCOMPARE(CommissionInvoiceRun::verificationLines({{3, kew}}, variations), lines);
    }

    // One run in which the five venues end in five different ways. Penrith and Liverpool are
    // invoiced and stamped; Parramatta, Blacktown and Camden are passed over for three different
    // reasons and keep the stamps they had.
    void onlyConfirmedVenuesAreStamped()
    {
        // Two numbered invoices, as many as this run sends. With fewer, the run would count as
        // unconfirmed and stamp none of them, which unconfirmedInvoicesStampNothing() covers.
        liveServer.setDefaultReply(FakeReply::json(R"({"invoices":[{"invoiceNumber":"INV-1"},{"invoiceNumber":"INV-2"}]})"));
        // The venues are loaded in this statement, so the UPDATE below comes after the run took
        // Camden's old date and counts as a change.
        CommissionInvoiceRun run(db.get(), marchRun({1, 2, 3, 4, 5}));
        failSalesOfVenue(run, db.get(), 3);
        // Another run invoices Camden after this one loaded its venues.
        QVERIFY(testDb->execute("UPDATE Venue SET invoiceLastGeneratedDateTimeUTC='2024-04-01 09:00:00' "
                                "WHERE venueDbId=5"));

        ModalAnswerer answerer;
        answerOpening(answerer, QDate(2024, 4, 15));
        answerer.pressButton(QMessageBox::Ok);  // Parramatta: no customer id
        answerer.pressButton(QMessageBox::Yes); // Liverpool: a $0 invoice
        answerer.pressButton(QMessageBox::Yes); // Camden changed: go on with the others
        answerer.pressButton(QMessageBox::Ok);  // Blacktown: sales query failed, told after the venues
        answerer.pressButton(QMessageBox::Ok);  // Complete
        run.run();

        // The whole list of titles is compared, so an extra, missing or reordered box fails the
        // test. Blacktown has a lower id than Liverpool and Camden, yet its box comes after
        // theirs: sales failures are told once the venues have been gone through.
        QCOMPARE(answerer.seenTitles(),
                 (QStringList{"Variations", "Select Date", "Verify Stadium Commissions",
                              "Customer Not Set Up", "Nothing To Invoice", "TARN Admin",
                              "Exec Error - Sales Query", "Complete"}));
        // Indexes 0 to 2 are the opening dialogs, so the first box about a venue is at 3.
        const QStringList texts = answerer.seenTexts();
        QCOMPARE(texts.at(3), QStringLiteral("No Xero Customer Id for venue Parramatta - not processing"));
        QCOMPARE(texts.at(4), QStringLiteral("There was nothing to invoice for Liverpool.  Do you want "
                                             "an invoice of $0 generated?"));
        QVERIFY(texts.at(5).startsWith("The last invoice generated Date for Camden has changed"));
        // The client library's words for a connection that broke or a server that sent no
        // answer are told in the program's words, the library's own in the details.
        QCOMPARE(texts.at(6), QStringLiteral("The sales of Blacktown could not be read.\n\nThe database "
                                             "server did not answer within 300 seconds, or the "
                                             "connection to it broke while it worked on a "
                                             "statement.\nInvoice NOT generated."));
        QCOMPARE(answerer.seenDetails().at(6), QStringLiteral("Lost connection to MySQL server during query"));
        // The failure of the sales read warns, once: the closing box does not tell it again,
        // but names each venue passed over, so the run does not read as done for all.
        QCOMPARE(texts.at(7), QStringLiteral("Process Complete.\n\nNo invoice was made for "
                                             "Parramatta, Blacktown, Camden."));
        QCOMPARE(answerer.seenIcons().at(7), QMessageBox::Warning);
        QCOMPARE(answerer.seenIcons().at(6), QMessageBox::Warning);
        QCOMPARE(seenLines, (QStringList{"Penrith @ 10%", "Parramatta @ 10%", "Blacktown @ 10%",
                                         "Liverpool @ 10%", "Camden @ 10%"}));

        // Both invoices travel in one request, in the order of the venue ids.
        QCOMPARE(liveServer.requestCount(), 1);
        const QJsonArray invoices = postedInvoices(liveServer);
        QCOMPARE(invoices.size(), 2);
        const QJsonObject penrith = invoices.at(0).toObject();
        QCOMPARE(penrith.value("customerId").toString(), QStringLiteral("cust-1"));
        // The date picked in the dialog, 15 April, wins over the 8 April that marchRun() sets as
        // the default.
        QCOMPARE(penrith.value("dueDateYYYYMMDD").toString(), QStringLiteral("2024-04-15"));
        QCOMPARE(penrith.value("brandingThemeId").toString(), QStringLiteral("theme-au"));
        // Prices include 10% GST: 110 / 1.1 = 100 and 220 / 1.1 = 200, together $300.00. The order
        // of 2 April lies outside the run's days; had it been counted, the total would be $400.00.
        QCOMPARE(penrith.value("reference").toString(),
                 QStringLiteral("Penrith Commission for 01 Mar 2024-31 Mar 2024 (Total $300.00 ex GST)"));
        QCOMPARE(descriptions(penrith),
                 (QStringList{"Commission for the Period: 01 Mar 2024-31 Mar 2024",
                              "Total Sales: $300.00 ex GST", "Jump Pass (10% Commission of $100.00)",
                              "Party (10% Commission of $200.00)"}));
        // Liverpool comes second though its id is 4, because the venues passed over leave no gap
        // in the array. Its $0 invoice holds the two heading lines and no product line.
        const QJsonObject liverpool = invoices.at(1).toObject();
        QCOMPARE(liverpool.value("customerId").toString(), QStringLiteral("cust-4"));
        QCOMPARE(descriptions(liverpool),
                 (QStringList{"Commission for the Period: 01 Mar 2024-31 Mar 2024",
                              "Total Sales: $0.00 ex GST"}));

        // The run's own account is checked first and the rows after it, so a stamp that was
        // reported but not stored, or stored but not reported, is caught.
        QCOMPARE(run.stampedVenueIds(), (QList<int>{1, 4}));
        QVERIFY(stampedJustNow(1));
        QVERIFY(stampedJustNow(4));
        QCOMPARE(stampOf(2), QStringLiteral("NULL"));
        QCOMPARE(stampOf(3), OldStamp);
        // Camden keeps the date the other run wrote. Overwriting it would hide that run's invoice
        // date.
        QCOMPARE(stampOf(5), QStringLiteral("2024-04-01 09:00:00"));
    }

    void stampsOfARun_data()
    {
        // Venues 1 (sales), 2 (no customer id), 3 (sales query fails), 4 (nothing to
        // invoice, declined); the submission confirmed or not.
        QTest::addColumn<QList<int>>("venues");
        // Chooses the sandbox region and the server whose requests are counted.
        QTest::addColumn<bool>("testServer");
        QTest::addColumn<int>("status");
        // The venues expected to be stamped. The test checks the remaining venues of the row for
        // an unchanged stamp.
        QTest::addColumn<QList<int>>("stamped");
        QTest::addColumn<int>("requests");
        QTest::newRow("confirmed: invoiced and declined venues")
            << QList<int>{1, 2, 3, 4} << false << 200 << QList<int>{1, 4} << 1;
        // A declined venue has no invoice waiting for confirmation, so a failed submission does
        // not hold its stamp back. Penrith's invoice was in the failed request, so Penrith stays
        // as it was.
        QTest::newRow("submission failed: the declined venue only")
            << QList<int>{1, 2, 3, 4} << false << 500 << QList<int>{4} << 1;
        QTest::newRow("only a declined venue: nothing sent, still stamped")
            << QList<int>{4} << false << 200 << QList<int>{4} << 0;
        // On the test server even the declined venue, which is stamped in a live run, is left
        // alone.
        QTest::newRow("test server: nothing stamped")
            << QList<int>{4} << true << 200 << QList<int>() << 0;
    }
    void stampsOfARun()
    {
        QFETCH(QList<int>, venues);
        QFETCH(bool, testServer);
        QFETCH(int, status);
        QFETCH(QList<int>, stamped);
        QFETCH(int, requests);
        // A reference, not a copy: the reply set here and the requests counted below must belong
        // to the server the run really talks to.
        FakeHttpServer &server = testServer ? sandboxServer : liveServer;
        // One invoice number is enough, as Penrith is the only venue in these rows that gets an
        // invoice.
        server.setDefaultReply(FakeReply::withStatus(status, R"({"invoices":[{"invoiceNumber":"INV-1"}]})"));
        CommissionInvoiceRun run(db.get(), marchRun(venues, testServer));
        failSalesOfVenue(run, db.get(), 3);
        ModalAnswerer answerer;
        answerOpening(answerer);
        if (venues.contains(2))
            answerer.pressButton(QMessageBox::Ok); // Parramatta: no customer id
        // Queued without a condition because venue 4 is in every row. Its place between the two
        // conditional answers matters: Parramatta's box comes before it, and Blacktown's after all
        // the venues.
        answerer.pressButton(QMessageBox::No);     // Liverpool: no $0 invoice
        if (venues.contains(3))
            answerer.pressButton(QMessageBox::Ok); // Blacktown: sales query failed, told after the venues
        answerer.pressButton(QMessageBox::Ok);     // Complete
        run.run();

        // Zero means each queued answer met a dialog. An answer left over would mean that a box
        // the test expected did not open.
        QCOMPARE(answerer.pendingCount(), 0);
        QCOMPARE(server.requestCount(), requests);
        QCOMPARE(run.stampedVenueIds(), stamped);
        for (int id : venues) {
            if (stamped.contains(id))
                QVERIFY(stampedJustNow(id));
            else
                QCOMPARE(stampOf(id), id == 2 ? QStringLiteral("NULL") : OldStamp);
        }
    }

    // Here the sales read fails in the database itself rather than in an injected reader, so the
    // whole path of a real error text is checked, from the statement to the box.
    void failingSalesStatementShowsTheDatabaseText()
    {
        // The whole text: where it failed, the driver's message and the statement; the
        // connection's values stay hidden.
        liveServer.setDefaultReply(FakeReply::json(R"({"invoices":[]})"));
        // Without its table the sales statement fails on the server, while the Venue table still
        // loads.
        QVERIFY(testDb->execute("RENAME TABLE Product TO ProductAway"));
        // The table gets its name back even when a check returns early. Otherwise init() could not
        // insert the products for the following tests.
        auto restore = qScopeGuard([this] { testDb->execute("RENAME TABLE ProductAway TO Product"); });
        CommissionInvoiceRun run(db.get(), marchRun({1}));
        ModalAnswerer answerer;
        answerOpening(answerer);
        answerer.pressButton(QMessageBox::Ok); // the sales query box
        answerer.pressButton(QMessageBox::Ok); // Complete
        run.run();
        // value(3) and not at(3): if the box did not appear, the comparison fails with an empty
        // title instead of stopping the program on a bad index.
        QCOMPARE(answerer.seenTitles().value(3), QStringLiteral("Exec Error - Sales Query"));
        // The summary names what failed and the database's words; the whole error, with the
        // place that made it and its statement, stands in the details.
        const QString summary = answerer.seenTexts().value(3);
        QVERIFY2(summary.startsWith(QStringLiteral("The sales of Penrith could not be read.\n\n"
                                                   "Error getting Daily Sales Data.\nError is ")),
                 qPrintable(summary));
        const QString details = answerer.seenDetails().value(3);
        QVERIFY2(details.startsWith(QStringLiteral("Database::getDailySalesQuery->")), qPrintable(details));
        // The summary and the details are searched as one text, since the checks below ask whether
        // something is told at all, not where.
        const QString text = summary + QLatin1Char('\n') + details;
        QVERIFY2(text.contains(QStringLiteral("\nError getting Daily Sales Data.\nError is ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Product")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("SELECT")), qPrintable(text));
        // MySQL names a missing table together with its database, so the raw message would carry
        // the name that has to stay hidden.
        QVERIFY2(!text.contains(testDb->databaseName()), qPrintable(text));
    }

    void unconfirmedInvoicesStampNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        // A failed status is told by its HTTP status and the interface's own words, not by
        // Qt's number for the error (401 for any status 500, which reads as "unauthorised").
        QTest::addColumn<QString>("codeLine");
        // Whether the interface may have made the invoices all the same: a later run from the
        // same window does not send them again.
        QTest::addColumn<bool>("mayBeMade");
        // The run sends two invoices, Penrith's and Liverpool's, and this reply confirms one.
        // Which of them was made cannot be relied on, so neither venue is stamped.
        QTest::newRow("fewer invoices") << 200 << QByteArray(R"({"invoices":[{"invoiceNumber":"INV-1"}]})") << ""
                                        << true;
        // As many elements as invoices, but one confirms nothing: no invoice stands for it.
        QTest::newRow("an invoice answered as null")
            << 200 << QByteArray(R"({"invoices":[null,{"invoiceNumber":"INV-2"}]})") << "" << true;
        QTest::newRow("an invoice without its number")
            << 200 << QByteArray(R"({"invoices":[{"invoiceNumber":"INV-1"},{"status":"DRAFT"}]})") << "" << true;
        // A status of 200 with no body: the request arrived, but nothing says what came of it, so
        // the invoices count as possibly made.
        QTest::newRow("empty reply") << 200 << QByteArray() << "" << true;
        // A failure inside the server may have come after the invoices were created, so this row
        // expects no resending. The refusal with status 400 below is the one case that may be sent
        // again.
        QTest::newRow("server error") << 500 << QByteArray("Organisation is not subscribed")
                                      << "error code: HTTP status 500 Internal Server Error" << true;
        QTest::newRow("refused") << 400 << QByteArray(R"({"Message": "Contact Alderley Park not found"})")
                                 << "error code: HTTP status 400 Bad Request" << false;
    }
    void unconfirmedInvoicesStampNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, codeLine);
        liveServer.setDefaultReply(FakeReply::withStatus(status, reply));
        // Two venues on purpose: a partial confirmation can be told from a full one only when more
        // than one invoice is sent.
        CommissionInvoiceRun run(db.get(), marchRun({1, 4}));
        ModalAnswerer answerer;
        answerOpening(answerer);
        answerer.pressButton(QMessageBox::Yes); // Liverpool: a $0 invoice
        answerer.pressButton(QMessageBox::Ok);
        run.run();

        QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Complete"));
        const QString complete = answerer.seenTexts().last();
        // The same opening words are expected for every row, whether the reply was a failed status
        // or a 200 that confirms too little.
        QVERIFY2(complete.startsWith("Process Complete with errors.\n\nError sending full create "
                                     "Invoice String.\n"),
                 qPrintable(complete));
        // Empty for the rows answered with 200, where there is no failed status to report. The
        // reply's own words are looked for only in the other rows.
        if (!codeLine.isEmpty()) {
            // The text is split so that the code must stand as a complete line, not merely occur
            // inside a longer one.
            QVERIFY2(complete.split(QLatin1Char('\n')).contains(codeLine), qPrintable(complete));
            // On this screen, smaller than the program's smallest, the box's last lines may
            // stand in its details.
            const QString told = complete + QLatin1Char('\n') + answerer.seenDetails().last();
            QVERIFY2(told.contains(QString::fromUtf8(reply)), qPrintable(told));
            QVERIFY2(!complete.contains(QStringLiteral("error code: 401")), qPrintable(complete));
        }
        QCOMPARE(liveServer.requestCount(), 1);
        QCOMPARE(postedInvoices(liveServer).size(), 2);
        // Stamping is all or nothing for a submission: although INV-1 was confirmed in the row
        // "fewer invoices", no venue is reported or stored as stamped.
        QVERIFY(run.stampedVenueIds().isEmpty());
        QCOMPARE(stampOf(1), OldStamp);
        QCOMPARE(stampOf(4), OldStamp);

        // Run again from the same window: invoices that may stand are not sent a second time,
        // and each box says why; those refused are sent again.
        QFETCH(bool, mayBeMade);
        // marchRun() reads the venues again, still with their old dates, so the dates alone would
        // let both be invoiced a second time. What holds the run back is the shared start window.
        CommissionInvoiceRun again(db.get(), marchRun({1, 4}));
        // Clears what was seen in the first run, so the title list below describes the second run
        // alone.
        answerer.clearSeen();
        if (mayBeMade) {
            // Three boxes: one for each of the two venues, then the closing one. With no venue
            // left to invoice, the variations, due date and verification dialogs do not open.
            for (int box = 0; box < 3; ++box)
                answerer.pressButton(QMessageBox::Ok);
        } else {
            // A refused submission left nothing behind, so the second run goes through the full
            // set of dialogs again, including the question about Liverpool's $0 invoice.
            answerOpening(answerer);
            answerer.pressButton(QMessageBox::Yes);
            answerer.pressButton(QMessageBox::Ok);
        }
        again.run();
        QCOMPARE(answerer.pendingCount(), 0);
        // The count covers both runs. It stays at 1 when the second run held back and becomes 2
        // when it sent the refused invoices again.
        QCOMPARE(liveServer.requestCount(), mayBeMade ? 1 : 2);
        if (mayBeMade) {
            QCOMPARE(answerer.seenTitles(), (QStringList{"Not Sent Again", "Not Sent Again", "Complete"}));
            for (const QString &text : answerer.seenTexts().mid(0, 2))
                QVERIFY2(text.contains(QLatin1String("may have been made")), qPrintable(text));
            QVERIFY2(answerer.seenTexts().at(2).contains(QLatin1String("No invoice was made for Penrith, Liverpool")),
                     qPrintable(answerer.seenTexts().at(2)));
        }
    }

    // The customer ids are seeded crosswise: Parramatta has only a sandbox id and Blacktown only a
    // live one. The venues passed over here therefore differ from those of a live run, which shows
    // that the sandbox column is the one being read.
    void sandboxRunStampsNothing()
    {
        sandboxServer.setDefaultReply(FakeReply::json(R"({"invoices":[{"invoiceNumber":"INV-1"},{"invoiceNumber":"INV-2"}]})"));
        CommissionInvoiceRun run(db.get(), marchRun({1, 2, 3}, true));
        ModalAnswerer answerer;
        answerOpening(answerer);
        answerer.pressButton(QMessageBox::Yes); // Parramatta: a $0 invoice
        answerer.pressButton(QMessageBox::Ok);
        run.run();

        // Blacktown has no sandbox customer and is passed over without a box of its own; the
        // closing box names it.
        QCOMPARE(answerer.seenTitles(),
                 (QStringList{"Variations", "Select Date", "Verify Stadium Commissions",
                              "Nothing To Invoice", "Complete"}));
        QCOMPARE(answerer.seenTexts().last(),
                 QStringLiteral("Process Complete.\n\nNo invoice was made for Blacktown."));
        QCOMPARE(answerer.seenIcons().last(), QMessageBox::Warning);
        // Checked together with the sandbox count below: a run on the test server must not reach
        // the live host at all.
        QCOMPARE(liveServer.requestCount(), 0);
        QCOMPARE(sandboxServer.requestCount(), 1);
        const QJsonArray invoices = postedInvoices(sandboxServer);
        QCOMPARE(invoices.at(0).toObject().value("customerId").toString(), QStringLiteral("sb-1"));
        QCOMPARE(invoices.at(1).toObject().value("customerId").toString(), QStringLiteral("sb-2"));
        QCOMPARE(invoices.at(0).toObject().value("brandingThemeId").toString(), QStringLiteral("theme-sandbox"));
        const QJsonObject firstLine =
            invoices.at(0).toObject().value("lineItemsArray").toArray().at(0).toObject();
        // These tracking values are part of the sandbox region: the name was given to
        // InvoicingRegion::sandbox() in marchRun(), and the option is the venue's siteNameForXero.
        QCOMPARE(firstLine.value("taxType").toString(), QStringLiteral("OUTPUT"));
        QCOMPARE(firstLine.value("trackingName").toString(), QStringLiteral("Site"));
        QCOMPARE(firstLine.value("trackingOption").toString(), QStringLiteral("Penrith Site"));

        // Both invoices were confirmed, and still no stamp is made. A stamped practice run would
        // make the next live run start from the wrong date.
        QVERIFY(run.stampedVenueIds().isEmpty());
        QCOMPARE(stampOf(1), OldStamp);
        QCOMPARE(stampOf(2), QStringLiteral("NULL"));
    }

    void unsavedStampIsReported()
    {
        // The database refuses the stamp after the interface has confirmed the invoice.
        QString error;
        // The trigger raises an error on any update of Venue. Reading still works, so the run gets
        // as far as the confirmed submission and fails exactly at the stamp.
        QVERIFY2(testDb->execute("CREATE TRIGGER refuseInvoiceStamp BEFORE UPDATE ON Venue "
                                 "FOR EACH ROW SIGNAL SQLSTATE '45000' "
                                 "SET MESSAGE_TEXT = 'Venue rows are locked'",
                                 &error),
                 qPrintable(error));
        // Emptying the tables does not remove a trigger, so the guard drops it on every way out;
        // left in place, it would refuse the stamps of the tests that follow.
        const auto dropTrigger = qScopeGuard(
            [this] { testDb->execute(QStringLiteral("DROP TRIGGER IF EXISTS refuseInvoiceStamp")); });
        liveServer.setDefaultReply(FakeReply::json(R"({"invoices":[{"invoiceNumber":"INV-1"}]})"));
        CommissionInvoiceRun run(db.get(), marchRun({1}));
        ModalAnswerer answerer;
        answerOpening(answerer);
        answerer.pressButton(QMessageBox::Ok);     // Complete
        // Cancel gives up saving the date. Retry would meet the trigger again and bring up the
        // same box, for which no answer is queued.
        answerer.pressButton(QMessageBox::Cancel); // the stamp was not saved
        run.run();

        // mid(3) skips the three opening dialogs. The closing box comes before the one about the
        // stamp, so the user learns first that the invoices were made.
        QCOMPARE(answerer.seenTitles().mid(3),
                 (QStringList{"Complete", "Invoice Date Not Saved"}));
        QCOMPARE(answerer.seenTexts().at(3), QStringLiteral("Process Complete!"));
        QCOMPARE(answerer.seenTexts().at(4), QStringLiteral("The invoices were created, but the venues' "
                                                            "last invoice date could not be saved.  Retry "
                                                            "saves the date alone; the invoices are not sent "
                                                            "again."));
        // The database's words stand in the details.
        const QString told = answerer.seenDetails().at(4);
        QVERIFY2(told.contains("Venue rows are locked"), qPrintable(told));
        // The two lists part here: the invoice was confirmed, but its date was not saved. Code
        // that asks what was invoiced must not use the stamped list for it.
        QCOMPARE(run.invoicedVenueIds(), QList<int>{1});
        QVERIFY(run.stampedVenueIds().isEmpty());
        QCOMPARE(stampOf(1), OldStamp);

        // A later run from the same window would start from the old date and invoice the
        // venue again: it is left out, saying that its invoice was made.
        CommissionInvoiceRun again(db.get(), marchRun({1}));
        answerer.clearSeen();
        answerer.pressButton(QMessageBox::Ok);
        answerer.pressButton(QMessageBox::Ok);
        again.run();
        QCOMPARE(answerer.seenTitles(), (QStringList{"Already Made", "Complete"}));
        QVERIFY2(answerer.seenTexts().at(0).startsWith(QLatin1String("The commission invoice of Penrith was already made")),
                 qPrintable(answerer.seenTexts().at(0)));
        QCOMPARE(liveServer.requestCount(), 1);
    }

    // Another session holds the venues' rows when the run stamps them, past the lock wait:
    // Retry, once the lock has gone, saves the stamp and sends no invoice again.
    void stampRetriedAfterALockSendsNothingAgain()
    {
        // Set before the connection below is opened, and undone by the guard afterwards. The
        // shared db was opened without this limit, so the test needs a connection of its own to
        // meet the lock wait within a second.
        DeploymentConfig::instance().setValue(QStringLiteral("database/lockWaitSeconds"), QStringLiteral("1"));
        const auto restoreWait = qScopeGuard(
            [] { DeploymentConfig::instance().setValue(QStringLiteral("database/lockWaitSeconds"), QString()); });
        QString error;
        std::unique_ptr<Database> bounded = Database::fromDeployment(nullptr, &error);
        QVERIFY2(bounded && bounded->lastError.isEmpty(), qPrintable(error));
        // The lock is taken with SELECT ... FOR UPDATE on venue 1. InnoDB still answers plain
        // reads of a row locked that way, so the run can load and compare the venue and is stopped
        // only when it updates the stamp.
        HeldLock heldLock(*testDb, 60);
        liveServer.setDefaultReply(FakeReply::json(R"({"invoices":[{"invoiceNumber":"INV-1"}]})"));
        CommissionInvoiceRun run(bounded.get(), marchRun({1}));
        ModalAnswerer answerer;
        answerOpening(answerer);
        answerer.pressButton(QMessageBox::Ok); // Complete
        // Held when the run stamps; the lock taken once the invoices went out.
        QVERIFY(heldLock.take(QStringLiteral("BEGIN; SELECT venueDbId FROM Venue WHERE venueDbId=1 FOR UPDATE")));
        QString retryTitle;
        // The lock is released before Retry is clicked, since the click starts the second attempt;
        // in the other order that attempt would wait on the same lock. A failing QVERIFY in here
        // leaves only the handler, so the title is stored and compared after the run.
        answerer.handle([&heldLock, &retryTitle](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            QVERIFY(box);
            retryTitle = box->windowTitle();
            heldLock.release();
            UserDuringWork::click(box->button(QMessageBox::Retry));
        });
        run.run();

        QCOMPARE(retryTitle, QStringLiteral("Invoice Date Not Saved"));
        QCOMPARE(answerer.pendingCount(), 0);
        // One request in total proves that Retry repeated the stamp and not the submission.
        QCOMPARE(liveServer.requestCount(), 1);
        QCOMPARE(run.stampedVenueIds(), QList<int>{1});
        QVERIFY(stampedJustNow(1));
    }

    // The stamp's answer lost: read back, it is told as it stands; where the venues cannot be
    // read either, the box says it may have been saved, never that it was not.
    void stampWithItsAnswerLostIsToldAsItStands_data()
    {
        // Whether the query that checks the stamp after the lost answer fails as well. This
        // decides between a stamp the run can vouch for and one it can only call possible.
        QTest::addColumn<bool>("readBackFails");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<int>>("stamped");
        QTest::newRow("read back") << false << QStringList{"Complete"} << QList<int>{1};
        QTest::newRow("read back fails") << true << QStringList{"Complete", "Invoice Date Not Confirmed"}
                                         << QList<int>();
    }

    void stampWithItsAnswerLostIsToldAsItStands()
    {
        QFETCH(bool, readBackFails);
        QFETCH(QStringList, titles);
        QFETCH(QList<int>, stamped);
        // The run's connection goes through this proxy, which can cut it at a chosen command.
        // testDb keeps its direct connection and can still read the true state afterwards.
        MysqlDropProxy proxy(testDb->host(), testDb->port());
        QVERIFY(proxy.isListening());
        std::unique_ptr<Database> proxied = DatabaseTestFixture::openDatabaseThrough(*testDb, proxy.port());
        QVERIFY2(proxied && proxied->lastError.isEmpty(), proxied ? qPrintable(proxied->lastError) : "no database");
        // Cuts the connection once the server has answered the stamp's UPDATE, so the row is
        // changed but the run sees an error. Matching on "execute" leaves the preparation of the
        // same statement alone.
        proxy.dropWhere([](const MysqlDropProxy::Command &command) {
            return command.description == QLatin1String("execute")
                   && MysqlDropProxy::runs(command, QStringLiteral("UPDATE Venue SET invoiceLastGeneratedDateTimeUTC"));
        }, 1, MysqlDropProxy::Drop::AfterAnswer);
        // Makes the read-back fail too. Commands that only prepare the statement are passed over,
        // so the failure strikes when the query is run.
        if (readBackFails)
            proxy.failAt([](const MysqlDropProxy::Command &command) {
                return !command.description.startsWith(QLatin1String("prepare"))
                       && command.statement.startsWith(QLatin1String("SELECT COUNT(*) = SUM"));
            }, 1, {2013, "HY000", QStringLiteral("Lost connection to server during query")});
        liveServer.setDefaultReply(FakeReply::json(R"({"invoices":[{"invoiceNumber":"INV-1"}]})"));
        CommissionInvoiceRun run(proxied.get(), marchRun({1}));
        ModalAnswerer answerer;
        answerOpening(answerer);
        // One OK for each expected box: "Complete" alone, or "Complete" followed by the box about
        // the unconfirmed date.
        for (int i = 0; i < titles.size(); ++i)
            answerer.pressButton(QMessageBox::Ok);
        run.run();

        // Without this check the row "read back" would also pass if the connection had never been
        // cut, because an undisturbed run shows the same box and the same stamp. The list of
        // commands is printed to show what the proxy saw instead.
        QVERIFY2(proxy.hasDropped(), qPrintable(proxy.commands().join(QLatin1Char('\n'))));
        QCOMPARE(answerer.seenTitles().mid(3), titles);
        if (readBackFails)
            QVERIFY2(answerer.seenTexts().at(4).contains(QLatin1String("may have been saved")),
                     qPrintable(answerer.seenTexts().at(4)));
        QCOMPARE(run.invoicedVenueIds(), QList<int>{1});
        // When the read-back fails the list is empty although the row was changed: the run reports
        // only stamps it could confirm.
        QCOMPARE(run.stampedVenueIds(), stamped);
        // The server made the stamp either way: its answer only was lost.
        QVERIFY(stampOf(1) != OldStamp);
    }

    // Answering No at a changed venue ends the whole run. Penrith, which came earlier and has
    // sales to invoice, is neither sent nor stamped.
    void stoppingAtAChangedVenueSendsNothing()
    {
        liveServer.setDefaultReply(FakeReply::json(R"({"invoices":[{"invoiceNumber":"INV-1"}]})"));
        CommissionInvoiceRun run(db.get(), marchRun({1, 5}));
        int reloads = 0;
        // The run calls this function when its venue data is out of date. Counting the calls shows
        // that it happens exactly once.
        run.reloadVenues = [&reloads] { ++reloads; };
        // A date that turned into NULL counts as a change just like a newer date.
        QVERIFY(testDb->execute("UPDATE Venue SET invoiceLastGeneratedDateTimeUTC=NULL WHERE venueDbId=5"));
        ModalAnswerer answerer;
        answerOpening(answerer);
        answerer.pressButton(QMessageBox::No);
        run.run();

        QCOMPARE(answerer.seenTitles().last(), QStringLiteral("TARN Admin"));
        QCOMPARE(answerer.pendingCount(), 0);
        QCOMPARE(reloads, 1);
        QCOMPARE(liveServer.requestCount(), 0);
        QCOMPARE(stampOf(1), OldStamp);
    }

    // A venue whose last invoice date could not be read is no venue whose date has changed,
    // nor one whose date stands as it was: the run tells why it was not read and invoices
    // nothing for it.
    void unreadLastInvoiceDateStopsTheVenue_data()
    {
        // Which venue the run is made for; the two rows make the read fail in different ways, by a
        // row that is gone and by a table that is away.
        QTest::addColumn<int>("venue");
        QTest::addColumn<bool>("hideVenues");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        // Camden was invoiced before; Parramatta never was (a stored NULL).
        QTest::newRow("venue's row gone") << 5 << false << "Camden" << "The venue 5 could not be read: it is not there.";
        // Parramatta's stored date is NULL, so a failed read that came back as an empty date would
        // look like "unchanged". This row makes sure the two are told apart.
        QTest::newRow("never invoiced, statement fails")
            << 2 << true << "Parramatta" << "Error getting Venue last invoice date time.";
    }
    void unreadLastInvoiceDateStopsTheVenue()
    {
        QFETCH(int, venue);
        QFETCH(bool, hideVenues);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        liveServer.setDefaultReply(FakeReply::json(R"({"invoices":[{"invoiceNumber":"INV-1"}]})"));
        // The venue is loaded before it is removed or hidden, so the run starts normally and meets
        // the trouble when it reads the date again.
        CommissionInvoiceRun run(db.get(), marchRun({venue}));
        // Declared outside the block so that the table stays hidden during the run; within the
        // block it would be gone before run() is called.
        std::unique_ptr<HiddenTable> hidden;
        if (hideVenues) {
            hidden = std::make_unique<HiddenTable>(*testDb, QStringLiteral("Venue"));
            QVERIFY2(hidden->isHidden(), qPrintable(hidden->error()));
        } else {
            QVERIFY(testDb->execute(QStringLiteral("DELETE FROM Venue WHERE venueDbId=%1").arg(venue)));
        }
        ModalAnswerer answerer;
        answerOpening(answerer);
        answerer.pressButton(QMessageBox::Ok); // the date not read
        answerer.pressButton(QMessageBox::Ok); // Complete
        run.run();
        // Restored before the checks below, because a failing check returns at once and the stamp
        // is read from this very table.
        if (hidden)
            QVERIFY2(hidden->restore(), qPrintable(hidden->error()));

        QCOMPARE(answerer.pendingCount(), 0);
        QCOMPARE(answerer.seenTitles().mid(3), (QStringList{"TARN Admin", "Complete"}));
        // The reason may stand in the box or in its details, so both are joined. value() gives an
        // empty text if the box did not appear, and the check then fails with a message.
        const QString told = answerer.seenTexts().value(3) + answerer.seenDetails().value(3);
        QVERIFY2(told.startsWith(QStringLiteral("The last invoice date of %1 could not be read.\n\n").arg(name)),
                 qPrintable(told));
        QVERIFY2(told.contains(reason), qPrintable(told));
        QCOMPARE(answerer.seenIcons().value(3), QMessageBox::Warning);
        // Told once: the closing box does not repeat it, and names the venue passed over.
        QCOMPARE(answerer.seenTexts().value(4),
                 QStringLiteral("No invoices created.\n\nNo invoice was made for %1.").arg(name));
        QVERIFY(run.invoicedVenueIds().isEmpty());
        QVERIFY(run.stampedVenueIds().isEmpty());
        QCOMPARE(liveServer.requestCount(), 0);
        // Asked only where the table was hidden; in the other row the test has deleted the venue
        // itself.
        if (hideVenues)
            QCOMPARE(stampOf(venue), QStringLiteral("NULL"));
    }

    void cancellingEndsTheRunWithoutSending_data()
    {
        // Which of the two dialogs is rejected: the due date, or the verification that follows it.
        QTest::addColumn<bool>("atDueDate");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("due date") << true << "Cancelling" << "Cancelling creating invoices.";
        QTest::newRow("verification") << false << "Cancelled" << "Cancelled - no invoices created";
    }
    void cancellingEndsTheRunWithoutSending()
    {
        QFETCH(bool, atDueDate);
        QFETCH(QString, title);
        QFETCH(QString, text);
        CommissionInvoiceRun run(db.get(), marchRun({1}));
        ModalAnswerer answerer;
        // The variations question is answered first in both rows. In the verification row the due
        // date is accepted as well, so that reject() meets the third dialog and not the second.
        answerer.pressButton(QMessageBox::No);
        if (!atDueDate)
            answerer.handle([](QWidget *dialog) { TARN_CALL_BY_NAME(dialog, "accept"); });
        answerer.reject();
        // Closes the box that tells the user of the cancelling, whose title and text differ
        // between the two dialogs.
        answerer.pressButton(QMessageBox::Ok);
        run.run();
        QCOMPARE(answerer.seenTitles().last(), title);
        QCOMPARE(answerer.seenTexts().last(), text);
        QCOMPARE(liveServer.requestCount(), 0);
        QCOMPARE(stampOf(1), OldStamp);
    }

    void variationsSplitTheInvoice()
    {
        liveServer.setDefaultReply(FakeReply::json(R"({"invoices":[{"invoiceNumber":"INV-1"}]})"));
        CommissionInvoiceRun run(db.get(), marchRun({1}));
        ModalAnswerer answerer;
        // Yes opens the dialog for entering variations, which the next handler fills in. The same
        // question then returns and is answered No.
        answerer.pressButton(QMessageBox::Yes);
        answerer.handle([](QWidget *dialog) {
            auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeViewVenueFilter"));
            tree->expandAll();
            QAbstractItemModel *model = tree->model();
            // The venues sit below the top level of the tree, so the search must be recursive; it
            // stops at the first match. If nothing matches, found.value(0) is an invalid index, no
            // venue is selected, and the line comparison after the run fails.
            const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole,
                                                       QStringLiteral("Penrith (pen)"), 1,
                                                       Qt::MatchRecursive);
            tree->selectionModel()->select(found.value(0), QItemSelectionModel::Select
                                                               | QItemSelectionModel::Rows);
            // The day of the Party order, so the variation falls on a day with sales. Its 5% lies
            // below the standard 10%, as verification lists only lower rates.
            dialog->findChild<QCalendarWidget *>()->setSelectedDate(QDate(2024, 3, 17));
            dialog->findChild<QSpinBox *>()->setValue(5);
            dialog->findChild<QLineEdit *>(QStringLiteral("lineEditReason"))->setText("St Patrick");
            dialog->findChild<QPushButton *>(QStringLiteral("pushButtonApplyToVenue"))->click();
        });
        answerer.pressButton(QMessageBox::No); // no more variations
        answerer.handle([](QWidget *dialog) { TARN_CALL_BY_NAME(dialog, "accept"); });
        answerVerification(answerer);
        answerer.pressButton(QMessageBox::Ok);
        run.run();

        QCOMPARE(seenLines, (QStringList{"Penrith @ 10%", "        Sun Mar 17 2024 @ 5% (St Patrick)"}));
        QCOMPARE(answerer.seenTexts().last(), QStringLiteral("Process Complete!"));
        const QStringList lines = descriptions(postedInvoices(liveServer).at(0).toObject());
        // The varied day gets a period of its own, from 17 March to 17 March, with the reason
        // behind it.
        QVERIFY2(lines.contains("Commission for the Period: 17 Mar 2024-17 Mar 2024 (St Patrick)"),
                 qPrintable(lines.join('\n')));
        // Party was sold on the varied day but carries a productCommissionRate of -1, so it stays
        // at 10% of 220 / 1.1 = $200.00, and the line says "Standard" to explain why. Jump Pass
        // was sold on 5 March, outside the variation, and has the plain wording.
        QVERIFY(lines.contains("Party (Standard 10% Commission of $200.00)"));
        QVERIFY(lines.contains("Jump Pass (10% Commission of $100.00)"));
        QCOMPARE(run.stampedVenueIds(), QList<int>{1});
    }

    void runWithoutVenuesCreatesNone()
    {
        // An empty list of ids gives a run without venues. It still ends with the closing box,
        // whose text says that no invoices were created.
        CommissionInvoiceRun empty(db.get(), marchRun({}));
        ModalAnswerer answerer;
        answerOpening(answerer);
        answerer.pressButton(QMessageBox::Ok);
        empty.run();
        QVERIFY(seenLines.isEmpty());
        QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Complete"));
        QCOMPARE(answerer.seenTexts().last(), QStringLiteral("No invoices created!"));
        QVERIFY(empty.invoicedVenueIds().isEmpty());
        QCOMPARE(liveServer.requestCount(), 0);
    }

    void missingInvoicingValuesStopAtOnce()
    {
        CommissionInvoiceRun::Settings settings = marchRun({1});
        // Only this copy of the region loses its endpoint, so the shared configuration is still
        // complete for the other tests.
        settings.region.endpoint.clear();
        CommissionInvoiceRun run(db.get(), settings);
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        run.run();
        // The one box in the list shows that the run stops before the variations question. Its
        // text names the configuration key that has to be filled in.
        QCOMPARE(answerer.seenTitles(), QStringList{"Invoicing Not Configured"});
        QVERIFY(answerer.seenTexts().value(0).contains("invoicing/australiaHost"));
    }

    void dueDateIsTheNextGivenWeekday_data()
    {
        QTest::addColumn<QDate>("today");
        // Weekdays are numbered as in QDate, from 1 for Monday to 7 for Sunday.
        QTest::addColumn<int>("weekday");
        QTest::addColumn<QDate>("expected");
        // A run on the due weekday itself is given the following week: Monday 1 April leads to
        // Monday 8 April, not to the same day. The last row shows the same for a Friday, 5 April
        // to 12 April.
        QTest::newRow("Monday run, Monday due") << QDate(2024, 4, 1) << 1 << QDate(2024, 4, 8);
        QTest::newRow("Sunday run, Monday due") << QDate(2024, 4, 7) << 1 << QDate(2024, 4, 8);
        QTest::newRow("Thursday run, Friday due") << QDate(2024, 4, 4) << 5 << QDate(2024, 4, 5);
        QTest::newRow("Friday run, Friday due") << QDate(2024, 4, 5) << 5 << QDate(2024, 4, 12);
    }
    void dueDateIsTheNextGivenWeekday()
    {
        QFETCH(QDate, today);
        QFETCH(int, weekday);
        QFETCH(QDate, expected);
        QCOMPARE(CommissionInvoiceRun::defaultDueDate(today, weekday), expected);
    }

    void verificationListsOnlyLowerVariations()
    {
        QMap<int, VenueRecord> venueMap;
        // Inserted in reverse to show that the lines follow the ids: Penrith, id 1, is listed
        // before Albany, id 2.
        for (int id : {2, 1}) {
            VenueRecord venue;
            venue.venueDbId = id;
            venue.name = id == 1 ? QStringLiteral("Penrith") : QStringLiteral("Albany");
            venue.siteCommissionRate = id == 1 ? 10 : 7.5;
            venueMap.insert(id, venue);
        }
        // Of the four variations two are lower than their venue's rate, 5 and 2.5 against 10. The
        // other two equal it, 10 against 10 and 7.5 against 7.5, and must not be listed.
        QMultiMap<int, CommissionVariation> variations;
        variations.insert(1, {QDate(2024, 3, 29), 5, QStringLiteral("Good Friday")});
        variations.insert(1, {QDate(2024, 3, 30), 10, QStringLiteral("Not lower")});
        variations.insert(1, {QDate(2024, 4, 1), 2.5, QString()});
        variations.insert(2, {QDate(2024, 3, 29), 7.5, QStringLiteral("Equal")});
        // 1 April stands before 29 March because QMultiMap returns the values of one key with the
        // latest inserted first; the lines are not sorted by date. A variation without a reason
        // still shows its empty brackets.
        QCOMPARE(CommissionInvoiceRun::verificationLines(venueMap, variations),
                 (QStringList{"Penrith @ 10%", "        Mon Apr 1 2024 @ 2.5% ()",
                              "        Fri Mar 29 2024 @ 5% (Good Friday)", "Albany @ 7.5%"}));
    }

    void cleanupTestCase()
    {
        // The connection is closed before the object that stands for its database is deleted. Both
        // steps do no harm when the pointers are null.
        db.reset();
        delete testDb;
    }
};

// The moc output is included after this line because a class with Q_OBJECT declared in a .cpp file
// needs its generated code in the same translation unit.
TARN_TEST_MAIN(TestCommissionInvoiceRun)
#include "tst_CommissionInvoiceRun.moc"
