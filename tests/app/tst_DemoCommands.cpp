#include "AppTestMain.h"
#include <qcustomplot.h>
#include "ConfiguredCaTrust.h"
#include "DeploymentConfig.h"
#include "LoginAnswer.h"
#include "ModelSearch.h"
#include "ModalAnswerer.h"
#include "OpenedUrlRecorder.h"
#include "QtApplication.h"
#include "TARNAdmin.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TodayAtAGlanceWidget.h"
#include "VenuePicking.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// What pressing a command showed: every modal window in order, the error boxes among them,
// and whether the command's own dialog came up holding rows.
struct CommandRun
{
    QStringList seen;
    QStringList errors;
    bool dialogOpened = false;
    int rowsShown = 0;
};

// The rows of the dialog's own tables and lists and the points of its graphs; the inner views
// of calendars and combo boxes hold no data.
int rowsIn(QWidget *dialog)
{
    int rows = 0;
    const auto views = dialog->findChildren<QAbstractItemView *>();
    for (QAbstractItemView *view : views) {
        bool inner = false;
        for (QObject *parent = view->parent(); parent && parent != dialog; parent = parent->parent())
            inner |= qobject_cast<QCalendarWidget *>(parent) || qobject_cast<QComboBox *>(parent);
        if (!inner && view->model())
            rows += view->model()->rowCount();
    }
    // A graph's points count as its rows.
    const auto plots = dialog->findChildren<QCustomPlot *>();
    for (QCustomPlot *plot : plots)
        for (int i = 0; i < plot->plottableCount(); ++i)
            if (QCPPlottableInterface1D *points = plot->plottable(i)->interface1D())
                rows += points->dataCount();
    return rows;
}

// Dialogs fill their tables as soon as they run; the rows are waited for, a few seconds at most.
int rowsOnceFilled(QWidget *dialog, int expected)
{
    QElapsedTimer waited;
    waited.start();
    int rows = rowsIn(dialog);
    while (rows < expected && waited.elapsed() < 5000) {
        QTest::qWait(20);
        rows = rowsIn(dialog);
    }
    return rows;
}

} // namespace

// The demo as run.sh starts it: the demo data, the console database and the stand-ins of the
// outside services, reached over HTTPS proven by the demo CA that the deployment file names.
// Every command of the main window and the panel opens its dialog with demo data and no
// error box, for the administrator and for the New Zealand manager.
class TestDemoCommands : public QObject
{
    Q_OBJECT

private:
    TestDatabase *headOffice = nullptr;
    TestDatabase *console = nullptr;
    QTemporaryDir demoDir;
    QProcess services;
    // One sign-in per user, as a user opens one command after another.
    std::unique_ptr<TARNAdmin> signedInWindow;
    QString signedInUser;

    TARNAdmin *signedIn(const QString &user)
    {
        if (signedInWindow && signedInUser == user)
            return signedInWindow.get();
        signedInWindow.reset();
        ModalAnswerer answerer;
        answerLogin(answerer, user, QStringLiteral("demo"));
        signedInWindow = std::make_unique<TARNAdmin>();
        signedInUser = user;
        if (!signedInWindow->isStarted())
            signedInWindow.reset();
        return signedInWindow.get();
    }

