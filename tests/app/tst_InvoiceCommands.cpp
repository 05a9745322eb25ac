/*
 * Runs the invoice buttons of the main window from end to end, against a real test database and
 * four fake HTTP servers, and checks the dialogs shown, the JSON posted and the venue stamps left
 * behind. Servers and database are made once and shared, while their contents are put back before
 * each test. A test signs in first, then queues its dialog answers, then calls the button's slot
 * by name. The slot runs modal dialogs, so the answers have to be waiting before it is called, and
 * the checks come after it returns.
 */
#include "AppTestMain.h"
#include "BusyScreen.h"
#include "CallByName.h"
#include "Database.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "HiddenTable.h"
#include "ModalAnswerer.h"
#include "ProgramExit.h"
#include "ProgramReplies.h"
#include "TARNAdmin.h"
#include "TARNAdminApp.h"
#include "TestBudgets.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QTreeView>
#include <QtCrypto>
#include <QtTest>

#include <memory>

namespace {

// One Australian and two New Zealand venues, each with one product and one order of 5 March 2024,
// inside the date range signIn sets. The customer ids differ by venue and by live or sandbox use,
// so a posted id shows which venue and which column it came from. The two users differ in their
// rights only in canInvoice: 1 for alice, 0 for clerk.
const char *const CommandData = R"SQL(
INSERT INTO Venue (venueDbId, name, userId, country, region, enabled, taxRate, siteCommissionRate,
                   siteNameForXero, xeroCustomerId, xeroSandboxCustomerId) VALUES
    (1, 'Penrith', 'pen', 'Australia', 'New South Wales', 1, 10, 10, 'Penrith Site', 'au-1', 'sb-1'),
    (2, 'Albany', 'alb', 'New Zealand', 'Auckland', 1, 15, 8, 'Albany Site', 'nz-2', 'sb-2'),
    (3, 'Takapuna', 'tak', 'New Zealand', 'Auckland', 1, 15, 8, 'Takapuna Site', 'nz-3', '');
INSERT INTO Product (venueProductDbId, venueDbId, name, numberOfPeople, price, active) VALUES
    (11, 1, 'Jump Pass', 1, 110, 1), (21, 2, 'Jump Pass', 1, 115, 1), (31, 3, 'Jump Pass', 1, 115, 1);
INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, postponeInvoice, removedByCustomer) VALUES
    (101, 1, '2024-03-05 10:00:00', 0, 0), (201, 2, '2024-03-05 10:00:00', 0, 0),
    (301, 3, '2024-03-05 10:00:00', 0, 0);
INSERT INTO OrderProduct (orderDbId, venueDbId, venueProductDbId, numberOfPeople, numberOfWristbands, price) VALUES
    (101, 1, 11, 1, 1, 110), (201, 2, 21, 1, 1, 115), (301, 3, 31, 1, 1, 115);
INSERT INTO AdminUser (userName, passwordHash, emailAddress, canInvoice, canAddNewVenues, canEditVenues,
                       canEditProducts, canAddEditAdminUsers, canViewAUSalesSummary,
                       canViewNZSalesSummary, canManageConsoleStuff, canUnblockBookingSystem,
                       canEditPartyDetails) VALUES
    ('alice', MD5('secret'), 'alice@example.test', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1),
    ('clerk', MD5('pw'), 'clerk@example.test', 0, 1, 1, 1, 1, 1, 1, 1, 1, 1);
)SQL";

} // namespace

class TestInvoiceCommands : public QObject
{
    Q_OBJECT

private:
    // Owned by the class: null until initTestCase makes them and deleted in cleanupTestCase, where
    // deleting a null pointer does nothing.
    TestDatabase *database = nullptr;
    FakeHttpServer *scripts = nullptr;
    FakeHttpServer *australia = nullptr;
    FakeHttpServer *newZealand = nullptr;
    FakeHttpServer *sandbox = nullptr;
    // Written by the date dialog's handler in answerRun, so it has a meaning only after a run that
    // answerRun has answered.
    QDate offeredDueDate;

