#include "CutOffControls.h"
#include "Database.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "HiddenTable.h"
#include "HtmlEditor.h"
#include "HtmlEditorDlg.h"
#include "ManageMarketingDlg.h"
#include "MarketingConfigKeys.h"
#include "ModalAnswerer.h"
#include "ModelSearch.h"
#include "MovedTemporaryFolder.h"
#include "NotReadMarkText.h"
#include "OpenedUrlRecorder.h"
#include "SelectVenueWidget.h"
#include "SendTemplateEmailDlg.h"
#include "SendgridInterface.h"
#include "SignedScriptCalls.h"
#include "TestBudgets.h"
#include "TARNCommonFolders.h"
#include "TestDatabase.h"
#include "UserDuringWork.h"
#include "WebEngineTestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>
#include <memory>
#include <unistd.h>

Q_DECLARE_METATYPE(FakeReply)

namespace MarketingConfig = TARNCommon::MarketingConfig;

namespace {
const QString CampaignPath = QStringLiteral("/Gateway_Utils/sendgrid/email_campaign_support.php");
const QString SendPath = QStringLiteral("/Gateway_Utils/sendgrid/email_send_support.php");
const QString LogPath = QStringLiteral("/db_campaign_support.php");
const QString ExportPath = QStringLiteral("/admin-export");
const QString HeaderRow =
    QStringLiteral("Id,Date,Time,Package,First,Last,Email,Phone,Guests,Paid,Status,Child,Born,Notes,A,B,\n");

QString exportRow(const QString &first, const QString &email, const QString &child, const QString &born)
{
    return QStringLiteral("1,2020-01-01,10:00,Gold,%1,Smith,%2,0400,10,1.00,ok,%3,%4,,,,\n").arg(first, email, child, born);
}

QString born(int yearsAgo)
{
    return QStringLiteral("01/06/%1").arg(QDate::currentDate().year() - yearsAgo);
}

// A page of the campaign listing that holds as many campaigns as a page may (500).
FakeReply fullCampaignPage()
{
    QJsonArray page;
    for (int i = 0; i < 500; ++i)
        page.append(QJsonObject{{"id", i}, {"title", QString::number(i)}});
    return FakeReply::json(QJsonDocument(QJsonObject{{"response", QJsonObject{{"result", page}}}}).toJson());
}
} // namespace

// Plays the bookings site's export, the gateway's campaign and send scripts and the scripts
// host's campaign log on one fake server, recording what each received.
class FakeMarketingServices
{
public:
    FakeMarketingServices()
    {
        server.setHandler([this](const FakeRequest &request) { return answer(request); });
    }
    void reset()
    {
        QMutexLocker lock(&mutex);
        exportReplies.clear();
        actions.clear();
        campaignReplies.clear();
        logReply = FakeReply::ok(QByteArray());
        sendReply = FakeReply::json(R"({"response": {}})");
        server.reset();
        server.setHandler([this](const FakeRequest &request) { return answer(request); });
    }
    // Export replies by the year of the window's last day; other years find no bookings.
    QMap<int, FakeReply> exportReplies;
    QMap<QString, QList<FakeReply>> campaignReplies;
    FakeReply logReply = FakeReply::ok(QByteArray());
    FakeReply sendReply = FakeReply::json(R"({"response": {}})");
    QStringList actions;

    QList<FakeRequest> requestsTo(const QString &path) const
    {
        QList<FakeRequest> found;
        for (const FakeRequest &request : server.requests())
            if (request.path == path)
                found.append(request);
        return found;
    }

    FakeHttpServer server;

private:
    FakeReply answer(const FakeRequest &request)
    {
        QMutexLocker lock(&mutex);
        const QUrlQuery form = request.form();
        if (request.path == ExportPath) {
            const int year = form.queryItemValue("de").left(4).toInt();
            return exportReplies.value(year, FakeReply::ok("No bookings found"));
        }
        if (request.path == CampaignPath) {
            const QString action = form.queryItemValue("action");
            actions.append(action);
            QList<FakeReply> &replies = campaignReplies[action];
            if (replies.isEmpty())
                return FakeReply::withStatus(500, "no reply scripted");
            return replies.size() > 1 ? replies.takeFirst() : replies.first();
        }
        if (request.path == LogPath)
            return logReply;
        if (request.path == SendPath)
            return sendReply;
        // The gateway client first checks that the gateway's host answers at all.
        if (request.path == QLatin1String("/"))
            return FakeReply::ok("up");
        return FakeReply::withStatus(404);
    }
    QMutex mutex;
};

class TestTemplateCampaign : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    // dialog
    void firstOpening();
    void delayQuestion();
    void closingTheDelayBox_data();
    void closingTheDelayBox();
    void delayIsKeptOnlyWhereItDiffersFromTen_data();
    void delayIsKeptOnlyWhereItDiffersFromTen();
    void testModeFollowsTheGroup();
    void goChecks_data();
    void goChecks();

    // contents
    void regionLinks_data();
    void regionLinks();
    void keysAndSenders();
    void unsubscribePlaceholders();

    // run
    void fullRunSendsLogsAndSummarises();
    void nameLongerThan100IsAskedAgain();
    void cancelAtProceedCreatesNothing();
    void blockedPageAborts();
    void failedExportStopsTheRun_data();
    void failedExportStopsTheRun();
    void bothCampaignLogErrors();
    void campaignLogOfUnknownOutcomeIsPostedOnce_data();
    void campaignLogOfUnknownOutcomeIsPostedOnce();
    void campaignLogAnsweredWithABodyIsNotConfirmed();
    void rejectedSummaryGoesToTheSampleOnly();
    void failedSummaryIsAnError();
    void summaryNotReadBackIsNotSent_data();
    void summaryNotReadBackIsNotSent();
    void declinedCampaignIsNoError();
    void failedCampaignIsAnError_data();
    void failedCampaignIsAnError();
    void testModeRunFromGoToSummary_data();
    void testModeRunFromGoToSummary();
    void testModeWithoutARuleAborts();
    void failedVenueChoiceStopsBeforeAnyCall_data();
    void failedVenueChoiceStopsBeforeAnyCall();
    void batchThatStoredNobodyEndsInErrors_data();
    void batchThatStoredNobodyEndsInErrors();
    void oneDayWindowOnASundayRunsForwards();

    // marketing dialog
    void marketingCountsAndLogName();
    void logNameKeepsTheTemporaryFolderAsWritten();
    void closingBeforeTheCountsArrive();
    void failedCountIsShownByTheDialog();
    void accountOutOfSightIsNeitherCountedNorOffered();
    void partlyReadCountSaysNotRead();
    void deletionOfAListingNotReadDoesNotOpen_data();
    void deletionOfAListingNotReadDoesNotOpen();
    void failedVenueListIsShown();
    void venueChoiceBecomesCurrent();
    void pagesOpen_data();
    void pagesOpen();

private:
    SendTemplateEmailDlg *openDialog(int venueId);
    // The dialog for the venue, whichever venue is current.
    SendTemplateEmailDlg *dialogFor(int venueId);
    // This year's export holds one booker; the dialog of venue 1 opens with the given type chosen.
    SendTemplateEmailDlg *openWithOneBooker(const char *typeButton);
    void scriptCampaign();
    // Answers a run's prompts: the name as proposed, OK at "Proceed", Yes at the test, the
    // editor accepted or rejected, and OK to the rest.
    void answerRun(ModalAnswerer &answerer, bool acceptSummary = true);
    QJsonDocument loggedCampaign() const;

    TestDatabase *m_testDb = nullptr;
    std::unique_ptr<Database> m_db;
    FakeMarketingServices *m_fake = nullptr;
};

void TestTemplateCampaign::initTestCase()
{
    // The gateway's second of pause before each batch of recipients is not waited for here.
    Kalvex::SendgridInterface::setRecipientPauseStepMsForTesting(0);
    Q_INIT_RESOURCE(HtmlEditor);
    Q_INIT_RESOURCE(Campaigns);
    // The editor's page answers its read-back: its limit bounds a hang, not the machine's speed.
    HtmlEditor::toHtmlTimeoutMs = TestBudgets::AnsweredCallMs;
    m_testDb = new TestDatabase;
    TARN_REQUIRE_DATABASE(*m_testDb);
    m_testDb->configureDeployment();
    QString error;
    m_db = Database::fromDeployment(nullptr, &error);
    QVERIFY2(m_db && m_db->lastError.isEmpty(), qPrintable(error));
    QVERIFY(m_testDb->execute(
        "INSERT INTO Venue (venueDbId, name, userId, country, region, stadiumEmailAddress, publicSiteURL, senderId, "
        "bookingSiteUniqueId) VALUES "
        "(1, 'Springvale', 'SPV', 'Australia', 'Victoria', 'springvale@venue.invalid', 'https://spv.example', '7001', 41),"
        "(2, 'Dunedin', 'DUN', 'New Zealand', 'Otago', 'dunedin@venue.invalid', 'https://dun.example', '7002', 12321),"
        "(3, 'Canberra', 'CBR', 'Australia', 'ACT', 'cbr@venue.invalid', 'https://cbr.example\"><script>', '7003', 43),"
        "(4, 'Lab', 'LAB', 'Test', 'victoria', 'lab@venue.invalid', '', '7004', 44),"
        "(5, 'Lower', 'LOW', 'new zealand', 'Nelson', 'low@venue.invalid', '', '7005', 45)"));

    m_fake = new FakeMarketingServices;
    DeploymentConfig &config = DeploymentConfig::instance();
    const QString host = m_fake->server.hostAndPort();
    config.setValue("sendgrid/gatewayHost", host);
    config.setValue("sendgrid/programKey", "SG.programKeyAAAAAAAAAAAAA.BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");
    config.setValue("legacy/scriptsHost", host);
    config.setValue("legacy/scriptsKey", "00000000000000000000000000000000");
    config.setValue("bookings/australiaHost", host);
    config.setValue("bookings/newZealandHost", host);
    config.setValue("bookings/accessToken", "11111111-2222-3333-4444-555555555555");
    config.setValue(MarketingConfig::AustraliaKey, "SG.australiaKeyAAAAAAAAAAA.BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");
    config.setValue(MarketingConfig::NewZealandKey, "SG.newZealandKeyAAAAAAAAA.BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");
    config.setValue(MarketingConfig::TestKey, "SG.testAccountKeyAAAAAAAA.BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");
    config.setValue(MarketingConfig::TestSenderId, "9000");
    config.setValue(MarketingConfig::AustraliaSenderId, "9001");
    config.setValue(MarketingConfig::NewZealandSenderId, "9002");
    config.setValue(MarketingConfig::AustraliaGroupId, "31");
    config.setValue(MarketingConfig::NewZealandGroupId, "32");
    config.setValue(MarketingConfig::TestGroupId, "33");
    config.setValue(MarketingConfig::AustraliaSiteRoot, "https://au.site.example");
    config.setValue(MarketingConfig::NewZealandSiteRoot, "https://nz.site.example");
    config.setValue(MarketingConfig::DefaultTestDomain, "test.invalid");
    config.setValue(MarketingConfig::TestAddressJoska, "joska@tests.invalid");
    config.setValue("contacts/australiaManagerAddress", "manager-au@example.invalid");
    config.setValue("contacts/australiaManagerName", "AU Manager");
    QDir().mkpath(TARNCommon::tempLocation());
}

