#include "AppTestMain.h"
#include "Database.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "ModalAnswerer.h"
#include "QtApplication.h"
#include "SelectVenueWidget.h"
#include "TARNAdmin.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"

#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTreeView>
#include <QtCrypto>
#include <QtTest>

namespace {

QModelIndex findIndex(const QAbstractItemModel *model, const QString &text,
                      const QModelIndex &parent = {})
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data().toString() == text)
            return index;
        const QModelIndex below = findIndex(model, text, index);
        if (below.isValid())
            return below;
    }
    return {};
}

// What a command opened: the class and title of the first modal dialog, empty when none.
struct OpenedDialog
{
    QString className;
    QString title;
    int currentVenue = -2;
};

} // namespace

// The main window's commands that open the report, venue, product, staff and e-mail dialogs:
// which dialog each opens, with which venue and title, and that no busy screen stays behind.
class TestMainWindowCommands : public QObject
{
    Q_OBJECT

private:
    TestDatabase *database = nullptr;
    FakeHttpServer *server = nullptr;

    void selectVenue(TARNAdmin &window, const QString &rowText)
    {
        auto *list = window.findChild<SelectVenueWidget *>("widgetSelectVenueWidget");
        auto *view = list->findChild<QTreeView *>("treeViewVenueFilter");
        const QModelIndex index = findIndex(view->model(), rowText);
        QVERIFY2(index.isValid(), qPrintable(rowText));
        view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QVERIFY(QMetaObject::invokeMethod(list, "on_treeViewVenueFilter_clicked", Q_ARG(QModelIndex, index)));
    }