    // Returns a window signed in as the given user, with March 2024 chosen as the invoice period.
    // The answerer is local, so the sign-in dialog does not turn up in the titles and texts a test
    // later reads from its own answerer.
    std::unique_ptr<TARNAdmin> signIn(const QString &user, const QString &password)
    {
        ModalAnswerer answerer;
        // Queued before the window is made, because the sign-in dialog is answered while the
        // constructor runs. The name and password are captured by value, so the handler does not
        // depend on the caller's strings.
        answerer.handle([user, password](QWidget *dialog) {
            dialog->findChild<QLineEdit *>("lineEditUsername")->setText(user);
            dialog->findChild<QLineEdit *>("lineEditPassword")->setText(password);
            TARN_CALL_BY_NAME(dialog, "accept");
        });
        auto window = std::make_unique<TARNAdmin>();
        // Both ends are set explicitly: the orders in CommandData lie in the past, and a range
        // around today's date would not take them in.
        window->findChild<QCalendarWidget *>("calendarWidgetInvoiceFromDate")->setSelectedDate(QDate(2024, 3, 1));
        window->findChild<QCalendarWidget *>("calendarWidgetInvoiceToDate")->setSelectedDate(QDate(2024, 3, 31));
        return window;
    }

    // Selects the row whose displayed text equals the label, such as "Takapuna (tak)", the venue's
    // name followed by its userId. The check inside returns from this helper alone; the calling
    // test goes on, already marked as failed.
    void selectVenue(TARNAdmin &window, const QString &label)
    {
        auto *tree = window.findChild<QTreeView *>("treeViewVenueFilter");
        tree->expandAll();
        QAbstractItemModel *model = tree->model();
        // The search starts at the first top-level row and stops at one hit. Venues can sit below
        // other rows, so without MatchRecursive only the top level would be compared.
        const QModelIndexList found =
            model->match(model->index(0, 0), Qt::DisplayRole, label, 1, Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        // ClearAndSelect drops any earlier selection, so the run sees just this one row.
        tree->selectionModel()->select(found.first(),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // Variations No, due date as offered (remembered), Proceed, then OK to whatever follows.
    void answerRun(ModalAnswerer &answerer, int moreOks)
    {
        // Answers are used in the order they are queued, so this order must follow the order in
        // which the run opens its dialogs.
        answerer.pressButton(QMessageBox::No);
        // The offered date is read before the dialog is accepted, while its calendar still shows
        // the untouched suggestion.
        answerer.handle([this](QWidget *dialog) {
            offeredDueDate = dialog->findChild<QCalendarWidget *>("calendarWidget")->selectedDate();
            TARN_CALL_BY_NAME(dialog, "accept");
        });
        answerer.pressButton(QStringLiteral("Proceed"));
        // With moreOks at 1 the whole run is four dialogs: No, the date, Proceed and one closing
        // OK.
        for (int i = 0; i < moreOks; ++i)
            answerer.pressButton(QMessageBox::Ok);
    }

    // Gives the first such weekday after today, one to seven days ahead. On Wednesday 6 March
    // 2024, Friday gives 8 March and Monday gives 11 March; on a Monday, Monday gives the one a
    // week later. The weekday must lie in Qt::Monday to Qt::Sunday, or no day matches.
    static QDate nextWeekday(int weekday)
    {
        QDate day = QDate::currentDate().addDays(1);
        while (day.dayOfWeek() != weekday)
            day = day.addDays(1);
        return day;
    }

    // Reads the invoices from the server's last request only. A body that is not JSON, or has no
    // such array, gives an empty array, so the tests' size check fails before a field is looked
    // at.
    static QJsonArray posted(FakeHttpServer *server)
    {
        return QJsonDocument::fromJson(server->lastRequest().body).object().value("invoices").toArray();
    }

    // Looks for the name on the invoice itself, then on its first line item, so a test need not
    // know at which level a field is sent. A missing field, a value that is not a string or an
    // index past the end all give an empty string.
    static QString field(const QJsonArray &invoices, int index, const QString &name)
    {
        const QJsonObject invoice = invoices.at(index).toObject();
        if (invoice.contains(name))
            return invoice.value(name).toString();
        return invoice.value("lineItemsArray").toArray().at(0).toObject().value(name).toString();
    }

    // Asks the database directly instead of the window, so it sees what was really stored.
    // CommandData does not fill this column, which is why a value in it is taken as the mark of a
    // run.
    bool stamped(int venueId)
    {
        return !database->scalar(QStringLiteral("SELECT invoiceLastGeneratedDateTimeUTC FROM Venue "
                                                "WHERE venueDbId=%1").arg(venueId)).isNull();
    }

private slots:
    void initTestCase()
    {
        // Pins the formatting of dates and numbers that goes through the default locale, so
        // results do not vary with the machine's own settings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
        database = new TestDatabase;
        TARN_REQUIRE_DATABASE(*database);
        database->configureDeployment();
        scripts = new FakeHttpServer;
        australia = new FakeHttpServer;
        newZealand = new FakeHttpServer;
        sandbox = new FakeHttpServer;
        DeploymentConfig &config = DeploymentConfig::instance();
        // The servers must exist by now, since their host and port are read from them.
        config.setValue("updater/host", scripts->hostAndPort());
        config.setValue("legacy/scriptsHost", scripts->hostAndPort());
        config.setValue("api/defaultHost", "api.example.test");
        // Each destination has a server of its own, so the request counts tell which host a run
        // really used.
        config.setValue("invoicing/australiaHost", australia->hostAndPort());
        config.setValue("invoicing/newZealandHost", newZealand->hostAndPort());
        config.setValue("invoicing/sandboxHost", sandbox->hostAndPort());
        // Three different theme ids, so that a posted id shows whose settings were taken.
        config.setValue("invoicing/australiaBrandingThemeId", "theme-au");
        config.setValue("invoicing/newZealandBrandingThemeId", "theme-nz");
        config.setValue("invoicing/sandboxBrandingThemeId", "theme-sandbox");
        config.setValue("invoicing/userName", "tarn-admin");
        config.setValue("invoicing/signingKey", "123e4567-e89b-12d3-a456-426614174000");
        // The handler ignores the exit code and returns, so an exit asked for by the program
        // through ProgramExit does not end the test process.
        Kalvex::ProgramExit::setHandler([](int) {});
    }

    // QtTest calls this before every test and every data row. It clears the recorded requests and
    // reloads the tables, so stamps written by one run cannot be seen by the next.
    void init()
    {
        for (FakeHttpServer *server : {scripts, australia, newZealand, sandbox}) {
            server->reset();
            // A test must set a good reply on the server it expects to be used. A run that goes to
            // another one meets a 404 there.
            server->setDefaultReply(FakeReply::withStatus(404, "not here"));
        }
        // Emptied first, because CommandData inserts rows with fixed ids.
        QVERIFY(database->truncateAll());
        QString error;
        QVERIFY2(database->execute(QString::fromLatin1(CommandData), &error), qPrintable(error));
    }

    void australianRunUsesTheAustralianSettings()
    {
        // One invoice number is answered, to match the single Australian venue that gets posted.
        australia->setDefaultReply(FakeReply::json(R"({"invoices":[{"invoiceNumber":"INV-1"}]})"));
        std::unique_ptr<TARNAdmin> window = signIn("alice", "secret");
        QVERIFY(window->isStarted());
        ModalAnswerer answerer;
        answerRun(answerer, 1);
        TARN_CALL_BY_NAME(window.get(), "on_pushButtonGenerateAUInvoices_clicked");

        QCOMPARE(answerer.seenTexts().last(), QStringLiteral("Process Complete!"));
        // An Australian run is offered the coming Monday, unlike the full New Zealand run, which
        // is offered a Friday.
        QCOMPARE(offeredDueDate, nextWeekday(Qt::Monday));
        const QJsonArray invoices = posted(australia);
        QCOMPARE(invoices.size(), 1);
        QCOMPARE(field(invoices, 0, "customerId"), QStringLiteral("au-1"));
        QCOMPARE(field(invoices, 0, "brandingThemeId"), QStringLiteral("theme-au"));
        QCOMPARE(field(invoices, 0, "taxType"), QStringLiteral("OUTPUT"));
        QCOMPARE(field(invoices, 0, "trackingName"), QStringLiteral("Site"));
        // Only the venue that was invoiced may be stamped; venue 2 belongs to the other country's
        // run.
        QVERIFY(stamped(1));
        QVERIFY(!stamped(2));
    }

    void newZealandTestRunGoesToTheSandbox()
    {
        sandbox->setDefaultReply(FakeReply::json(R"({"invoices":[{"invoiceNumber":"INV-1"}]})"));
        std::unique_ptr<TARNAdmin> window = signIn("alice", "secret");
        // Ticked before the slot is called, as this box is what sends the run to the sandbox.
        window->findChild<QCheckBox *>("checkBoxRunOnTestServer")->setChecked(true);
        ModalAnswerer answerer;
        answerRun(answerer, 1);
        TARN_CALL_BY_NAME(window.get(), "on_pushButtonGenerateNZInvoices_clicked");

        // Takapuna has no sandbox customer and is passed over silently.
        QCOMPARE(answerer.seenTitles(), (QStringList{"Variations", "Select Date",
                                                     "Verify Stadium Commissions", "Complete"}));
        QCOMPARE(offeredDueDate, nextWeekday(Qt::Friday));
        // A test run must not reach the live New Zealand host.
        QCOMPARE(newZealand->requestCount(), 0);
        const QJsonArray invoices = posted(sandbox);
        QCOMPARE(invoices.size(), 1);
        QCOMPARE(field(invoices, 0, "customerId"), QStringLiteral("sb-2"));
        QCOMPARE(field(invoices, 0, "brandingThemeId"), QStringLiteral("theme-sandbox"));
        // The sandbox expects OUTPUT where the live New Zealand run sends OUTPUT2, while the
        // tracking name stays that of New Zealand.
        QCOMPARE(field(invoices, 0, "taxType"), QStringLiteral("OUTPUT"));
        QCOMPARE(field(invoices, 0, "trackingName"), QStringLiteral("Cost Centre"));
        // Albany was posted, yet stays unstamped: a sandbox run must not count as the venue's last
        // invoice.
        QVERIFY(!stamped(2));
    }

    void selectedNewZealandVenueIsDueOnMonday()
    {
        newZealand->setDefaultReply(FakeReply::json(R"({"invoices":[{"invoiceNumber":"INV-1"}]})"));
        std::unique_ptr<TARNAdmin> window = signIn("alice", "secret");
        selectVenue(*window, QStringLiteral("Takapuna (tak)"));
        ModalAnswerer answerer;
        answerRun(answerer, 1);
        TARN_CALL_BY_NAME(window.get(), "on_pushButtonGenerateSelectedVenueInvoice_clicked");

        QCOMPARE(answerer.seenTexts().last(), QStringLiteral("Process Complete!"));
        // A run for one selected venue is offered a Monday even in New Zealand, where the run for
        // the whole country is offered a Friday.
        QCOMPARE(offeredDueDate, nextWeekday(Qt::Monday));
        const QJsonArray invoices = posted(newZealand);
        QCOMPARE(invoices.size(), 1);
        QCOMPARE(field(invoices, 0, "customerId"), QStringLiteral("nz-3"));
        QCOMPARE(field(invoices, 0, "taxType"), QStringLiteral("OUTPUT2"));
        QCOMPARE(field(invoices, 0, "trackingName"), QStringLiteral("Cost Centre"));
        // Venues 2 and 3 share a country, so this pair of checks shows that the selection limits
        // the run and not the country alone.
        QVERIFY(stamped(3));
        QVERIFY(!stamped(2));
    }

    void selectedVenueRunNeedsAVenue()
    {
        std::unique_ptr<TARNAdmin> window = signIn("alice", "secret");
        ModalAnswerer answerer;
        // A single answer is queued, since the run should end at its first message box.
        answerer.pressButton(QMessageBox::Ok);
        TARN_CALL_BY_NAME(window.get(), "on_pushButtonGenerateSelectedVenueInvoice_clicked");
        QCOMPARE(answerer.seenTitles(), QStringList{"No Venues Selected"});
        QCOMPARE(answerer.seenTexts(), QStringList{"You didn't select a venue to generate an invoice for"});
    }

    // The rows hold slot names, which the tests pass to TARN_CALL_BY_NAME.
    // failedVenueReadStopsTheRun uses the same rows, so a slot added here is covered by both
    // tests.
    void invoicingNeedsThePermission_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::newRow("AU") << "on_pushButtonGenerateAUInvoices_clicked";
        QTest::newRow("NZ") << "on_pushButtonGenerateNZInvoices_clicked";
        QTest::newRow("selected") << "on_pushButtonGenerateSelectedVenueInvoice_clicked";
    }
    void invoicingNeedsThePermission()
    {
        QFETCH(QString, slot);
        std::unique_ptr<TARNAdmin> window = signIn("clerk", "pw");
        QVERIFY(window->isStarted());
        // isVisibleTo asks whether the group would show if the window did. Plain isVisible would
        // also be false for a window that is not on screen, and so would prove nothing.
        QVERIFY(!window->findChild<QWidget *>("groupBoxGenerateInvoice")->isVisibleTo(window.get()));
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        // Calling the slot directly goes past the hidden group, so the slot has to refuse by
        // itself.
        TARN_CALL_BY_NAME(window.get(), slot.toLatin1().constData());
        QCOMPARE(answerer.seenTitles(), QStringList{"Not Permitted"});
        for (FakeHttpServer *server : {australia, newZealand, sandbox})
            QCOMPARE(server->requestCount(), 0);
    }

    void failedVenueReadStopsTheRun_data() { invoicingNeedsThePermission_data(); }
    // A run needs each venue's last invoice as stored now: without the venues it says so and
    // invoices nothing, rather than running on no venues or asking for one to be selected.
    void failedVenueReadStopsTheRun()
    {
        QFETCH(QString, slot);
        // Every server would accept invoices here, so a run that wrongly went on would not be held
        // back by the 404 from init and would show in the request counts.
        for (FakeHttpServer *server : {australia, newZealand, sandbox})
            server->setDefaultReply(FakeReply::json(R"({"invoices":[{"invoiceNumber":"INV-1"}]})"));
        std::unique_ptr<TARNAdmin> window = signIn("alice", "secret");
        QVERIFY(window->isStarted());
        // Selected for all three rows, so that the selected-venue run cannot end on its message
        // about a missing selection instead.
        selectVenue(*window, QStringLiteral("Takapuna (tak)"));
        // Hidden only now, because signing in and filling the venue tree come before and need the
        // table.
        HiddenTable hidden(*database, QStringLiteral("Venue"));
        QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        TARN_CALL_BY_NAME(window.get(), slot.toLatin1().constData());
        QCOMPARE(answerer.seenTitles(), QStringList{"Venues Not Read"});
        const QString text = answerer.seenTexts().value(0);
        QVERIFY2(text.startsWith(QStringLiteral("The venues to invoice could not be read.\n\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Venue")), qPrintable(text));
        for (FakeHttpServer *server : {australia, newZealand, sandbox})
            QCOMPARE(server->requestCount(), 0);
        // The early end must also take down the busy screen.
        QVERIFY(!TARNCommon::busyDialog());
        // The table has to be back before stamped can query it.
        QVERIFY(hidden.restore());
        for (int venue : {1, 2, 3})
            QVERIFY(!stamped(venue));
    }

    void cleanupTestCase()
    {
        // The main window's own clean-up calls end with the server's answer before it goes.
        const QString callsLeft = ProgramReplies::callsLeftAfter(TestBudgets::AnsweredCallMs);
        // The servers must stay alive until these calls have ended, so the wait comes before the
        // deletes.
        QVERIFY2(callsLeft.isEmpty(), qPrintable(callsLeft));
        delete scripts;
        delete australia;
        delete newZealand;
        delete sandbox;
        delete database;
    }
};

TARN_APP_TEST_MAIN(TestInvoiceCommands)

#include "tst_InvoiceCommands.moc"