void TestTemplateCampaign::cleanupTestCase()
{
    m_db.reset();
    delete m_testDb;
    delete m_fake;
}

void TestTemplateCampaign::init()
{
    TestEnvironment::clearSettings();
    m_fake->reset();
}

SendTemplateEmailDlg *TestTemplateCampaign::openWithOneBooker(const char *typeButton)
{
    m_fake->exportReplies[QDate::currentDate().year()] =
        FakeReply::ok((HeaderRow + exportRow("Ann", "ann@home.example", "Kid", born(3))).toUtf8());
    SendTemplateEmailDlg *dialog = openDialog(1);
    dialog->findChild<QPushButton *>(QLatin1String(typeButton))->click();
    return dialog;
}

SendTemplateEmailDlg *TestTemplateCampaign::openDialog(int venueId)
{
    // A venue that cannot be made current fails the test here; the dialog is made all the same.
    QTest::qVerify(m_db->setVenueId(venueId), "m_db->setVenueId(venueId)", qPrintable(m_db->lastError), __FILE__,
                   __LINE__);
    return dialogFor(venueId);
}

SendTemplateEmailDlg *TestTemplateCampaign::dialogFor(int venueId)
{
    return new SendTemplateEmailDlg(m_db.get(), venueId,
                                    TARNCommon::tempLocation() + "/" + QTest::currentTestFunction() + ".txt");
}

void TestTemplateCampaign::scriptCampaign()
{
    m_fake->campaignReplies["addRecipients"] = {FakeReply::json(
        R"({"response": {"persisted_recipients": ["r1", "r2"], "errors": []}})")};
    m_fake->campaignReplies["addList"] = {FakeReply::json(R"({"response": {"id": 987, "name": "x"}})")};
    m_fake->campaignReplies["addToList"] = {FakeReply::json(R"({"response": null})")};
    m_fake->campaignReplies["createCampaign"] = {FakeReply::json(R"({"response": {"id": 654}})")};
    m_fake->campaignReplies["sendTestCampaign"] = {FakeReply::json(R"({"response": null})")};
    m_fake->campaignReplies["sendCampaign"] = {FakeReply::json(R"({"response": {"id": 654}})")};
}

void TestTemplateCampaign::answerRun(ModalAnswerer &answerer, bool acceptSummary)
{
    answerer.handle([](QWidget *widget) { qobject_cast<QDialog *>(widget)->accept(); }); // name
    answerer.pressButton(QMessageBox::Ok);                                                  // Proceed
    answerer.pressButton(QMessageBox::Yes);                                                 // Test OK
    answerer.handle([acceptSummary](QWidget *widget) {                                     // summary
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (acceptSummary)
            dialog->accept();
        else
            dialog->reject();
    });
    if (!acceptSummary)
        answerer.pressButton(QMessageBox::Ok); // "Sending To You"
}

QJsonDocument TestTemplateCampaign::loggedCampaign() const
{
    const QList<FakeRequest> logs = m_fake->requestsTo(LogPath);
    if (logs.isEmpty())
        return QJsonDocument();
    return QJsonDocument::fromJson(logs.last().form().queryItemValue("data", QUrl::FullyDecoded).toUtf8());
}

void TestTemplateCampaign::firstOpening()
{
    QScopedPointer<SendTemplateEmailDlg> dialog(openDialog(1));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Send Template Email"));
    QCOMPARE(dialog->findChild<QLabel *>("labelVenue")->text(), QStringLiteral("Springvale"));
    QCOMPARE(dialog->findChild<QLineEdit *>("lineEditSampleEmailAddress")->text(),
             QStringLiteral("springvale@venue.invalid"));
    for (const char *name : {"comboBoxFromMonth", "comboBoxFromDay", "comboBoxToMonth", "comboBoxToDay"})
        QCOMPARE(dialog->findChild<QComboBox *>(name)->currentIndex(), 0);
    QCOMPARE(dialog->findChild<QComboBox *>("comboBoxToMonth")->itemText(11), QStringLiteral("December"));
    QCOMPARE(dialog->findChild<QSpinBox *>("spinBoxMinToWait")->value(), 10);
    QVERIFY(dialog->findChild<QWidget *>("frameTestProcess")->isHidden());
    QCOMPARE(dialog->adminExportUrl, QStringLiteral("https://%1/admin-export").arg(m_fake->server.hostAndPort()));
    // Measured as the user sees it: shown, laid out at its opening size.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
    TARN_VERIFY_READS_WHOLE(dialog.data());
}

void TestTemplateCampaign::delayQuestion()
{
    QSettings settings;
    settings.setValue("SendTemplateMinToWait", 25);
    settings.setValue("SendTemplateMinToWaitUpdateDateTime", QDateTime::currentDateTime().addSecs(-600));
    {
        ModalAnswerer answerer;
        QScopedPointer<SendTemplateEmailDlg> dialog(openDialog(1));
        QCOMPARE(dialog->findChild<QSpinBox *>("spinBoxMinToWait")->value(), 25);
        QVERIFY(answerer.seenTitles().isEmpty());
    }
    settings.setValue("SendTemplateMinToWaitUpdateDateTime", QDateTime::currentDateTime().addSecs(-7200));
    {
        ModalAnswerer answerer;
        answerer.pressButton(QStringLiteral("Use Current"));
        QScopedPointer<SendTemplateEmailDlg> dialog(openDialog(1));
        QCOMPARE(answerer.seenTitles(), QStringList{"Update Minutes To Wait"});
        QCOMPARE(dialog->findChild<QSpinBox *>("spinBoxMinToWait")->value(), 25);
    }
    {
        ModalAnswerer answerer;
        answerer.pressButton(QStringLiteral("Reset to 10 Min"));
        QScopedPointer<SendTemplateEmailDlg> dialog(openDialog(1));
        QCOMPARE(dialog->findChild<QSpinBox *>("spinBoxMinToWait")->value(), 10);
    }
    QVERIFY(!QSettings().contains("SendTemplateMinToWait"));
    ModalAnswerer answerer;
    QScopedPointer<SendTemplateEmailDlg> dialog(openDialog(1));
    QVERIFY(answerer.seenTitles().isEmpty());
}

void TestTemplateCampaign::closingTheDelayBox_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<bool>("kept");
    // Closing the box answers neither question: 10 now, and the stored delay is asked about again.
    QTest::newRow("escape") << "escape" << 10 << true;
    QTest::newRow("close button") << "close" << 10 << true;
    QTest::newRow("use current") << "Use Current" << 25 << true;
    QTest::newRow("reset") << "Reset to 10 Min" << 10 << false;
}

void TestTemplateCampaign::closingTheDelayBox()
{
    QFETCH(QString, answer);
    QFETCH(int, minutes);
    QFETCH(bool, kept);
    QSettings settings;
    settings.setValue("SendTemplateMinToWait", 25);
    settings.setValue("SendTemplateMinToWaitUpdateDateTime", QDateTime::currentDateTime().addSecs(-7200));
    ModalAnswerer answerer;
    if (answer == "escape")
        answerer.handle([](QWidget *box) { QTest::keyClick(box, Qt::Key_Escape); });
    else if (answer == "close")
        answerer.handle([](QWidget *box) { box->close(); });
    else
        answerer.pressButton(answer);
    QScopedPointer<SendTemplateEmailDlg> dialog(openDialog(1));
    QCOMPARE(answerer.seenTitles(), QStringList{"Update Minutes To Wait"});
    QCOMPARE(dialog->findChild<QSpinBox *>("spinBoxMinToWait")->value(), minutes);
    QCOMPARE(QSettings().contains("SendTemplateMinToWait"), kept);
    QCOMPARE(QSettings().contains("SendTemplateMinToWaitUpdateDateTime"), kept);
}

void TestTemplateCampaign::delayIsKeptOnlyWhereItDiffersFromTen_data()
{
    QTest::addColumn<int>("storedBefore"); // 0: none
    QTest::addColumn<int>("given"); // the minutes the user leaves in the box; 0: left as shown
    QTest::addColumn<int>("storedAfter"); // 0: none
    QTest::newRow("ten left alone") << 0 << 0 << 0;
    QTest::newRow("thirty given") << 0 << 30 << 30;
    QTest::newRow("an earlier delay left alone") << 25 << 0 << 25;
    // Ten is what the box shows without a choice: the earlier delay goes, and is not offered
    // again at the next opening.
    QTest::newRow("set back to ten") << 25 << 10 << 0;
}

void TestTemplateCampaign::delayIsKeptOnlyWhereItDiffersFromTen()
{
    QFETCH(int, storedBefore);
    QFETCH(int, given);
    QFETCH(int, storedAfter);
    if (storedBefore != 0) {
        QSettings settings;
        settings.setValue("SendTemplateMinToWait", storedBefore);
        settings.setValue("SendTemplateMinToWaitUpdateDateTime", QDateTime::currentDateTime().addSecs(-600));
    }
    {
        QScopedPointer<SendTemplateEmailDlg> dialog(openDialog(1));
        dialog->findChild<QPushButton *>("pushButtonPartyReminder")->click();
        dialog->show();
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog.data()));
        auto *minutes = dialog->findChild<QSpinBox *>("spinBoxMinToWait");
        QCOMPARE(minutes->value(), storedBefore != 0 ? storedBefore : 10);
        if (given != 0) {
            UserDuringWork::typeOver(minutes, QString::number(given));
            QCOMPARE(minutes->value(), given);
        }
        // The run remembers the choices first; the user then stops it at the campaign's name.
        ModalAnswerer answerer;
        answerer.reject();
        answerer.pressButton(QMessageBox::Ok);
        QVERIFY(!dialog->runCampaign());
        QCOMPARE(answerer.seenTitles(), (QStringList{"Campaign Name", "Aborting"}));
    }
    QCOMPARE(QSettings().contains("SendTemplateMinToWait"), storedAfter != 0);
    QCOMPARE(QSettings().contains("SendTemplateMinToWaitUpdateDateTime"), storedAfter != 0);
    QCOMPARE(QSettings().value("SendTemplateMinToWait").toInt(), storedAfter);
    // The next opening shows what the user left, and asks nothing.
    ModalAnswerer answerer;
    QScopedPointer<SendTemplateEmailDlg> reopened(openDialog(1));
    QCOMPARE(reopened->findChild<QSpinBox *>("spinBoxMinToWait")->value(), storedAfter != 0 ? storedAfter : 10);
    QVERIFY(answerer.seenTitles().isEmpty());
}