    CommandRun press(const QString &user, const QString &venue, const QString &button,
                     const QString &opens, const QString &pick, const QString &notice,
                     const QString &load, int minRows,
                     std::function<void(QWidget *)> inspect = nullptr)
    {
        CommandRun run;
        TARNAdmin *mainWindow = signedIn(user);
        if (!mainWindow) {
            run.errors << QStringLiteral("the main window did not start");
            return run;
        }
        TARNAdmin &window = *mainWindow;
        ModalAnswerer answerer;
        if (!venue.isEmpty()
            && !selectVenueInList(window.findChild<QWidget *>(QStringLiteral("widgetSelectVenueWidget")), venue)) {
            run.errors << QStringLiteral("no venue ") + venue;
            return run;
        }
        auto *pushButton = window.findChild<QPushButton *>(button);
        if (!pushButton || !pushButton->isVisibleTo(&window) || !pushButton->isEnabled()) {
            run.errors << button + QStringLiteral(" cannot be pressed");
            return run;
        }
        // Each modal window in turn: the command's dialog is looked at and closed; an error box
        // is noted (but for the command's own notice, which may come with a warning sign); a
        // question is answered yes, a venue picker picks, any other step (a date, a
        // check list) is accepted as offered, so the command runs as far as it goes.
        for (int i = 0; i < 16; ++i) {
            answerer.handle([&run, opens, pick, notice, load, minRows, inspect](QWidget *dialog) {
                const QString className = QString::fromLatin1(dialog->metaObject()->className());
                run.seen << className + QStringLiteral(": ") + dialog->windowTitle();
                if (className == opens) {
                    run.dialogOpened = true;
                    // A dialog that fills its tables when asked to is asked, as a user does.
                    if (auto *loadButton = dialog->findChild<QPushButton *>(load))
                        loadButton->click();
                    run.rowsShown = rowsOnceFilled(dialog, minRows);
                    if (inspect)
                        inspect(dialog);
                    QMetaObject::invokeMethod(dialog, "reject");
                } else if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                    if ((box->icon() == QMessageBox::Critical || box->icon() == QMessageBox::Warning)
                        && box->windowTitle() != notice)
                        run.errors << box->windowTitle() + QStringLiteral(": ") + box->text();
                    QAbstractButton *answer = nullptr;
                    for (QAbstractButton *offered : box->buttons())
                        if (!answer && box->buttonRole(offered) == QMessageBox::YesRole)
                            answer = offered;
                    if (!answer)
                        answer = box->defaultButton() ? box->defaultButton() : box->escapeButton();
                    if (answer)
                        answer->click();
                    else
                        QMetaObject::invokeMethod(box, "accept");
                } else {
                    auto *view = dialog->findChild<QTreeView *>();
                    if (!pick.isEmpty() && view)
                        view->selectionModel()->select(findItemText(view->model(), pick),
                                                       QItemSelectionModel::ClearAndSelect
                                                           | QItemSelectionModel::Rows);
                    QMetaObject::invokeMethod(dialog, "accept");
                }
            });
        }
        OpenedUrlRecorder opened;
        pushButton->click();
        if (opens == QLatin1String("pdf")) {
            for (const QUrl &url : opened.urls()) {
                const QFileInfo file(url.toLocalFile());
                run.dialogOpened |= file.suffix() == QLatin1String("pdf") && file.size() > 0;
            }
        } else if (opens == QLatin1String("panel")) {
            auto *panel = window.findChild<TodayAtAGlanceWidget *>();
            run.dialogOpened = panel && panel->isVisibleTo(&window);
            for (const char *name : {"lineEditEntrantsToday", "lineEditNumSetupStaff"}) {
                auto *edit = window.findChild<QLineEdit *>(QLatin1String(name));
                if (edit && !edit->text().isEmpty() && edit->text() != QLatin1String("Unknown"))
                    ++run.rowsShown;
            }
        } else if (opens == QLatin1String("-")) {
            run.dialogOpened = !run.seen.isEmpty();
        }
        Kalvex::QtApplication *app = Kalvex::QtApplication::instance();
        if (app->busyScreen() && app->busyScreen()->isVisible())
            run.errors << QStringLiteral("a busy screen stayed up");
        // A call that no stand-in answers is told on the stand-ins' error output.
        const QString standInOutput = QString::fromUtf8(services.readAllStandardError());
        for (const QString &line : standInOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            run.errors << line;
        return run;
    }