    void answerLogin(ModalAnswerer &answerer)
    {
        answerer.handle([](QWidget *dialog) {
            auto *userEdit = dialog->findChild<QLineEdit *>("lineEditUsername");
            auto *passwordEdit = dialog->findChild<QLineEdit *>("lineEditPassword");
            if (!userEdit || !passwordEdit) {
                QMetaObject::invokeMethod(dialog, "reject");
                return;
            }
            userEdit->setText("alice");
            passwordEdit->setText("secret");
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }

    // Presses a command and closes the first dialog it opens, telling what it was.
    OpenedDialog press(TARNAdmin &window, ModalAnswerer &answerer, const QString &button)
    {
        OpenedDialog opened;
        answerer.handle([&opened, &window](QWidget *dialog) {
            opened.className = QString::fromLatin1(dialog->metaObject()->className());
            opened.title = dialog->windowTitle();
            opened.currentVenue = window.database()->venueId;
            QMetaObject::invokeMethod(dialog, "reject");
        });
        auto *pushButton = window.findChild<QPushButton *>(button);
        if (!pushButton)
            return {QStringLiteral("no button ") + button, QString(), -2};
        pushButton->click();
        return opened;
    }

private slots:
    void initTestCase()
    {
        database = new TestDatabase;
        if (!database->isAvailable())
            QSKIP(qPrintable(database->skipReason()));
        database->configureDeployment();
        server = new FakeHttpServer;
        server->setDefaultReply(FakeReply::withStatus(404, "not here"));
        DeploymentConfig &config = DeploymentConfig::instance();
        config.setValue("updater/host", server->hostAndPort());
        config.setValue("legacy/scriptsHost", server->hostAndPort());
        config.setValue("api/defaultHost", server->hostAndPort());
        QSettings().setValue("api-server", server->hostAndPort());
        // The backup bucket, empty.
        config.setValue("storage/endpoint", server->hostAndPort());
        config.setValue("storage/bucket", "tarn-backups");
        config.setValue("storage/accessKeyId", "AKIDTEST");
        config.setValue("storage/secretKey", "storage-secret");
        server->setRoute("/", FakeReply::ok("<ListBucketResult><IsTruncated>false</IsTruncated></ListBucketResult>",
                                            "application/xml"));
        // The audit report's sources: the fake server as bookings site (it answers 404), and
        // a console account the test server refuses.
        config.setValue("bookings/australiaHost", server->hostAndPort());
        config.setValue("bookings/newZealandHost", server->hostAndPort());
        config.setValue("bookings/queryTag", "TAGTAG12");
        config.setValue("consoleDatabase/ConsoleDbHost", database->host());
        config.setValue("consoleDatabase/ConsoleDbPort", QString::number(database->port()));
        QVERIFY(database->execute(
            "INSERT INTO Venue (venueDbId, name, userId, country, region, enabled) VALUES "
            "(1, 'Penrith', 'pen', 'Australia', 'New South Wales', 1), "
            "(2, 'Albany', 'alb', 'New Zealand', 'North Shore', 1), "
            "(3, 'Bench', 'tst', 'Test', 'Test', 1)"));
        QVERIFY(database->execute(
            "INSERT INTO AdminUser (userName, passwordHash, emailAddress, canInvoice, canAddNewVenues, "
            "canEditVenues, canEditProducts, canAddEditAdminUsers, canViewAUSalesSummary, "
            "canViewNZSalesSummary, canManageConsoleStuff, canUnblockBookingSystem, canEditPartyDetails) "
            "VALUES ('alice', MD5('secret'), 'alice@example.test', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)"));
    }

    void commandOpensItsDialog_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("venue");
        QTest::addColumn<QString>("dialogClass");
        QTest::addColumn<QString>("titleContains");
        QTest::addColumn<int>("currentVenue");
        QTest::newRow("product orders AU") << "pushButtonProductOrdersAU" << "" << "ProductOrdersDlg" << "" << -2;
        QTest::newRow("product orders NZ") << "pushButtonProductOrdersNZ" << "" << "ProductOrdersDlg" << "" << -2;
        QTest::newRow("product orders test venues")
            << "pushButtonProductOrdersTesting" << "" << "ProductOrdersDlg" << "" << -2;
        QTest::newRow("products preview of the selected venue")
            << "pushButtonPreviewProductsForVenue" << "Albany (alb)" << "ProductsPreviewDlg" << "Albany" << 2;
        QTest::newRow("sales comparison AU")
            << "pushButtonGenerateSalesSummaryComparisonAU" << "" << "DailySalesComparisonDlg" << "Daily Sales Comparison" << -2;
        QTest::newRow("sales comparison test venues")
            << "pushButtonGenerateSalesSummaryComparisonTesting" << "" << "DailySalesComparisonDlg"
            << "Daily Sales Comparison" << -2;
        QTest::newRow("audit summary AU")
            << "pushButtonGenerateAuditSummaryAU" << "" << "AuditReportDlg" << "Audit Report - Australia" << -2;
        QTest::newRow("audit summary test venues")
            << "pushButtonGenerateAuditSummaryTesting" << "" << "AuditReportDlg" << "Audit Report - Testing Venues" << -2;
        QTest::newRow("daily sales NZ")
            << "pushButtonGenerateSalesSummaryNZ" << "" << "DailySalesDlg" << "New Zealand" << -2;
        QTest::newRow("compliance of the selected venue")
            << "pushButtonViewComplianceForVenue" << "Penrith (pen)" << "ComplianceSubmissionsDlg" << "" << 1;
        QTest::newRow("compliance of all venues")
            << "pushButtonViewComplianceForVenue" << "" << "ComplianceSubmissionsDlg" << "" << -2;
        QTest::newRow("venue backups") << "pushButtonManageVenueBackups" << "" << "BackupsDlg" << "" << -2;
        QTest::newRow("booking e-mails without a venue do nothing")
            << "pushButtonEditVenuePartyEmailDetails" << "" << "" << "" << -2;
        QTest::newRow("products preview without a venue does nothing")
            << "pushButtonPreviewProductsForVenue" << "" << "" << "" << -2;
    }

    void commandOpensItsDialog()
    {
        QFETCH(QString, button);
        QFETCH(QString, venue);
        QFETCH(QString, dialogClass);
        QFETCH(QString, titleContains);
        QFETCH(int, currentVenue);
        ModalAnswerer answerer;
        answerLogin(answerer);
        TARNAdmin window;
        QVERIFY(window.isStarted());
        if (!venue.isEmpty())
            selectVenue(window, venue);
        auto *button_ = window.findChild<QPushButton *>(button);
        QVERIFY(button_);
        QVERIFY2(button_->isEnabled(), qPrintable(button + " is disabled"));

        const OpenedDialog opened = press(window, answerer, button);
        QCOMPARE(opened.className, dialogClass);
        QVERIFY2(opened.title.contains(titleContains), qPrintable(opened.title));
        if (currentVenue != -2)
            QCOMPARE(opened.currentVenue, currentVenue);
        Kalvex::QtApplication *app = Kalvex::QtApplication::instance();
        QVERIFY(!app->busyScreen() || !app->busyScreen()->isVisible());
    }

    void cleanupTestCase()
    {
        delete server;
        delete database;
    }
};

TARN_APP_TEST_MAIN(TestMainWindowCommands)

#include "tst_MainWindowCommands.moc"