void TestTemplateCampaign::testModeFollowsTheGroup()
{
    QScopedPointer<SendTemplateEmailDlg> dialog(openDialog(1));
    dialog->show();
    auto *group = dialog->findChild<QGroupBox *>("groupBoxTestProcess");
    auto *testAccount = dialog->findChild<QCheckBox *>("checkBoxSendUsingTestAccount");
    auto *minutes = dialog->findChild<QSpinBox *>("spinBoxMinToWait");
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    QTest::keyClick(group, Qt::Key_Space);
    QVERIFY(group->isChecked());
    QVERIFY(testAccount->isChecked());
    QVERIFY(dialog->findChild<QWidget *>("frameTestProcess")->isVisible());
    QCOMPARE(dialog->findChild<QLineEdit *>("lineEditReplaceDomainWith")->text(), QStringLiteral("test.invalid"));
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTitles(), QStringList{"In Test Mode"}, TestBudgets::ComingMs);
    minutes->setValue(5);
    QCOMPARE(minutes->value(), 5);
    QTest::keyClick(group, Qt::Key_Space);
    QVERIFY(!group->isChecked());
    QVERIFY(!testAccount->isChecked());
    QCOMPARE(minutes->value(), 10);
    QVERIFY(dialog->findChild<QLineEdit *>("lineEditReplaceDomainWith")->text().isEmpty());
}

void TestTemplateCampaign::goChecks_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<bool>("typeChosen");
    QTest::addColumn<int>("fromMonth");
    QTest::addColumn<int>("fromDay");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("no subject") << "" << "a@b.c" << true << 0 << 0 << QStringList{"No Subject"};
    QTest::newRow("no sample") << "S" << "" << true << 0 << 0 << QStringList{"No Test Email Address"};
    QTest::newRow("typed subject, no type") << "S" << "a@b.c" << false << 0 << 0 << QStringList{"No Campaign Type"};
    QTest::newRow("30 February") << "S" << "a@b.c" << true << 1 << 29 << QStringList{"Invalid From Date"};
    // 29 February is moved to the 28th and the run starts (its name prompt is cancelled).
    QTest::newRow("29 February") << "S" << "a@b.c" << true << 1 << 28
                                 << QStringList{"Leap Year Day", "Campaign Name", "Aborting"};
}

void TestTemplateCampaign::goChecks()
{
    QFETCH(QString, subject);
    QFETCH(QString, sample);
    QFETCH(bool, typeChosen);
    QFETCH(int, fromMonth);
    QFETCH(int, fromDay);
    QFETCH(QStringList, titles);
    QScopedPointer<SendTemplateEmailDlg> dialog(openDialog(1));
    if (typeChosen)
        dialog->findChild<QPushButton *>("pushButtonSchoolHolidayReminder")->click();
    dialog->findChild<QLineEdit *>("lineEditEmailSubject")->setText(subject);
    dialog->findChild<QLineEdit *>("lineEditSampleEmailAddress")->setText(sample);
    dialog->findChild<QComboBox *>("comboBoxFromMonth")->setCurrentIndex(fromMonth);
    dialog->findChild<QComboBox *>("comboBoxFromDay")->setCurrentIndex(fromDay);
    OpenedUrlRecorder opened;
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    answerer.reject();
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok);
    dialog->findChild<QPushButton *>("pushButtonGo")->click();
    QCOMPARE(answerer.seenTitles(), titles);
    if (fromDay == 28)
        QCOMPARE(dialog->findChild<QComboBox *>("comboBoxFromDay")->currentText(), QStringLiteral("28"));
    // Only a run opens the log for review.
    QCOMPARE(opened.urls().size(), titles.size() > 1 ? 1 : 0);
}

void TestTemplateCampaign::regionLinks_data()
{
    QTest::addColumn<int>("venue");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("country");
    QTest::newRow("ACT") << 3 << "https://au.site.example/act-stadiums" << "Australia";
    QTest::newRow("Otago") << 2 << "https://nz.site.example/south-island.html" << "New Zealand";
    QTest::newRow("victoria in lower case") << 4 << "https://au.site.example/UnsetRegion.html" << "Australia";
}

void TestTemplateCampaign::regionLinks()
{
    QFETCH(int, venue);
    QFETCH(QString, link);
    QFETCH(QString, country);
    QScopedPointer<SendTemplateEmailDlg> dialog(openDialog(venue));
    const QString root = venue == 2 ? "https://nz.site.example" : "https://au.site.example";
    const QString html = dialog->schoolHolidayHtml("x", root, dialog->regionPagePath(), true);
    QVERIFY2(html.contains(QStringLiteral("<a href=\"%1\">").arg(link)), qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("indoor playgrounds in %1,").arg(country)));
    const QString winter = dialog->winterSchoolHolidayHtml("x", root, dialog->regionPagePath(), true);
    // The winter footer links to the region page, the school holiday footer to the site root.
    QCOMPARE(winter.count(link), 2);
    QCOMPARE(html.count(link), 1);
}

void TestTemplateCampaign::keysAndSenders()
{
    const auto keyText = [](const QCA::SecureArray &key) { return QString::fromUtf8(key.toByteArray()); };
    QScopedPointer<SendTemplateEmailDlg> lab(openDialog(4));
    QVERIFY(keyText(lab->campaignApiKey()).startsWith("SG.testAccountKey"));
    lab->findChild<QRadioButton *>("radioButtonSendFromHeadOffice")->setChecked(true);
    {
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        QCOMPARE(lab->senderId(), QStringLiteral("-1"));
        QCOMPARE(answerer.seenTitles(), QStringList{"Unknown Country"});
    }
    // "new zealand" in lower case picks the head-office sender, but not the key.
    QScopedPointer<SendTemplateEmailDlg> lower(openDialog(5));
    lower->findChild<QRadioButton *>("radioButtonSendFromHeadOffice")->setChecked(true);
    QCOMPARE(lower->senderId(), QStringLiteral("9002"));
    QCOMPARE(keyText(lower->campaignApiKey()), QStringLiteral("Unset"));
    lower->findChild<QRadioButton *>("radioButtonSendFromStadium")->setChecked(true);
    QCOMPARE(lower->senderId(), QStringLiteral("7005"));
    lower->findChild<QCheckBox *>("checkBoxSendUsingTestAccount")->setChecked(true);
    QCOMPARE(lower->senderId(), QStringLiteral("9000"));

    QScopedPointer<SendTemplateEmailDlg> dunedin(openDialog(2));
    QVERIFY(keyText(dunedin->campaignApiKey()).startsWith("SG.newZealandKey"));
    QVERIFY(keyText(dunedin->summaryEmailApiKey()).startsWith("SG.programKey"));
}

void TestTemplateCampaign::unsubscribePlaceholders()
{
    QScopedPointer<SendTemplateEmailDlg> dialog(openDialog(3));
    const QString site = "https://cbr.example\"><script>";
    const QString plain = dialog->partyReminderHtml("x", site, false);
    QCOMPARE(plain.count("%%unsubscribe_text%%"), 1);
    // The venue's stored address cannot end the link's attribute.
    QVERIFY(!plain.contains("<script>"));
    QCOMPARE(plain.count("https://cbr.example&quot;&gt;&lt;script&gt;/parties"), 3);
    // Percent-encoded text of the template stays as written.
    QVERIFY(plain.contains("%3D800"));
    const QString html = dialog->partyReminderHtml("x", site, true);
    QVERIFY(!html.contains("%%unsubscribe_text%%"));
    QVERIFY(html.contains("unsubscribe from future party reminders, click <a href=\"[unsubscribe]\">here</a>"));
    QVERIFY(dialog->openingHtml(true).contains("unsubscribe from future correspondance"));
    QCOMPARE(dialog->openingHtml(false).count("%%unsubscribe_text%%"), 1);
}