    QStringList sentTo() const
    {
        QFile file(demoDir.filePath(QStringLiteral("sent-to-services.jsonl")));
        QStringList services;
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    services << QJsonDocument::fromJson(line).object().value(QStringLiteral("service")).toString();
        return services;
    }

private slots:
    void initTestCase()
    {
        headOffice = new TestDatabase({QStringLiteral("database/schema/headoffice.sql"),
                                       QStringLiteral("deploy/demo-data.sql")});
        if (!TestDatabase::serverConfigured())
            QSKIP(qPrintable(headOffice->skipReason()));
        // With a server, demo data that does not load is a fault of the demo.
        QVERIFY2(headOffice->isAvailable(), qPrintable(headOffice->skipReason()));
        console = new TestDatabase(QStringList());
        QVERIFY2(console->isAvailable(), qPrintable(console->skipReason()));
        QVERIFY(demoDir.isValid());

        const QString source = TestEnvironment::sourceDir();
        const QString caDir = demoDir.filePath(QStringLiteral("ca"));
        QCOMPARE(QProcess::execute(source + QStringLiteral("/deploy/demo-services/make-demo-ca.sh"), {caDir}), 0);

        const QString config = demoDir.filePath(QStringLiteral("deployment.ini"));
        services.start(QStringLiteral(TARN_DEMO_SERVICES_PROGRAM),
                       {"--ca-dir", caDir, "--routes", source + "/deploy/demo-services/routes",
                        "--example-config", source + "/deploy/deployment.example.ini",
                        "--config-out", config, "--data-dir", demoDir.path(),
                        "--db-host", headOffice->host(), "--db-port", QString::number(headOffice->port()),
                        "--db-user", headOffice->user(), "--db-password", headOffice->password(),
                        "--headoffice", headOffice->databaseName(), "--console", console->databaseName(),
                        "--console-schema", source + "/database/schema/console.sql",
                        "--console-data", source + "/deploy/demo-services/console-demo-data.sql",
                        "--console-venue-data", source + "/deploy/demo-services/console-demo-venue.sql"});
        QElapsedTimer started;
        started.start();
        QVERIFY(services.waitForStarted(5000));
        while (!services.canReadLine() && services.state() == QProcess::Running && started.elapsed() < 20000)
            services.waitForReadyRead(200);
        QVERIFY2(services.readLine().trimmed() == "ready", services.readAllStandardError().constData());

        // The program reads the file as it would at its start, and trusts the demo CA from it.
        QVERIFY(DeploymentConfig::instance().load(config));
        QString caError;
        QVERIFY2(ConfiguredCaTrust::apply(&caError), qPrintable(caError));
    }

    void cleanupTestCase()
    {
        signedInWindow.reset();
        if (services.state() == QProcess::Running) {
            services.terminate();
            services.waitForFinished(5000);
        }
        delete console;
        delete headOffice;
    }