void TestTemplateCampaign::fullRunSendsLogsAndSummarises()
{
    scriptCampaign();
    const int year = QDate::currentDate().year();
    m_fake->exportReplies[year] = FakeReply::ok((HeaderRow + exportRow("Ann", "Ann@Home.example", "Kid", born(11))
                                                 + exportRow("Bob", "bob@home.example", "Old", born(12)) + "junk,line\n")
                                                    .toUtf8());
    m_fake->exportReplies[year - 3] = FakeReply::ok((HeaderRow + exportRow("Ann", "ann@home.example", "Tot", born(5))).toUtf8());
    QScopedPointer<SendTemplateEmailDlg> dialog(openDialog(1));
    dialog->findChild<QPushButton *>("pushButtonSchoolHolidayReminder")->click();
    dialog->findChild<QComboBox *>("comboBoxFromMonth")->setCurrentIndex(11);
    dialog->findChild<QComboBox *>("comboBoxToMonth")->setCurrentIndex(0);
    dialog->findChild<QComboBox *>("comboBoxToDay")->setCurrentIndex(30);
    dialog->findChild<QSpinBox *>("spinBoxMinToWait")->setValue(45);

    ModalAnswerer answerer;
    answerRun(answerer);
    QVERIFY(dialog->runCampaign());
    QVERIFY2(dialog->errors.isEmpty(), qPrintable(dialog->errors.join('\n')));
    QCOMPARE(answerer.seenTitles().mid(0, 4), QStringList({"Campaign Name", "Proceed", "Test OK", "Email Editor"}));

    // A window from 1 December to 31 January: this year's starts in December of last year.
    QCOMPARE(dialog->fromDate, QDate(year - 1, 12, 1));
    QCOMPARE(dialog->toDate, QDate(year, 1, 31));
    const QList<FakeRequest> exports = m_fake->requestsTo(ExportPath);
    QCOMPARE(exports.size(), year - 2015 + 1);
    const QUrlQuery first = exports.first().form();
    QCOMPARE(first.queryItemValue("id"), QStringLiteral("41"));
    QCOMPARE(first.queryItemValue("s", QUrl::FullyDecoded), QStringLiteral("31,32,33,34,35"));
    QVERIFY(exports.first().header("authorization") == "tarn 11111111-2222-3333-4444-555555555555");
    QVERIFY(QDate::fromString(first.queryItemValue("ds"), "yyyy-MM-dd").dayOfWeek() == Qt::Saturday);
    QCOMPARE(QDate::fromString(first.queryItemValue("ds"), "yyyy-MM-dd").year(), year - 1);

    QStringList expectedActions{"addRecipients", "addRecipients", "addList", "addToList", "createCampaign",
                                "sendTestCampaign", "sendCampaign"};
    QCOMPARE(m_fake->actions, expectedActions);
    // The campaign log is signed and names this run's recipients.
    const QList<FakeRequest> logs = m_fake->requestsTo(LogPath);
    QCOMPARE(logs.size(), 1);
    QVERIFY(logs.first().header("authorization").startsWith("trn "));
    QCOMPARE(logs.first().form().queryItemValue("action"), QStringLiteral("logCampaign"));
    const QJsonObject logged = loggedCampaign().object();
    QCOMPARE(logged.value("venueDbId").toInt(), 1);
    QCOMPARE(logged.value("campaignType").toString(), QStringLiteral("Holidays"));
    const QJsonArray recipients = logged.value("recipients").toArray();
    QCOMPARE(recipients.size(), 2);
    QCOMPARE(recipients.at(0).toObject().value("email").toString(), QStringLiteral("ann@home.example"));
    QCOMPARE(recipients.at(1).toObject().value("childsName").toString(), QStringLiteral("Kid or Tot"));
    QVERIFY(logged.value("campaignName").toString().startsWith("SPV "));
    QVERIFY(logged.value("campaignName").toString().endsWith("] School Holiday"));

    // The summary goes to the venue with the sample address as a blind copy.
    const QList<FakeRequest> sends = m_fake->requestsTo(SendPath);
    QCOMPARE(sends.size(), 1);
    const QByteArray mail = sends.first().form().queryItemValue("data", QUrl::FullyDecoded).toUtf8();
    QVERIFY2(mail.contains("springvale@venue.invalid") && mail.contains("Marketing Email Sent"), mail.constData());
    QCOMPARE(QSettings().value("SendTemplateMinToWait").toInt(), 45);
    QCOMPARE(QSettings().value("SendTemplateFromMonth").toInt(), 11);

    // The log file keeps the review lines, for the user's eyes only.
    QFile log(TARNCommon::tempLocation() + "/fullRunSendsLogsAndSummarises.txt");
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY(text.contains("Read data but not 17 columns: junk,line"));
    QVERIFY(text.contains("Ignoring due to age."));
    QVERIFY(text.contains("There were 4 recipients added"));
    QCOMPARE(log.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // A second run logs only its own recipients.
    m_fake->reset();
    scriptCampaign();
    ModalAnswerer again;
    answerRun(again);
    QVERIFY(dialog->runCampaign());
    QCOMPARE(dialog->recipientRecords.size(), 0);
    QCOMPARE(loggedCampaign().object().value("recipients").toArray().size(), 0);
}

void TestTemplateCampaign::nameLongerThan100IsAskedAgain()
{
    QScopedPointer<SendTemplateEmailDlg> dialog(openDialog(1));
    dialog->findChild<QPushButton *>("pushButtonPartyReminder")->click();
    ModalAnswerer answerer;
    QString proposed;
    answerer.handle([&proposed](QWidget *widget) {
        auto *input = qobject_cast<QInputDialog *>(widget);
        proposed = input->textValue();
        input->setTextValue(QString(101, 'x'));
        input->accept();
    });
    answerer.handle([](QWidget *widget) {
        auto *input = qobject_cast<QInputDialog *>(widget);
        input->setTextValue(QString(100, 'y'));
        input->accept();
    });
    answerer.pressButton(QMessageBox::Cancel); // Proceed
    QVERIFY(dialog->runCampaign());
    QCOMPARE(answerer.seenTitles(), QStringList({"Campaign Name", "Campaign Name", "Proceed"}));
    QVERIFY(proposed.startsWith("SPV "));
    QVERIFY(proposed.endsWith("] Party Reminder"));
    QVERIFY(m_fake->actions.isEmpty());

    // Cancelling the name aborts.
    ModalAnswerer cancel;
    cancel.reject();
    cancel.pressButton(QMessageBox::Ok);
    QVERIFY(!dialog->runCampaign());
    QCOMPARE(cancel.seenTexts().last(), QStringLiteral("Aborting process"));
}

void TestTemplateCampaign::cancelAtProceedCreatesNothing()
{
    scriptCampaign();
    QScopedPointer<SendTemplateEmailDlg> dialog(openWithOneBooker("pushButtonAmbreyOpening"));
    ModalAnswerer answerer;
    answerer.handle([](QWidget *widget) { qobject_cast<QDialog *>(widget)->accept(); });
    answerer.pressButton(QMessageBox::Cancel);
    QVERIFY(dialog->runCampaign());
    QCOMPARE(m_fake->actions, QStringList{"addRecipients"});
    QVERIFY(m_fake->requestsTo(LogPath).isEmpty());
}

void TestTemplateCampaign::blockedPageAborts()
{
    m_fake->exportReplies[QDate::currentDate().year()] = FakeReply::ok("You are not authorised to view this page");
    QScopedPointer<SendTemplateEmailDlg> dialog(openDialog(2));
    dialog->findChild<QPushButton *>("pushButtonSchoolHolidayReminder")->click();
    ModalAnswerer answerer;
    answerer.handle([](QWidget *widget) { qobject_cast<QDialog *>(widget)->accept(); });
    answerer.pressButton(QMessageBox::Ok);
    QVERIFY(!dialog->runCampaign());
    QCOMPARE(answerer.seenTitles(), QStringList({"Campaign Name", "Page Blocked"}));
    // Told as any failed read: which bookings were not read, then the site's refusal.
    const QString told = answerer.seenTexts().value(1);
    QVERIFY2(told.startsWith(QStringLiteral("The bookings from ")), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral(" could not be read.\n\nYour IP Address has been blocked from accessing "
                                          "the bookings site...aborting.")),
             qPrintable(told));
    QCOMPARE(answerer.seenIcons().value(1), QMessageBox::Warning);
    // The one site known by its login value.
    QCOMPARE(m_fake->requestsTo(ExportPath).first().form().queryItemValue("l"), QStringLiteral("varek"));
    QVERIFY(!m_fake->requestsTo(ExportPath).first().form().hasQueryItem("id"));
}

void TestTemplateCampaign::failedExportStopsTheRun_data()
{
    QTest::addColumn<QString>("typeButton");
    QTest::addColumn<int>("failingYearsAgo");
    QTest::addColumn<FakeReply>("failure");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("exportsMade");
    QTest::addColumn<QStringList>("actionsBefore");
    // This year's bookers are not to be reminded: without them, everyone would be.
    QTest::newRow("this year's bookers, a server error")
        << "pushButtonPartyReminder" << 0 << FakeReply::withStatus(503, "maintenance") << "HTTP status 503" << 1
        << QStringList();
    // The contacts of the years read before stay at the gateway; nothing goes after the failure.
    QTest::newRow("an earlier year, a server error")
        << "pushButtonSchoolHolidayReminder" << 1 << FakeReply::withStatus(503, "maintenance") << "HTTP status 503"
        << 2 << QStringList{"addRecipients"};
    // A page in place of the export (a sign-in page, a proxy's) would pass for no bookings.
    QTest::newRow("a reply that is no export")
        << "pushButtonSchoolHolidayReminder" << 1
        << FakeReply::ok("<html><body>Please sign in again</body></html>\n", "text/html")
        << "not an export of bookings" << 2 << QStringList{"addRecipients"};
    // A proxy or a lapsed sign-in sends the request elsewhere, with nothing in the body: that
    // window was not read, it held no bookings as far as anyone knows.
    QTest::newRow("an earlier year, a redirect to a sign-in")
        << "pushButtonSchoolHolidayReminder" << 1 << FakeReply::withStatus(302).withHeader("Location", "/login")
        << "HTTP status 302" << 2 << QStringList{"addRecipients"};
    // The site says "No bookings found" for an empty window; nothing at all is no export.
    QTest::newRow("an earlier year, an empty answer")
        << "pushButtonSchoolHolidayReminder" << 1 << FakeReply::ok(QByteArray()) << "answer is empty" << 2
        << QStringList{"addRecipients"};
}

void TestTemplateCampaign::failedExportStopsTheRun()
{
    QFETCH(QString, typeButton);
    QFETCH(int, failingYearsAgo);
    QFETCH(FakeReply, failure);
    QFETCH(QString, reason);
    QFETCH(int, exportsMade);
    QFETCH(QStringList, actionsBefore);
    scriptCampaign();
    const int year = QDate::currentDate().year();
    // Every year has a booker (this year's window of a party reminder too), but the failing one.
    for (int back = 0; back <= 3; ++back)
        m_fake->exportReplies[year - back] =
            FakeReply::ok((HeaderRow + exportRow("Ann", QStringLiteral("ann%1@home.example").arg(back), "Kid", born(3)))
                              .toUtf8());
    m_fake->exportReplies[year - failingYearsAgo] = failure;
    QScopedPointer<SendTemplateEmailDlg> dialog(openDialog(1));
    dialog->findChild<QPushButton *>(typeButton)->click();
    OpenedUrlRecorder opened;
    ModalAnswerer answerer;
    answerer.handle([](QWidget *widget) { qobject_cast<QDialog *>(widget)->accept(); }); // name
    answerer.pressButton(QMessageBox::Ok);                                                  // the failed read
    answerer.pressButton(QMessageBox::Ok);                                                  // a second box, were there one
    dialog->findChild<QPushButton *>("pushButtonGo")->click();
    // The failure is told once: the run that stopped shows no box of errors after it.
    QCOMPARE(answerer.seenTitles(), QStringList({"Campaign Name", "Bookings Not Read"}));

    // Told once, as a failed read: which bookings, then why, with the address in the details.
    const QString told = answerer.seenTexts().at(1);
    QVERIFY2(told.startsWith(QStringLiteral("The bookings from ")), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral(" could not be read.\n\n")), qPrintable(told));
    QVERIFY2(told.contains(reason), qPrintable(told));
    QVERIFY2(!told.contains(QStringLiteral("://")), qPrintable(told));
    QCOMPARE(answerer.seenIcons().at(1), QMessageBox::Warning);
    int tellings = 0;
    for (int i = 0; i < answerer.seenTexts().size(); ++i)
        tellings += (answerer.seenTexts().at(i) + answerer.seenDetails().value(i)).contains(reason) ? 1 : 0;
    QCOMPARE(tellings, 1);

    // The run stopped at the window that was not read: no later window was asked for, no
    // contact added after it, no campaign, log or summary.
    QCOMPARE(m_fake->requestsTo(ExportPath).size(), exportsMade);
    QCOMPARE(m_fake->actions, actionsBefore);
    QVERIFY(m_fake->requestsTo(LogPath).isEmpty());
    QVERIFY(m_fake->requestsTo(SendPath).isEmpty());
    // The log, which the run opens for review, keeps the failure.
    QCOMPARE(opened.urls().size(), 1);
    QFile log(opened.urls().first().toLocalFile());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY2(log.readAll().contains("Error getting the bookings from"), qPrintable(log.fileName()));
}

void TestTemplateCampaign::bothCampaignLogErrors()
{
    m_fake->logReply = FakeReply::withStatus(400, "log table missing");
    QScopedPointer<SendTemplateEmailDlg> dialog(openDialog(1));
    dialog->findChild<QPushButton *>("pushButtonPartyReminder")->click();
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok);
    dialog->logCampaign("Campaign", 1, {{"Ann", "Smith", "ann@home.example", "Kid"}});
    QCOMPARE(answerer.seenTitles(), QStringList({"Database Log Error", "Database Log Error"}));
    QCOMPARE(answerer.seenTexts().first(),
             QStringLiteral("Error (1) Logging to Database.  It has been scheduled in Sendgrid though"));
    QCOMPARE(dialog->errors.size(), 2);
    QCOMPARE(dialog->errors.last(), QStringLiteral("log table missing"));
    // Each box gives its reason.
    QVERIFY2(answerer.seenDetails().value(1).contains(QStringLiteral("log table missing")),
             qPrintable(answerer.seenDetails().join(QStringLiteral(" | "))));
    QVERIFY2(!answerer.seenDetails().value(0).isEmpty(), qPrintable(answerer.seenDetails().join(QStringLiteral(" | "))));
    QCOMPARE(loggedCampaign().object().value("campaignType").toString(), QStringLiteral("Party"));
}

void TestTemplateCampaign::campaignLogAnsweredWithABodyIsNotConfirmed()
{
    // The log is stored when the host answers with an empty body; a success envelope is not
    // that answer, and whether the log was stored stays open.
    m_fake->logReply = FakeReply::json(R"({"success":true})");
    QScopedPointer<SendTemplateEmailDlg> dialog(openDialog(1));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    dialog->logCampaign("Campaign", 1, {{"Ann", "Smith", "ann@home.example", "Kid"}});
    QCOMPARE(answerer.seenTitles(), QStringList({"Database Log Not Confirmed"}));
    QVERIFY2(answerer.seenTexts().first().contains(QStringLiteral(R"({"success":true})")),
             qPrintable(answerer.seenTexts().first()));
    QCOMPARE(dialog->errors, QStringList({R"({"success":true})"}));
    QCOMPARE(m_fake->requestsTo(LogPath).size(), 1);
}

void TestTemplateCampaign::campaignLogOfUnknownOutcomeIsPostedOnce_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("status"); // as the box and the run's errors tell it
    QTest::newRow("a server error") << FakeReply::withStatus(500, "log table missing") << "HTTP status 500";
    // A proxy or a lapsed sign-in sends the request elsewhere: its empty body is not the empty
    // answer of a stored log.
    QTest::newRow("a redirect to a sign-in, empty body")
        << FakeReply::withStatus(302).withHeader("Location", "/login") << "HTTP status 302";
    QTest::newRow("a redirect with a page")
        << FakeReply::withStatus(301, "<html>Moved</html>").withHeader("Location", "https://elsewhere.invalid/")
        << "HTTP status 301";
}

void TestTemplateCampaign::campaignLogOfUnknownOutcomeIsPostedOnce()
{
    // A call that did not end well leaves open whether the log was stored.
    QFETCH(FakeReply, reply);
    QFETCH(QString, status);
    m_fake->logReply = reply;
    QScopedPointer<SendTemplateEmailDlg> dialog(openDialog(1));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok); // a second box, were there one
    dialog->logCampaign("Campaign", 1, {{"Ann", "Smith", "ann@home.example", "Kid"}});
    QTest::qWait(300);
    QCOMPARE(answerer.seenTitles(), QStringList({"Database Log Not Confirmed"}));
    QVERIFY2(answerer.seenTexts().first().startsWith(QStringLiteral(
                 "The log of campaign Campaign (it has been scheduled in Sendgrid) was not confirmed")),
             qPrintable(answerer.seenTexts().first()));
    const QString told = answerer.seenTexts().first() + QLatin1Char('\n') + answerer.seenDetails().first();
    QVERIFY2(told.contains(status), qPrintable(told));
    QCOMPARE(dialog->errors.size(), 1);
    QVERIFY2(dialog->errors.first().contains(status), qPrintable(dialog->errors.first()));
    QCOMPARE(m_fake->requestsTo(LogPath).size(), 1);
    QCOMPARE(loggedCampaign().object().value("campaignName").toString(), QStringLiteral("Campaign"));
}

void TestTemplateCampaign::rejectedSummaryGoesToTheSampleOnly()
{
    scriptCampaign();
    QScopedPointer<SendTemplateEmailDlg> dialog(openWithOneBooker("pushButtonAmbreyOpening"));
    dialog->findChild<QToolButton *>("toolButtonSendTestToJoska")->click();
    ModalAnswerer answerer;
    answerRun(answerer, false);
    QVERIFY(dialog->runCampaign());
    QVERIFY(answerer.seenTitles().contains("Sending To You"));
    const QList<FakeRequest> sends = m_fake->requestsTo(SendPath);
    QCOMPARE(sends.size(), 1);
    const QByteArray mail = sends.first().form().queryItemValue("data", QUrl::FullyDecoded).toUtf8();
    QVERIFY(mail.contains("joska@tests.invalid"));
    QVERIFY(!mail.contains("springvale@venue.invalid"));
    QVERIFY(!loggedCampaign().object().contains("campaignType"));
}

void TestTemplateCampaign::failedSummaryIsAnError()
{
    scriptCampaign();
    m_fake->sendReply = FakeReply::json(R"({"response": {"errors": [{"message": "sender not verified"}]}})");
    QScopedPointer<SendTemplateEmailDlg> dialog(openWithOneBooker("pushButtonSchoolHolidayReminder"));
    ModalAnswerer answerer;
    answerRun(answerer);
    QVERIFY(dialog->runCampaign());
    // The campaign went out and was logged; the summary that did not is told.
    QCOMPARE(m_fake->requestsTo(LogPath).size(), 1);
    QCOMPARE(dialog->errors.size(), 1);
    QVERIFY2(dialog->errors.first().contains("sender not verified"), qPrintable(dialog->errors.first()));
}

void TestTemplateCampaign::summaryNotReadBackIsNotSent_data()
{
    QTest::addColumn<bool>("acceptSummary");
    QTest::addColumn<QString>("recipient");
    QTest::newRow("accepted, for the venue") << true << "Springvale";
    QTest::newRow("turned down, for the sample address") << false << "joska@tests.invalid";
}

// The summary's text cannot be read back from the editor (its page does not answer in time):
// no summary goes out, neither to the venue nor to the sample address, and none with the text
// from before the user's edits; the run's closing box tells it, and no other box does.
void TestTemplateCampaign::summaryNotReadBackIsNotSent()
{
    QFETCH(bool, acceptSummary);
    QFETCH(QString, recipient);
    scriptCampaign();
    QScopedPointer<SendTemplateEmailDlg> dialog(openWithOneBooker("pushButtonSchoolHolidayReminder"));
    dialog->findChild<QToolButton *>("toolButtonSendTestToJoska")->click();
    const int waited = HtmlEditor::toHtmlTimeoutMs;
    HtmlEditor::toHtmlTimeoutMs = 0;
    const auto restore = qScopeGuard([waited] { HtmlEditor::toHtmlTimeoutMs = waited; });
    OpenedUrlRecorder opened;
    ModalAnswerer answerer;
    answerer.handle([](QWidget *widget) { qobject_cast<QDialog *>(widget)->accept(); }); // name
    answerer.pressButton(QMessageBox::Ok);                                                  // Proceed
    answerer.pressButton(QMessageBox::Yes);                                                 // Test OK
    answerer.handle([acceptSummary](QWidget *widget) {                                     // summary
        if (acceptSummary)
            qobject_cast<QDialog *>(widget)->accept();
        else
            qobject_cast<QDialog *>(widget)->reject();
    });
    answerer.pressButton(QMessageBox::Ok); // Errors
    answerer.pressButton(QMessageBox::Ok); // a second box, were there one
    dialog->findChild<QPushButton *>("pushButtonGo")->click();
    QCOMPARE(answerer.seenTitles(), QStringList({"Campaign Name", "Proceed", "Test OK", "Email Editor", "Errors"}));
    QVERIFY(m_fake->requestsTo(SendPath).isEmpty());
    // The campaign itself went out and was logged.
    QCOMPARE(m_fake->requestsTo(LogPath).size(), 1);
    QCOMPARE(dialog->errors.size(), 1);
    QCOMPARE(dialog->errors.first(), QStringLiteral("The summary e-mail to %1 was not sent: its text could not be "
                                                    "read back from the editor.")
                                         .arg(recipient));
    QVERIFY2(answerer.seenDetails().last().contains(dialog->errors.first()), qPrintable(answerer.seenDetails().last()));
    QCOMPARE(opened.urls().size(), 1);
}

void TestTemplateCampaign::declinedCampaignIsNoError()
{
    scriptCampaign();
    QScopedPointer<SendTemplateEmailDlg> dialog(openWithOneBooker("pushButtonSchoolHolidayReminder"));
    OpenedUrlRecorder opened;
    ModalAnswerer answerer;
    answerer.handle([](QWidget *widget) { qobject_cast<QDialog *>(widget)->accept(); }); // name
    answerer.pressButton(QMessageBox::Ok);                                                  // Proceed
    answerer.pressButton(QMessageBox::No);                                                  // Test OK
    answerer.pressButton(QMessageBox::Ok);                                                  // Aborting
    answerer.pressButton(QMessageBox::Ok);                                                  // Complete
    dialog->findChild<QPushButton *>("pushButtonGo")->click();
    QCOMPARE(answerer.seenTitles(),
             QStringList({"Campaign Name", "Proceed", "Test OK", "Aborting", "Complete"}));
    // An outcome without errors informs.
    QCOMPARE(answerer.seenIcons().last(), QMessageBox::Information);
    QVERIFY(dialog->errors.isEmpty());
    QVERIFY(m_fake->requestsTo(LogPath).isEmpty());
}