    void commandOpensItsDialogWithDemoData_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("opens");
        QTest::addColumn<QString>("load");
        QTest::addColumn<int>("minRows");
        QTest::addColumn<QString>("sends");
        QTest::addColumn<QString>("notice");
        struct Command
        {
            const char *button;
            const char *opens;
            // The dialog's button that fills it, for dialogs that open empty until asked.
            const char *load;
            int minRows;
            const char *sends;
            const char *notice;
            // The rows the New Zealand manager's dialog shows at least (he sees his country's
            // venues only); -1 where the command is not his.
            int newZealandManagerRows;
        };
        // "opens": the command's dialog class; "pdf" a report opened as a PDF; "panel" the
        // today-at-a-glance panel; "-" a command that runs to its end without a dialog of its
        // own. "minRows": the rows of its tables and points of its graphs it shows at least, once
        // filled. "sends": the stand-in that must have received what the command sent. "notice":
        // the title of the box that ends the command with a warning sign and is no error.
        const Command commands[] = {
            {"pushButtonAddVenue", "VenueDlg", "", 0, "", "", -1},
            {"pushButtonEditVenueDetails", "VenueDlg", "", 1, "", "", 1},
            {"pushButtonBlockUnblockTARNConsole", "-", "", 0, "legacy", "", 0},
            {"pushButtonChangePassword", "QInputDialog", "", 0, "", "", 0},
            {"pushButtonDaylightSavingsTimeAdjustment", "DaylightSavingsDlg", "", 0, "", "", 0},
            {"pushButtonEditVenuePartyEmailDetails", "EmailDetailsDlg", "", 0, "", "", 0},
            {"pushButtonGenerateAUInvoices", "-", "", 0, "invoicing", "", -1},
            {"pushButtonGenerateNZInvoices", "-", "", 0, "invoicing", "", -1},
            {"pushButtonGenerateSelectedVenueInvoice", "-", "", 0, "invoicing", "", -1},
            {"pushButtonGenerateAuditSummaryAU", "AuditReportDlg", "", 1, "", "", -1},
            {"pushButtonGenerateAuditSummaryNZ", "AuditReportDlg", "", 1, "", "", 1},
            {"pushButtonGenerateAuditSummaryTesting", "AuditReportDlg", "", 0, "", "", 0},
            {"pushButtonGenerateSalesSummaryAU", "DailySalesDlg", "", 1, "", "", -1},
            {"pushButtonGenerateSalesSummaryNZ", "DailySalesDlg", "", 1, "", "", 1},
            {"pushButtonGenerateSalesSummaryTesting", "DailySalesDlg", "", 1, "", "", -1},
            {"pushButtonGenerateSalesSummaryComparisonAU", "DailySalesComparisonDlg", "pushButtonRefresh", 1, "", "", -1},
            {"pushButtonGenerateSalesSummaryComparisonNZ", "DailySalesComparisonDlg", "pushButtonRefresh", 1, "", "", 1},
            {"pushButtonGenerateSalesSummaryComparisonTesting", "DailySalesComparisonDlg", "pushButtonRefresh", 1, "", "", 0},
            {"pushButtonManageAdminUsers", "AdminUserDlg", "", 1, "", "", -1},
            {"pushButtonManageConsoleStuff", "ManageConsoleDlg", "", 1, "", "", 1},
            {"pushButtonManageConsoleStuffAU", "ManageConsoleDlg", "", 1, "", "", 1},
            {"pushButtonManageConsoleStuffNZ", "ManageConsoleDlg", "", 1, "", "", 1},
            {"pushButtonManageMarketing", "ManageMarketingDlg", "", 1, "", "", 1},
            {"pushButtonManageVenueBackups", "BackupsDlg", "", 1, "", "", 1},
            {"pushButtonPartyAuditAU", "PartyAuditDlg", "", 1, "", "", 0},
            {"pushButtonPartyAuditNZ", "PartyAuditDlg", "", 1, "", "", 1},
            {"pushButtonPartyAuditTesting", "PartyAuditDlg", "", 1, "", "", 0},
            {"pushButtonPreviewProductsForVenue", "ProductsPreviewDlg", "", 0, "", "", 0},
            {"pushButtonProductOrdersAU", "ProductOrdersDlg", "pushButtonGo", 1, "", "", 0},
            {"pushButtonProductOrdersNZ", "ProductOrdersDlg", "pushButtonGo", 1, "", "", 1},
            {"pushButtonProductOrdersTesting", "ProductOrdersDlg", "pushButtonGo", 1, "", "", 0},
            {"pushButtonSynchroniseLogAU", "SynchroniseLogDlg", "", 1, "", "", 0},
            {"pushButtonSynchroniseLogNZ", "SynchroniseLogDlg", "", 1, "", "", 1},
            {"pushButtonSynchroniseLogTesting", "SynchroniseLogDlg", "", 1, "", "", 0},
            {"pushButtonTodayAtAGlance", "panel", "", 2, "", "", 2},
            {"pushButtonUnblockBookingAccess", "-", "", 0, "status", "", -1},
            {"pushButtonVenueNotes", "VenueNoteDlg", "", 1, "", "", 1},
            {"pushButtonViewComplianceForVenue", "ComplianceSubmissionsDlg", "", 1, "", "", 1},
            {"pushButtonViewSetupInspection", "pdf", "", 0, "", "", 0},
            {"pushButtonViewStaffDetails", "StaffDlg", "", 1, "", "", 1},
            {"pushButtonPreBookings", "PreBookingsDlg", "", 1, "", "", 1},
            {"pushButtonDailySales", "DailySalesDlg", "", 1, "", "", 1},
            {"pushButtonSalesHistory", "SalesHistoryDlg", "pushButtonShowRevenueFigures", 1, "", "", 1},
            // The copies change the chosen venue's products and checklist: last.
            {"pushButtonCloneCompliance", "-", "", 0, "", "Copy Complete", 0},
            {"pushButtonCloneProducts", "-", "", 0, "", "Copy Complete", 0},
        };
        for (const Command &command : commands)
            QTest::newRow(command.button) << "demo" << command.button << command.opens << command.load
                                          << command.minRows << command.sends << command.notice;
        for (const Command &command : commands)
            if (command.newZealandManagerRows >= 0)
                QTest::newRow(qPrintable(QStringLiteral("nzmanager ") + QLatin1String(command.button)))
                    << "nzmanager" << command.button << command.opens << command.load
                    << command.newZealandManagerRows
                    << command.sends << command.notice;
    }

    void commandOpensItsDialogWithDemoData()
    {
        QFETCH(QString, user);
        QFETCH(QString, button);
        QFETCH(QString, opens);
        QFETCH(QString, load);
        QFETCH(int, minRows);
        QFETCH(QString, sends);
        QFETCH(QString, notice);
        // The venue chosen in the main window, and the one a venue picker takes (a copy's source).
        const bool manager = user == QLatin1String("nzmanager");
        const QString venue = manager ? QStringLiteral("Auckland (AKL01)") : QStringLiteral("Parramatta (PAR01)");
        const QString pick = manager ? QStringLiteral("Christchurch (CHC01)") : QStringLiteral("Penrith (PEN01)");
        const int sentBefore = sentTo().size();
        const CommandRun run = press(user, venue, button, opens, pick, notice, load, minRows);
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join(QLatin1Char('\n'))));
        QVERIFY2(run.dialogOpened, qPrintable(run.seen.join(QLatin1Char('\n'))));
        QVERIFY2(run.rowsShown >= minRows, qPrintable(QStringLiteral("%1 rows shown after %2")
                                                          .arg(run.rowsShown)
                                                          .arg(run.seen.join(QLatin1String(" | ")))));
        if (!sends.isEmpty())
            QVERIFY2(sentTo().mid(sentBefore).contains(sends), qPrintable(sentTo().mid(sentBefore).join(QLatin1Char(','))));
    }

    // The demo's sales reach back more than a year, so a comparison with the same days of the
    // year before has sales on both sides.
    void comparisonsHaveSalesInBothYears_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Australia") << "pushButtonGenerateSalesSummaryComparisonAU";
        QTest::newRow("New Zealand") << "pushButtonGenerateSalesSummaryComparisonNZ";
    }

    void comparisonsHaveSalesInBothYears()
    {
        QFETCH(QString, button);
        QMap<QString, double> totals;
        const CommandRun run = press(QStringLiteral("demo"), QStringLiteral("Parramatta (PAR01)"), button,
                                     QStringLiteral("DailySalesComparisonDlg"), QString(), QString(),
                                     QStringLiteral("pushButtonRefresh"), 1,
                                     [&totals](QWidget *dialog) {
                                         auto *view = dialog->findChild<QAbstractItemView *>(
                                             QStringLiteral("tableViewTotalsComparison"));
                                         QAbstractItemModel *model = view ? view->model() : nullptr;
                                         for (int column = 0; model && column < model->columnCount(); ++column)
                                             totals.insert(model->headerData(column, Qt::Horizontal).toString(),
                                                           model->index(0, column).data().toDouble());
                                     });
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join(QLatin1Char('\n'))));
        QVERIFY2(run.dialogOpened, qPrintable(run.seen.join(QLatin1Char('\n'))));
        QVERIFY2(totals.value(QStringLiteral("Total Price Date Range 1")) > 0, qPrintable(QStringList(totals.keys()).join(',')));
        QVERIFY(totals.value(QStringLiteral("Total Price Date Range 2")) > 0);
    }
};

TARN_APP_TEST_MAIN(TestDemoCommands)

#include "tst_DemoCommands.moc"