void TestTemplateCampaign::failedCampaignIsAnError_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("error");
    // The box of a list or campaign that the gateway made without giving its id; empty where
    // nothing was made.
    QTest::addColumn<QString>("madeTitle");
    // The gateway's own error entry is kept as it is.
    QTest::newRow("campaign refused")
        << "createCampaign" << FakeReply::json(R"({"response": {"errors": [{"message": "bad sender"}]}})")
        << "message: bad sender" << "";
    // A failure that the gateway client tells in a box only still counts as an error.
    QTest::newRow("contacts not put in the list")
        << "addToList" << FakeReply::json(R"({"response": {"errors": "list gone"}})") << "was not created or sent"
        << "";
    QTest::newRow("send of unknown outcome")
        << "sendCampaign" << FakeReply::ok("<html>502 Bad Gateway</html>") << "did not confirm that campaign" << "";
    const QString madeWithoutId = QStringLiteral(" was created, but the gateway's answer did not give its id");
    QTest::newRow("list made without its id")
        << "addList" << FakeReply::json(R"({"response": {"name": "x"}})") << madeWithoutId << "List Id Not Read";
    QTest::newRow("campaign made without its id")
        << "createCampaign" << FakeReply::json(R"({"response": {"title": "x"}})") << madeWithoutId
        << "Campaign Id Not Read";
}

void TestTemplateCampaign::failedCampaignIsAnError()
{
    QFETCH(QString, action);
    QFETCH(FakeReply, reply);
    QFETCH(QString, error);
    scriptCampaign();
    m_fake->campaignReplies[action] = {reply};
    QScopedPointer<SendTemplateEmailDlg> dialog(openWithOneBooker("pushButtonSchoolHolidayReminder"));
    OpenedUrlRecorder opened;
    ModalAnswerer answerer;
    answerer.handle([](QWidget *widget) { qobject_cast<QDialog *>(widget)->accept(); }); // name
    answerer.pressButton(QMessageBox::Ok);                                                  // Proceed
    answerer.pressButton(action == "sendCampaign" ? QMessageBox::Yes : QMessageBox::Ok);   // Test OK / failure
    if (action == "sendCampaign")
        answerer.pressButton(QMessageBox::Ok); // "Campaign Send Not Confirmed"
    answerer.pressButton(QMessageBox::Ok);     // "Errors"
    dialog->findChild<QPushButton *>("pushButtonGo")->click();
    // The outcome box tells the failure, and nothing is logged or summarised.
    QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Errors"));
    QVERIFY2(answerer.seenDetails().last().contains(error), qPrintable(answerer.seenDetails().last()));
    QVERIFY(m_fake->requestsTo(LogPath).isEmpty());
    QVERIFY(m_fake->requestsTo(SendPath).isEmpty());
    QCOMPARE(opened.urls().size(), 1);

    // What the gateway made is told as made, in a box of its own, and Go again does not make it a
    // second time: it is refused, saying so, and nothing reaches the gateway.
    QFETCH(QString, madeTitle);
    if (madeTitle.isEmpty())
        return;
    QCOMPARE(answerer.seenTitles(), QStringList({"Campaign Name", "Proceed", madeTitle, "Errors"}));
    QCOMPARE(answerer.seenIcons().at(2), QMessageBox::Warning);
    QVERIFY2(answerer.seenTexts().at(2).contains(error), qPrintable(answerer.seenTexts().at(2)));
    QCOMPARE(m_fake->actions.count(action), 1);
    const int calls = m_fake->actions.size();
    answerer.clearSeen();
    answerer.pressButton(QMessageBox::Ok);
    dialog->findChild<QPushButton *>("pushButtonGo")->click();
    QCOMPARE(answerer.seenTitles(), QStringList{"Already Made"});
    QVERIFY2(answerer.seenTexts().first().contains("was already made"), qPrintable(answerer.seenTexts().first()));
    QCOMPARE(m_fake->actions.size(), calls);
}

void TestTemplateCampaign::testModeRunFromGoToSummary_data()
{
    QTest::addColumn<bool>("toAddress");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("to a domain") << false << "ann@test.invalid"
                                 << QStringList{"Campaign Name", "Proceed", "Test OK", "Email Editor", "Complete"};
    QTest::newRow("to an address")
        << true << "all@test.invalid"
        << QStringList{"Can't send multiple to one person", "Campaign Name", "Proceed", "Test OK", "Email Editor",
                       "Complete"};
}

void TestTemplateCampaign::testModeRunFromGoToSummary()
{
    QFETCH(bool, toAddress);
    QFETCH(QString, recipient);
    QFETCH(QStringList, titles);
    scriptCampaign();
    QScopedPointer<SendTemplateEmailDlg> dialog(openWithOneBooker("pushButtonSchoolHolidayReminder"));
    dialog->findChild<QToolButton *>("toolButtonSendTestToJoska")->click();
    dialog->show();
    {
        ModalAnswerer inTestMode;
        inTestMode.pressButton(QMessageBox::Ok);
        QTest::keyClick(dialog->findChild<QGroupBox *>("groupBoxTestProcess"), Qt::Key_Space);
        QCOMPARE(inTestMode.seenTitles(), QStringList{"In Test Mode"});
    }
    if (toAddress) {
        dialog->findChild<QRadioButton *>("radioButtonTestToEmailAddress")->setChecked(true);
        dialog->findChild<QLineEdit *>("lineEditReplaceDestinationEmailAddressWith")->setText("all@test.invalid");
    }
    OpenedUrlRecorder opened;
    ModalAnswerer answerer;
    if (toAddress)
        answerer.pressButton(QMessageBox::Ok); // "Can't send multiple to one person"
    QString proposed;
    answerer.handle([&proposed](QWidget *widget) {
        auto *input = qobject_cast<QInputDialog *>(widget);
        proposed = input->textValue();
        input->accept();
    });
    answerer.pressButton(QMessageBox::Ok);  // Proceed
    answerer.pressButton(QMessageBox::Yes); // Test OK
    answerer.handle([](QWidget *widget) { qobject_cast<QDialog *>(widget)->accept(); });
    answerer.pressButton(QMessageBox::Ok); // Complete
    dialog->findChild<QPushButton *>("pushButtonGo")->click();
    QCOMPARE(answerer.seenTitles(), titles);
    QVERIFY2(dialog->errors.isEmpty(), qPrintable(dialog->errors.join('\n')));
    QVERIFY2(proposed.startsWith("[test] SPV "), qPrintable(proposed));

    // The booker's address is rewritten before it reaches the gateway.
    const QList<FakeRequest> campaignCalls = m_fake->requestsTo(CampaignPath);
    QCOMPARE(campaignCalls.size(), 6);
    const QJsonArray stored =
        QJsonDocument::fromJson(campaignCalls.first().form().queryItemValue("data", QUrl::FullyDecoded).toUtf8())
            .array();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().toObject().value("email").toString(), recipient);
    QCOMPARE(dialog->recipientRecords.first().email, recipient);

    // Every gateway call goes to the test account, with its sender and unsubscribe group.
    const QString testKey = DeploymentConfig::instance().value(MarketingConfig::TestKey);
    for (const FakeRequest &call : campaignCalls)
        QCOMPARE(call.form().queryItemValue("apikey", QUrl::FullyDecoded), testKey);
    QJsonObject campaign;
    for (const FakeRequest &call : campaignCalls)
        if (call.form().queryItemValue("action") == "createCampaign")
            campaign = QJsonDocument::fromJson(call.form().queryItemValue("data", QUrl::FullyDecoded).toUtf8())
                           .object();
    QCOMPARE(campaign.value("sender_id").toString(), QStringLiteral("9000"));
    QCOMPARE(campaign.value("suppression_group_id").toString(), QStringLiteral("33"));

    // The summary goes to the sample address only, marked as a test, without a blind copy.
    const QList<FakeRequest> sends = m_fake->requestsTo(SendPath);
    QCOMPARE(sends.size(), 1);
    const QJsonObject mail =
        QJsonDocument::fromJson(sends.first().form().queryItemValue("data", QUrl::FullyDecoded).toUtf8()).object();
    const QJsonObject personalization = mail.value("personalizations").toArray().first().toObject();
    const QJsonArray to = personalization.value("to").toArray();
    QCOMPARE(to.size(), 1);
    QCOMPARE(to.first().toObject().value("email").toString(), QStringLiteral("joska@tests.invalid"));
    QCOMPARE(to.first().toObject().value("name").toString(), QStringLiteral("Test Only - joska@tests.invalid"));
    QVERIFY(!personalization.contains("bcc"));
    QVERIFY(!QJsonDocument(mail).toJson().contains("springvale@venue.invalid"));
    QCOMPARE(mail.value("subject").toString(), QStringLiteral("Marketing Email Sent"));
    QCOMPARE(sends.first().form().queryItemValue("apikey", QUrl::FullyDecoded),
             DeploymentConfig::instance().value("sendgrid/programKey"));
    QCOMPARE(opened.urls().size(), 1);
}

void TestTemplateCampaign::testModeWithoutARuleAborts()
{
    QScopedPointer<SendTemplateEmailDlg> dialog(openWithOneBooker("pushButtonPartyReminder"));
    // Test mode on with neither rewrite chosen and nothing to rewrite to.
    {
        const QSignalBlocker quiet(dialog->findChild<QGroupBox *>("groupBoxTestProcess"));
        dialog->findChild<QGroupBox *>("groupBoxTestProcess")->setChecked(true);
    }
    OpenedUrlRecorder opened;
    ModalAnswerer answerer;
    answerer.handle([](QWidget *widget) { qobject_cast<QDialog *>(widget)->accept(); }); // name
    answerer.pressButton(QMessageBox::Ok);                                                  // Testing Not Set
    answerer.pressButton(QMessageBox::Ok);                                                  // a second box, were there one
    dialog->findChild<QPushButton *>("pushButtonGo")->click();
    QCOMPARE(answerer.seenTitles(), QStringList({"Campaign Name", "Testing Not Set"}));
    QCOMPARE(answerer.seenTexts().at(1),
             QStringLiteral("You haven't set what to do with email addresses while testing.  Exiting."));
    QCOMPARE(m_fake->requestsTo(ExportPath).size(), 1);
    QVERIFY(m_fake->actions.isEmpty());
    QVERIFY(m_fake->requestsTo(SendPath).isEmpty());
}

void TestTemplateCampaign::failedVenueChoiceStopsBeforeAnyCall_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("reason");
    // Choosing a venue that cannot be loaded leaves no venue current, as the marketing dialog's
    // choice does when it fails; with no venue chosen, the earlier venue is still current.
    QTest::newRow("venue that cannot be loaded") << 99 << "Venue 99 could not be made the current venue";
    QTest::newRow("no venue chosen") << -1 << "No venue is chosen.";
}

void TestTemplateCampaign::failedVenueChoiceStopsBeforeAnyCall()
{
    QFETCH(int, chosen);
    QFETCH(QString, reason);
    m_fake->exportReplies[QDate::currentDate().year()] =
        FakeReply::ok((HeaderRow + exportRow("Ann", "ann@home.example", "Kid", born(3))).toUtf8());
    scriptCampaign();
    QVERIFY(m_db->setVenueId(1));
    if (chosen != -1)
        QVERIFY(!m_db->setVenueId(chosen));
    QCOMPARE(m_db->venueId, chosen == -1 ? 1 : Database::NoVenue);
    QScopedPointer<SendTemplateEmailDlg> dialog(dialogFor(chosen));
    // Without a current venue no venue's address is offered for the test mail: the user gives one.
    auto *sampleAddress = dialog->findChild<QLineEdit *>("lineEditSampleEmailAddress");
    QVERIFY(sampleAddress);
    if (chosen != -1) {
        QCOMPARE(sampleAddress->text(), QString());
        sampleAddress->setText(QStringLiteral("tester@example.invalid"));
    }
    dialog->findChild<QPushButton *>("pushButtonSchoolHolidayReminder")->click();
    OpenedUrlRecorder opened;
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok); // the reason
    answerer.pressButton(QMessageBox::Ok); // a second box, were there one
    dialog->findChild<QPushButton *>("pushButtonGo")->click();
    // Told once: no box of errors repeats it.
    QCOMPARE(answerer.seenTitles(), QStringList({"Venue Not Chosen"}));
    QVERIFY2(answerer.seenTexts().first().startsWith("The venue's customers could not be read.\n\n" + reason),
             qPrintable(answerer.seenTexts().first()));
    QCOMPARE(answerer.seenIcons().first(), QMessageBox::Warning);
    QCOMPARE(dialog->errors.size(), 1);
    // Nothing was asked of the bookings site, the gateway or the scripts host.
    QCOMPARE(m_fake->server.requestCount(), 0);
}

void TestTemplateCampaign::batchThatStoredNobodyEndsInErrors_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("error");
    // Whether the batch may have been stored all the same: Go again does not store it twice.
    QTest::addColumn<bool>("mayBeStored");
    // Errors without the list of contacts stored do not say that none was.
    QTest::newRow("errors as a text") << FakeReply::json(R"({"response": {"errors": "rate limit"}})")
                                      << "rate limit" << true;
    QTest::newRow("errors as an object")
        << FakeReply::json(R"({"response": {"errors": {"message": "account suspended"}}})") << "account suspended"
        << true;
    QTest::newRow("no ids") << FakeReply::json(R"({"response": {"errors": [], "persisted_recipients": []}})")
                            << "stored no contact of this batch of 1" << false;
    // A reply that does not say which contacts were stored confirms none: the run stops too.
    QTest::newRow("nothing at all") << FakeReply::json(R"({"response": {}})")
                                    << "Storing a batch of 1 contacts was not confirmed" << true;
    QTest::newRow("answer lost") << FakeReply::drop() << "Storing a batch of 1 contacts was not confirmed" << true;
}

void TestTemplateCampaign::batchThatStoredNobodyEndsInErrors()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, error);
    scriptCampaign();
    m_fake->campaignReplies["addRecipients"] = {reply};
    QScopedPointer<SendTemplateEmailDlg> dialog(openWithOneBooker("pushButtonSchoolHolidayReminder"));
    OpenedUrlRecorder opened;
    ModalAnswerer answerer;
    answerer.handle([](QWidget *widget) { qobject_cast<QDialog *>(widget)->accept(); }); // name
    answerer.pressButton(QMessageBox::Ok);                                                  // Add Contact Error
    answerer.pressButton(QMessageBox::Ok);                                                  // Errors
    dialog->findChild<QPushButton *>("pushButtonGo")->click();
    QCOMPARE(answerer.seenTitles(), QStringList({"Campaign Name", "Add Contact Error", "Errors"}));
    // The reason stands in the errors' details, or, where the batch may be stored, in the box
    // that says so.
    const QString told = answerer.seenDetails().last() + QLatin1Char('\n') + answerer.seenTexts().value(1);
    QVERIFY2(told.contains(error), qPrintable(told));
    // No campaign was made from a batch that stored nobody.
    QCOMPARE(m_fake->actions, QStringList{"addRecipients"});
    QVERIFY(m_fake->requestsTo(LogPath).isEmpty());

    // Go again: a batch that may be stored is not sent a second time, and the box says so;
    // one that was refused is sent again.
    QFETCH(bool, mayBeStored);
    m_fake->campaignReplies["addRecipients"] = {reply};
    answerer.clearSeen();
    if (mayBeStored) {
        answerer.pressButton(QMessageBox::Ok);
    } else {
        answerer.handle([](QWidget *widget) { qobject_cast<QDialog *>(widget)->accept(); });
        answerer.pressButton(QMessageBox::Ok);
        answerer.pressButton(QMessageBox::Ok);
    }
    dialog->findChild<QPushButton *>("pushButtonGo")->click();
    QVERIFY2(answerer.pendingCount() == 0, qPrintable(answerer.seenTitles().join(QLatin1String(" | "))));
    if (mayBeStored) {
        QCOMPARE(answerer.seenTitles(), QStringList{"Not Sent Again"});
        QVERIFY2(answerer.seenTexts().first().contains("may have been made"), qPrintable(answerer.seenTexts().first()));
        QCOMPARE(m_fake->actions, QStringList{"addRecipients"});
    } else {
        QCOMPARE(answerer.seenTitles(), QStringList({"Campaign Name", "Add Contact Error", "Errors"}));
        QCOMPARE(m_fake->actions, QStringList({"addRecipients", "addRecipients"}));
    }
}

void TestTemplateCampaign::oneDayWindowOnASundayRunsForwards()
{
    // The window chosen at first opening, 1 January to 1 January; 1 January 2023 was a Sunday.
    QScopedPointer<SendTemplateEmailDlg> dialog(openDialog(1));
    dialog->findChild<QPushButton *>("pushButtonSchoolHolidayReminder")->click();
    ModalAnswerer answerer;
    answerer.handle([](QWidget *widget) { qobject_cast<QDialog *>(widget)->accept(); }); // name
    answerer.pressButton(QMessageBox::Cancel);                                              // Proceed
    QVERIFY(dialog->runCampaign());
    const QList<FakeRequest> exports = m_fake->requestsTo(ExportPath);
    QCOMPARE(exports.size(), QDate::currentDate().year() - 2015 + 1);
    bool sundayYearSeen = false;
    for (const FakeRequest &request : exports) {
        const QDate first = QDate::fromString(request.form().queryItemValue("ds"), "yyyy-MM-dd");
        const QDate last = QDate::fromString(request.form().queryItemValue("de"), "yyyy-MM-dd");
        QVERIFY2(first < last, qPrintable(request.form().toString()));
        if (last.year() == 2023) {
            sundayYearSeen = true;
            QCOMPARE(first, QDate(2023, 1, 7));
            QCOMPARE(last, QDate(2023, 1, 8));
        }
    }
    QVERIFY(sundayYearSeen);
    const QString summary = answerer.seenTexts().last();
    QVERIFY2(summary.contains(QStringLiteral("from %1 to %2")
                                  .arg(QDate(2023, 1, 7).toString(), QDate(2023, 1, 8).toString())),
             qPrintable(summary));
}

void TestTemplateCampaign::marketingCountsAndLogName()
{
    m_fake->campaignReplies["getAllCampaigns"] = {fullCampaignPage(),
                                                  FakeReply::json(R"({"response": {"result": []}})")};
    m_fake->campaignReplies["getAllContactLists"] = {
        FakeReply::json(R"({"response": {"lists": [{"id": 1, "name": "a"}, {"id": 2, "name": "b"}]}})")};
    ManageMarketingDlg dialog(m_db.get(), ManageMarketingDlg::AccountInSight);
    QVERIFY(dialog.logPath.startsWith(TARNCommon::tempLocation() + "/tarn_template_email_"));
    QVERIFY(dialog.logPath.endsWith(".txt"));
    auto *campaigns = dialog.findChild<QLabel *>("labelCampaignCount");
    auto *lists = dialog.findChild<QLabel *>("labelContactListCount");
    QCOMPARE(campaigns->text(), QStringLiteral("<calculating - will take a minute>"));
    QTimer::singleShot(0, &dialog, [&] {
        (void)QTest::qWaitFor([&] { return campaigns->text() == "500" && lists->text() == "2"; }, TestBudgets::AnsweredCallMs);
        dialog.accept();
    });
    dialog.exec();
    QCOMPARE(campaigns->text(), QStringLiteral("500"));
    QCOMPARE(lists->text(), QStringLiteral("2"));

    // Once the first dialog's log exists, the next one in the same minute numbers its name.
    QFile first(dialog.logPath);
    QVERIFY(first.open(QIODevice::WriteOnly));
    first.close();
    const QString second = ManageMarketingDlg::newLogPath();
    if (second.left(second.size() - 6) == dialog.logPath.left(dialog.logPath.size() - 4))
        QCOMPARE(second, dialog.logPath.left(dialog.logPath.size() - 4) + "_1.txt");
}

// A temporary folder whose name holds a place marker is kept as written in the names of the
// logs, the numbered one included.
void TestTemplateCampaign::logNameKeepsTheTemporaryFolderAsWritten()
{
    const MovedTemporaryFolder temporary(QStringLiteral("tmp %1"));
    const QString folder = temporary.path() + QStringLiteral("/TARNAdmin-%1").arg(::geteuid());
    QString first;
    QString second;
    // Both names are made within one minute, the second try at the latest.
    for (int attempt = 0; attempt < 2; ++attempt) {
        first = ManageMarketingDlg::newLogPath();
        QFile log(first);
        QVERIFY2(log.open(QIODevice::WriteOnly), qPrintable(first));
        log.close();
        second = ManageMarketingDlg::newLogPath();
        if (second.left(second.size() - 6) == first.left(first.size() - 4))
            break;
    }
    QVERIFY2(first.startsWith(folder + "/tarn_template_email_"), qPrintable(first));
    QCOMPARE(second, first.left(first.size() - 4) + "_1.txt");
}

void TestTemplateCampaign::closingBeforeTheCountsArrive()
{
    m_fake->campaignReplies["getAllCampaigns"] = {FakeReply::delayed(500, R"({"response": {"result": []}})")};
    m_fake->campaignReplies["getAllContactLists"] = {FakeReply::delayed(500, R"({"response": {"lists": []}})")};
    {
        ManageMarketingDlg dialog(m_db.get(), ManageMarketingDlg::AccountInSight);
        QTimer::singleShot(0, &dialog, &QDialog::accept);
        dialog.exec();
    }
    // The tasks end after the dialog has gone, touching nothing of it.
    QVERIFY2(m_fake->server.waitForRequests(2, TestBudgets::AnsweredCallMs), "the counts were not asked for");
    QVERIFY2(QThreadPool::globalInstance()->waitForDone(TestBudgets::AnsweredCallMs), "the count tasks did not end");
}

// An administrator who does not see Australia's venues is shown nothing of the marketing
// account, whose lists and campaigns are Australia's: no count is asked for, no deletion is
// offered; the campaign for a venue of his own is.
void TestTemplateCampaign::accountOutOfSightIsNeitherCountedNorOffered()
{
    m_fake->campaignReplies["getAllCampaigns"] = {FakeReply::json(R"({"response": {"result": []}})")};
    m_fake->campaignReplies["getAllContactLists"] = {FakeReply::json(R"({"response": {"lists": []}})")};
    ManageMarketingDlg dialog(m_db.get(), ManageMarketingDlg::AccountOutOfSight);
    QStringList shown;
    bool campaignOffered = false;
    QTimer::singleShot(0, &dialog, [&] {
        // Counts asked for would reach the gateway within this time.
        QTest::qWait(300);
        for (const char *name : {"labelContactListCount", "labelCampaignCount", "pushButtonDeleteContactLists",
                                 "pushButtonDeleteCampaigns"})
            if (dialog.findChild<QWidget *>(QLatin1String(name))->isVisible())
                shown << QLatin1String(name);
        campaignOffered = dialog.findChild<QWidget *>("pushButtonSendTemplateEmail")->isVisible();
        dialog.accept();
    });
    dialog.exec();
    QCOMPARE(shown, QStringList());
    QVERIFY(campaignOffered);
    QVERIFY2(QThreadPool::globalInstance()->waitForDone(TestBudgets::AnsweredCallMs), "the dialog's tasks did not end");
    QCOMPARE(m_fake->actions, QStringList());
    QVERIFY2(dialog.findChild<QLabel *>("labelCountsStart")->text().contains(QStringLiteral("Australia")),
             qPrintable(dialog.findChild<QLabel *>("labelCountsStart")->text()));
}

void TestTemplateCampaign::failedCountIsShownByTheDialog()
{
    m_fake->campaignReplies["getAllCampaigns"] = {FakeReply::withStatus(500, "gateway down")};
    m_fake->campaignReplies["getAllContactLists"] = {FakeReply::json(R"({"response": {"lists": []}})")};
    ManageMarketingDlg dialog(m_db.get(), ManageMarketingDlg::AccountInSight);
    // Shown without its own modal loop, so that the failure box is the only modal window.
    dialog.show();
    ModalAnswerer answerer;
    QWidget *boxParent = nullptr;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    answerer.handle([&boxParent, &icon](QWidget *widget) {
        boxParent = widget->parentWidget();
        if (auto *box = qobject_cast<QMessageBox *>(widget))
            icon = box->icon();
        qobject_cast<QDialog *>(widget)->accept();
    });
    auto *campaigns = dialog.findChild<QLabel *>("labelCampaignCount");
    auto *lists = dialog.findChild<QLabel *>("labelContactListCount");
    dialog.loadCounts();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenTitles(), QStringList{"Get Campaigns Error"}, TestBudgets::AnsweredCallMs);
    QTRY_COMPARE_WITH_TIMEOUT(lists->text(), QStringLiteral("0"), TestBudgets::ComingMs);
    // The worker showed nothing: the box belongs to the dialog, on the GUI thread.
    QTRY_VERIFY_WITH_TIMEOUT(boxParent == &dialog, TestBudgets::ComingMs);
    QCOMPARE(icon, QMessageBox::Warning);
    QVERIFY2(answerer.seenTexts().value(0).startsWith(QStringLiteral("The campaigns could not be read.\n\n")),
             qPrintable(answerer.seenTexts().value(0)));
    // The campaigns were not read: their count is no 0.
    QCOMPARE(campaigns->text(), QStringLiteral("Not read"));
    TARN_VERIFY_READS_WHOLE(&dialog);
}

// A listing whose later page came with the gateway's errors counts nothing: the count says it
// was not read, and one box tells why.
void TestTemplateCampaign::partlyReadCountSaysNotRead()
{
    m_fake->campaignReplies["getAllCampaigns"] = {
        fullCampaignPage(), FakeReply::json(R"({"response":{"errors":[{"message":"rate limit reached"}]}})")};
    m_fake->campaignReplies["getAllContactLists"] = {FakeReply::json(R"({"response": {"lists": []}})")};
    ManageMarketingDlg dialog(m_db.get(), ManageMarketingDlg::AccountInSight);
    dialog.show();
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok);
    auto *campaigns = dialog.findChild<QLabel *>("labelCampaignCount");
    auto *lists = dialog.findChild<QLabel *>("labelContactListCount");
    dialog.loadCounts();
    QTRY_VERIFY_WITH_TIMEOUT(!answerer.seenTitles().isEmpty(), TestBudgets::AnsweredCallMs);
    QTRY_COMPARE_WITH_TIMEOUT(lists->text(), QStringLiteral("0"), TestBudgets::ComingMs);
    QCOMPARE(campaigns->text(), QStringLiteral("Not read"));
    QCOMPARE(answerer.seenTitles(), QStringList{"Get Campaigns Error"});
    const QString told = answerer.seenTexts().value(0);
    QVERIFY2(told.startsWith(QStringLiteral("The campaigns could not be read.\n\n")), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("rate limit reached")), qPrintable(told));
    QCOMPARE(m_fake->actions.count("getAllCampaigns"), 2);
}

// "Delete Contact Lists" and "Delete Campaigns" over a listing that was not read tell why, once,
// and open no dialog that would list nothing.
void TestTemplateCampaign::deletionOfAListingNotReadDoesNotOpen_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("action");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("reason");
    const FakeReply down = FakeReply::withStatus(502, "bad gateway");
    const FakeReply refused = FakeReply::json(R"({"response":{"errors":[{"message":"rate limit reached"}]}})");
    QTest::newRow("contact lists, gateway down")
        << "pushButtonDeleteContactLists" << "getAllContactLists" << down << "Get Lists Error"
        << "The contact lists" << "HTTP status 502";
    QTest::newRow("contact lists, errors")
        << "pushButtonDeleteContactLists" << "getAllContactLists" << refused << "Get Lists Error"
        << "The contact lists" << "rate limit reached";
    QTest::newRow("campaigns, gateway down")
        << "pushButtonDeleteCampaigns" << "getAllCampaigns" << down << "Get Campaigns Error" << "The campaigns"
        << "HTTP status 502";
}

void TestTemplateCampaign::deletionOfAListingNotReadDoesNotOpen()
{
    QFETCH(QString, button);
    QFETCH(QString, action);
    QFETCH(FakeReply, reply);
    QFETCH(QString, title);
    QFETCH(QString, what);
    QFETCH(QString, reason);
    m_fake->campaignReplies[action] = {reply};
    ManageMarketingDlg dialog(m_db.get(), ManageMarketingDlg::AccountInSight);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    // A deletion dialog that opened all the same is closed, to be seen among the boxes.
    answerer.reject();
    UserDuringWork::click(dialog.findChild<QPushButton *>(button));
    QCOMPARE(answerer.seenTitles(), QStringList{title});
    const QString told = answerer.seenTexts().value(0) + answerer.seenDetails().value(0);
    QVERIFY2(told.startsWith(what + QStringLiteral(" could not be read.\n\n")), qPrintable(told));
    QVERIFY2(told.contains(reason), qPrintable(told));
    QCOMPARE(answerer.pendingCount(), 1);
}

// Venues that could not be read are told, and the empty venue picker says that it holds no
// venues because they could not be read.
void TestTemplateCampaign::failedVenueListIsShown()
{
    HiddenTable hidden(*m_testDb, QStringLiteral("Venue"));
    QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
    ModalAnswerer answerer;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    answerer.handle([&icon](QWidget *widget) {
        if (auto *box = qobject_cast<QMessageBox *>(widget))
            icon = box->icon();
        qobject_cast<QDialog *>(widget)->accept();
    });
    ManageMarketingDlg dialog(m_db.get(), ManageMarketingDlg::AccountInSight);
    QVERIFY2(hidden.restore(), qPrintable(hidden.error()));
    QCOMPARE(answerer.seenTitles(), QStringList{"Venues Not Read"});
    QCOMPARE(icon, QMessageBox::Warning);
    QVERIFY2(answerer.seenTexts().value(0).startsWith(QStringLiteral("The venues could not be read.\n\n")),
             qPrintable(answerer.seenTexts().value(0)));
    QVERIFY2(answerer.seenTexts().value(0).contains(QStringLiteral("Error getting Venues.")),
             qPrintable(answerer.seenTexts().value(0)));
    auto *tree = dialog.findChild<QTreeView *>("treeViewVenueFilter");
    QVERIFY(tree);
    QVERIFY(!findItemText(tree->model(), QStringLiteral("Springvale (SPV)")).isValid());
    QCOMPARE(notReadMarkText(tree), QStringLiteral("The venues could not be read."));
}

void TestTemplateCampaign::venueChoiceBecomesCurrent()
{
    QVERIFY(m_db->setVenueId(1));
    ManageMarketingDlg dialog(m_db.get(), ManageMarketingDlg::AccountInSight);
    auto *selector = dialog.findChild<SelectVenueWidget *>("widgetSelectVenueWidget");
    QVERIFY(selector);
    emit selector->venueSelected(2);
    QCOMPARE(m_db->getVenueName(), QStringLiteral("Dunedin"));

    // With no venue selected, the campaign dialog still opens, for venue -1.
    ModalAnswerer answerer;
    QString title;
    answerer.handle([&title](QWidget *widget) {
        title = widget->windowTitle();
        qobject_cast<QDialog *>(widget)->accept();
    });
    dialog.findChild<QPushButton *>("pushButtonSendTemplateEmail")->click();
    QCOMPARE(title, QStringLiteral("Send Template Email"));
}

void TestTemplateCampaign::pagesOpen_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("url");
    QTest::newRow("login") << "pushButtonOpenSendgrid" << "https://mail.service.example/login";
    QTest::newRow("sending tutorial")
        << "pushButtonViewSendTutorial" << "https://franchise.example/tarn-admin/marketing-tutorial/sending/";
    QTest::newRow("statistics tutorial") << "pushButtonViewReviewingStatisticsTutorial"
                                         << "https://franchise.example/tarn-admin/marketing-tutorial/viewing-statistics/";
}

void TestTemplateCampaign::pagesOpen()
{
    QFETCH(QString, button);
    QFETCH(QString, url);
    DeploymentConfig::instance().setValue(MarketingConfig::ServiceWebAddress, "https://mail.service.example");
    DeploymentConfig::instance().setValue(MarketingConfig::FranchiseSite, "https://franchise.example");
    ManageMarketingDlg dialog(m_db.get(), ManageMarketingDlg::AccountInSight);
    OpenedUrlRecorder opened;
    dialog.findChild<QPushButton *>(button)->click();
    QCOMPARE(opened.urls(), QList<QUrl>{QUrl(url)});
}

TARN_WEBENGINE_TEST_MAIN(TestTemplateCampaign)
#include "tst_templatecampaign.moc"
