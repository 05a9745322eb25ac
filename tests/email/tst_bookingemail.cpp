/*
 * Drives the booking e-mail settings dialog and its test-send dialog against an in-process HTTP
 * server and checks what they show, ask and send. A test scripts replies by method and path,
 * queues answers for the message boxes to come, then builds the dialog, whose constructor already
 * does the loading. Scripts and queued answers must therefore be in place before the dialog
 * exists. Afterwards the test compares the recorded requests with the box titles and texts and
 * with the dialog's own state. One server lives for the whole run, while its scripts and the
 * stored application settings are cleared before each test.
 */
#include "TestBudgets.h"
#include "BookingEmailTestSettings.h"
#include "CutOffControls.h"
#include "DeploymentConfig.h"
#include "EmailDetailsDlg.h"
#include "FailedCallReplies.h"
#include "FakeHttpServer.h"
#include "HttpRequestRunner.h"
#include "MarketingConfigKeys.h"
#include "ModalAnswerer.h"
#include "NotReadMarkText.h"
#include "OpenedUrlRecorder.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTimeEdit>
#include <QtCrypto>
#include <QtTest>

// FakeReply is used as a test data column, and QTest::addColumn and QFETCH carry column values
// through the meta-type system, so the type has to be declared to it.
Q_DECLARE_METATYPE(FakeReply)

namespace {
// The number ends up in the settings path, /api/BookingEmail/Settings/7, which settingsPath()
// builds for the scripts and for the request lookups alike.
const int VenueId = 7;
const int BookingSite = 4321;

// Wraps a payload as a successful answer. A default QJsonValue is null, so envelope(QJsonValue())
// gives success with a null resource, the answer scripted for saves and deletes that return
// nothing.
QByteArray envelope(const QJsonValue &resource)
{
    return QJsonDocument(QJsonObject{{"success", true}, {"resource", resource}}).toJson(QJsonDocument::Compact);
}

// A refusal told in the body, through success being false, and not through the HTTP status. Tests
// that need a refusing status use FakeReply::withStatus instead, because the dialogs report the
// two with different texts.
QByteArray failure(const QString &message)
{
    return QJsonDocument(QJsonObject{{"success", false}, {"message", message}}).toJson(QJsonDocument::Compact);
}

// The rows keep the order given, which lets a test send them unsorted and check the order that
// comes back. Each value becomes a JSON string, so tests about numbers, nulls or objects build
// their arrays by hand.
QJsonArray settingsOf(const QList<QPair<QString, QString>> &rows)
{
    QJsonArray settings;
    for (const auto &row : rows)
        settings.append(QJsonObject{{"bookingEmailDataName", row.first}, {"bookingEmailDataValue", row.second}});
    return settings;
}

// A body that is not JSON gives a null document. Its object() is then empty, so the comparison in
// the calling test fails instead of passing unnoticed.
QJsonDocument bodyOf(const FakeRequest &request)
{
    return QJsonDocument::fromJson(request.body);
}
// The template check's answer: the ids of templates that do not exist, and of those without a
// version.
QJsonObject templateCheck(const QJsonArray &notThere = {}, const QJsonArray &noVersion = {})
{
    // Both members are present even when empty, which is the complete form of the answer. Without
    // arguments nothing is wrong with the templates and no row is coloured. Tests of a malformed
    // answer start from this object and break one member.
    return {{"templatesThatDoNotExist", notThere}, {"templatesWithNoVersion", noVersion}};
}

} // namespace

// Plays the API server's "BookingEmail" resource: one scripted reply per method and path,
// with every request recorded by the fake server.
class FakeBookingEmailServer
{
public:
    // The handler looks up the reply under a key such as "GET /api/BookingEmail/Settings/7". It
    // captures this, so the object must stay where it is while the server can call it; the tests
    // keep it on the heap for the whole run.
    FakeBookingEmailServer()
    {
        server.setHandler([this](const FakeRequest &request) {
            // The handler reads the map that script() and reset() write, so each of them takes the
            // mutex. This lets the handler run on another thread than the test.
            QMutexLocker lock(&mutex);
            // The path carries no query, so the template check finds its script whatever ids it
            // asks about.
            const QString key = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
            // A request nobody scripted gets a refusal that names its key. The message then turns
            // up in the dialog's error box, which makes a forgotten script easy to find.
            return replies.value(key, FakeReply::json(failure(QStringLiteral("not scripted: ") + key)));
        });
    }
    // Scripting the same method and path again replaces the earlier reply. Tests use this to open
    // a dialog with the usual good save answer and put a failing one in its place before they
    // save.
    void script(const QByteArray &method, const QString &path, const FakeReply &reply)
    {
        QMutexLocker lock(&mutex);
        replies.insert(QString::fromLatin1(method) + QLatin1Char(' ') + path, reply);
    }
    void reset()
    {
        // Done before the mutex is taken, so a handler that is waiting for the lock at that moment
        // can still get it and finish.
        server.reset();
        QMutexLocker lock(&mutex);
        replies.clear();
        // Installs the same lookup as the constructor, so the server answers from the emptied map
        // after its own reset. A change to the key or to the default reply has to be made in both
        // places.
        server.setHandler([this](const FakeRequest &request) {
            QMutexLocker lock(&mutex);
            const QString key = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
            return replies.value(key, FakeReply::json(failure(QStringLiteral("not scripted: ") + key)));
        });
    }
    // Matches method and path but not the query, so calls that differ in their query alone are
    // counted together. The result is a new list, and requests that arrive later do not appear in
    // it.
    QList<FakeRequest> requests(const QByteArray &method, const QString &path) const
    {
        QList<FakeRequest> found;
        for (const FakeRequest &request : server.requests())
            if (request.method == method && request.path == path)
                found.append(request);
        return found;
    }

    // Public because tests also need what requests() leaves out: the host and port, the total
    // number of requests, the undecoded targets and the order across different paths.
    FakeHttpServer server;

private:
    QMutex mutex;
    QMap<QString, FakeReply> replies;
};

// Holds the tests as private slots, which QtTest finds by name and runs in the order declared. A
// slot ending in _data fills the table for the slot without that ending, which then runs once per
// row. init() runs before each of these runs, so rows do not see each other's scripts or stored
// settings.
class TestBookingEmail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    // Booking e-mail settings
    void mixedReplyBuildsRowsAndChecksDistinctIds();
    void checkColoursRows_data();
    void checkColoursRows();
    void emptyListShowsLegendAndSavesEmptyArray();
    void failedLoadLeavesDialogUnloaded_data();
    void failedLoadLeavesDialogUnloaded();
    void failedCheckLeavesRowsUncoloured();
    void numberSettingIsSentBackAsItWasRead();
    void templateCheckOfAnotherFormIsTold_data();
    void templateCheckOfAnotherFormIsTold();
    void saveSendsTrimmedValuesInNameOrder();
    void untouchedSettingsGoBackAsTheyCame_data();
    void untouchedSettingsGoBackAsTheyCame();
    void failedSaveKeepsDialogOpen_data();
    void failedSaveKeepsDialogOpen();
    void createThenCancelAsksToSave();
    void deleteOnEmptyRowCallsNothing();
    void deleteEmptiesRowAfterConfirmation();
    void idsStayOnePathSegment_data();
    void idsStayOnePathSegment();
    void dotIdsAskForNothing_data();
    void dotIdsAskForNothing();
    void testFromTemplateRowSavesFirst_data();
    void testFromTemplateRowSavesFirst();
    void serverNamesAreShownAsWritten_data();
    void serverNamesAreShownAsWritten();
    void createAndOpenFailuresAreShown_data();
    void createAndOpenFailuresAreShown();

    // Booking test e-mail
    void testBody_data();
    void testBody();
    void goTwiceSendsTwoTestsAndStaysOpen();
    void rememberedValuesOnlyWithTheTick();
    void errorAnswerIsShown();
    void testSendOfUnknownOutcomeIsPostedOnce_data();
    void testSendOfUnknownOutcomeIsPostedOnce();
    void goAfterUnconfirmedTestAsksFirst_data();
    void goAfterUnconfirmedTestAsksFirst();

private:
    // Scripts a load, a template check and a successful save, then returns a loaded dialog. The
    // caller owns it; the tests hold it in a QScopedPointer.
    EmailDetailsDlg *openSettings(const QList<QPair<QString, QString>> &rows,
                                  const QJsonObject &check = templateCheck());
    // The same with the settings as the server sends them.
    EmailDetailsDlg *openStoredSettings(const QJsonArray &settings);
    QString settingsPath() const { return QStringLiteral("/api/BookingEmail/Settings/%1").arg(VenueId); }

    // Created in initTestCase() and kept until cleanupTestCase(), since its address is written to
    // the configuration just once.
    FakeBookingEmailServer *m_fake = nullptr;
    const QString m_checkPath = QStringLiteral("/api/BookingEmail/VerifyTemplatesExistWithVersions");
};

// The server has to exist first, because its host and port become the API address that the dialogs
// call. The editor address set last is the beginning of the URL that idsStayOnePathSegment()
// expects to see opened.
void TestBookingEmail::initTestCase()
{
    m_fake = new FakeBookingEmailServer;
    DeploymentConfig::instance().setValue(QStringLiteral("api/defaultHost"), m_fake->server.hostAndPort());
    DeploymentConfig::instance().setValue(QStringLiteral("api/signingKey"), QStringLiteral("booking-email-test-key"));
    DeploymentConfig::instance().setValue(QLatin1String(TARNCommon::MarketingConfig::TemplateEditorBase),
                                          QStringLiteral("https://editor.example.invalid"));
}

void TestBookingEmail::cleanupTestCase()
{
    delete m_fake;
}

// Clearing the settings matters because the test-send dialog can remember its values in QSettings:
// an address kept by rememberedValuesOnlyWithTheTick() would otherwise fill the fields of a later
// dialog. Resetting the server drops both the scripts and the recorded requests, so the counts in
// a test start from nothing.
void TestBookingEmail::init()
{
    TestEnvironment::clearSettings();
    m_fake->reset();
}

// The two GET scripts must come before the constructor, which makes both calls. The POST script is
// not needed until a save, so a test can still replace it after this returns.
EmailDetailsDlg *TestBookingEmail::openSettings(const QList<QPair<QString, QString>> &rows,
                                                const QJsonObject &check)
{
    m_fake->script("GET", settingsPath(), FakeReply::json(envelope(settingsOf(rows))));
    m_fake->script("GET", m_checkPath, FakeReply::json(envelope(check)));
    m_fake->script("POST", settingsPath(), FakeReply::json(envelope(QJsonValue())));
    return new EmailDetailsDlg(VenueId, QStringLiteral("Ambrey"), BookingSite);
}

// Takes ready-made JSON, so a value can be a number or null, which openSettings() cannot express.
// The template check finds no faults here, so no colour or error box gets in the way of the test.
EmailDetailsDlg *TestBookingEmail::openStoredSettings(const QJsonArray &settings)
{
    m_fake->script("GET", settingsPath(), FakeReply::json(envelope(settings)));
    m_fake->script("GET", m_checkPath, FakeReply::json(envelope(templateCheck())));
    m_fake->script("POST", settingsPath(), FakeReply::json(envelope(QJsonValue())));
    return new EmailDetailsDlg(VenueId, QStringLiteral("Ambrey"), BookingSite);
}

void TestBookingEmail::mixedReplyBuildsRowsAndChecksDistinctIds()
{
    // The rows come in neither name nor id order, and t-2 stands in two of them. "Party template
    // id" differs from a template row in its case alone, so its t-9 must not reach the check. What
    // remains is t-1 and t-2, each once.
    QScopedPointer<EmailDetailsDlg> dialog(openSettings({{"Zeta Template Id", "t-2"},
                                                         {"Reply Address", "venue@example.invalid"},
                                                         {"Party template id", "t-9"},
                                                         {"Beta Template Id", "t-1"},
                                                         {"Gamma Template Id", "t-2"},
                                                         {"Empty Template Id", ""}}));
    QVERIFY(dialog->settingsLoaded);
    // Filling the fields while loading must not count as an edit, or closing an untouched dialog
    // would ask about unsaved changes.
    QVERIFY(!dialog->settingsEdited);
    QCOMPARE(dialog->findChild<QLabel *>("labelCaption")->text(), QStringLiteral("Ambrey Booking Email Settings"));
    // Four template rows (exact case), each with its four buttons; the others are plain rows.
    QCOMPARE(dialog->findChildren<QPushButton *>("pushButtonCreateTemplate").size(), 4);
    QCOMPARE(dialog->findChildren<QPushButton *>("pushButtonSendTestEmail").size(), 4);
    // Six fields for six settings: the four template rows have one each, as do the two plain rows.
    QCOMPARE(dialog->findChildren<QLineEdit *>("lineEditSetting").size(), 6);
    QCOMPARE(dialog->settingEditor("Reply Address")->text(), QStringLiteral("venue@example.invalid"));
    dialog->show();
    TARN_VERIFY_READS_WHOLE(dialog.data());

    const QList<FakeRequest> checks = m_fake->requests("GET", m_checkPath);
    QCOMPARE(checks.size(), 1);
    // Distinct, ascending, without the empty row and without the plain row's value.
    QCOMPARE(checks.first().query.allQueryItemValues("templateIds"), QStringList({"t-1", "t-2"}));
    // Checks the beginning of the header and nothing after it, so the test does not depend on what
    // follows the prefix.
    QVERIFY(checks.first().header("authorization").startsWith("ta "));
}

void TestBookingEmail::checkColoursRows_data()
{
    // The table gives the check's answer and the exact style sheet expected on each of the three
    // rows. An empty string means that the row must have no style at all.
    QTest::addColumn<QJsonObject>("check");
    QTest::addColumn<QString>("betaStyle");
    QTest::addColumn<QString>("gammaStyle");
    QTest::addColumn<QString>("zetaStyle");
    // An id that does not exist turns its row red, and one without a version turns it orange. The
    // rows holding t-2 stay plain, because the answer names t-1 alone.
    QTest::newRow("red") << templateCheck({"t-1"}) << "color: red" << "" << "";
    QTest::newRow("orange") << templateCheck({}, {"t-1"}) << "color: orange" << "" << "";
    // With t-1 in both lists the orange has to win over the red. The id "unknown" belongs to no
    // row and must be passed over without effect.
    QTest::newRow("both lists end orange") << templateCheck({"t-1", "unknown"}, {"t-1"}) << "color: orange" << ""
                                           << "";
    // Two rows with one id: the later row takes the colour.
    QTest::newRow("duplicate id") << templateCheck({"t-2"}) << "" << "color: red" << "";
}

void TestBookingEmail::checkColoursRows()
{
    QFETCH(QJsonObject, check);
    // Zeta and Gamma share t-2, and Zeta comes first in this reply although it is last by name.
    // That Gamma gets the colour in the duplicate row shows that "later" goes by the order of the
    // reply and not by name.
    QScopedPointer<EmailDetailsDlg> dialog(openSettings(
        {{"Zeta Template Id", "t-2"}, {"Beta Template Id", "t-1"}, {"Gamma Template Id", "t-2"}}, check));
    QFETCH(QString, betaStyle);
    QFETCH(QString, gammaStyle);
    QFETCH(QString, zetaStyle);
    QCOMPARE(dialog->settingEditor("Beta Template Id")->styleSheet(), betaStyle);
    QCOMPARE(dialog->settingEditor("Gamma Template Id")->styleSheet(), gammaStyle);
    QCOMPARE(dialog->settingEditor("Zeta Template Id")->styleSheet(), zetaStyle);
}

void TestBookingEmail::emptyListShowsLegendAndSavesEmptyArray()
{
    QScopedPointer<EmailDetailsDlg> dialog(openSettings({}));
    // An empty list is a good answer and counts as loaded, unlike a reply that could not be read.
    // That difference is what allows the save further down.
    QVERIFY(dialog->settingsLoaded);
    QVERIFY(dialog->findChildren<QLineEdit *>().isEmpty());
    // The check is made even with no ids.
    QCOMPARE(m_fake->requests("GET", m_checkPath).size(), 1);
    QVERIFY(m_fake->requests("GET", m_checkPath).first().query.isEmpty());
    dialog->show();
    dialog->accept();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    const QList<FakeRequest> posts = m_fake->requests("POST", settingsPath());
    QCOMPARE(posts.size(), 1);
    // The member must be sent with an empty array, not left out. Comparing the whole object also
    // shows that nothing else is sent along.
    QCOMPARE(bodyOf(posts.first()).object(),
             QJsonObject({{"BookingEmailConfigurationSettings", QJsonArray()}}));
}

void TestBookingEmail::failedLoadLeavesDialogUnloaded_data()
{
    QTest::addColumn<FakeReply>("reply");
    // The pattern is matched against what follows the fixed opening of the box text, so a ^ here
    // stands for the start of the reason and not of the whole message.
    QTest::addColumn<QString>("told"); // a pattern the reason matches
    QTest::newRow("refused") << FakeReply::json(failure("venue unknown")) << "^venue unknown$";
    // An HTTP error status fails the read whatever the body says, even with settings in it.
    for (const FailedCallReply &failed : failedCallReplies(settingsOf({{"Reply Address", "x@example.invalid"}})))
        QTest::newRow(qPrintable(failed.tag)) << failed.reply << failed.told;
    // Settings that are no list are not read: saved, the venue would be left with none.
    for (const NotAListReply &notAList : notAListReplies())
        QTest::newRow(qPrintable(notAList.tag)) << notAList.reply << "^" + QRegularExpression::escape(notAList.reason) + "$";
    // Settings that are not there, or a setting of another form, are not read either.
    const QString unread = QStringLiteral("^The server's answer could not be read: its member ");
    QTest::newRow("settings null") << FakeReply::json(envelope(QJsonValue::Null)) << unread + "resource is null";
    QTest::newRow("no settings") << FakeReply::json(R"({"success": true})") << unread + "resource is missing";
    QTest::newRow("a value that is an object")
        << FakeReply::json(envelope(QJsonArray{QJsonObject{{"bookingEmailDataName", "Reply Days"}, {"bookingEmailDataValue", QJsonObject()}}}))
        << unread + "resource\\[0\\]\\.bookingEmailDataValue ";
    QTest::newRow("a setting without its name")
        << FakeReply::json(envelope(QJsonArray{QJsonObject{{"bookingEmailDataValue", "x"}}}))
        << unread + "resource\\[0\\]\\.bookingEmailDataName is missing";
}

// A setting the server sends as a number shows as that number, and OK on the untouched form
// sends it back as the number it was.
void TestBookingEmail::numberSettingIsSentBackAsItWasRead()
{
    // Built by hand because settingsOf() would turn the 7 into the text "7". The settings come
    // with Reply Days first and are expected back with Reply Address first, so the save's name
    // order is covered too.
    m_fake->script("GET", settingsPath(), FakeReply::json(envelope(QJsonArray{
                                              QJsonObject{{"bookingEmailDataName", "Reply Days"}, {"bookingEmailDataValue", 7}},
                                              QJsonObject{{"bookingEmailDataName", "Reply Address"}, {"bookingEmailDataValue", "a@x.test"}}})));
    m_fake->script("GET", m_checkPath, FakeReply::json(envelope(templateCheck())));
    m_fake->script("POST", settingsPath(), FakeReply::json(envelope(QJsonValue())));
    QScopedPointer<EmailDetailsDlg> dialog(new EmailDetailsDlg(VenueId, QStringLiteral("Ambrey"), BookingSite));
    QVERIFY(dialog->settingsLoaded);
    QCOMPARE(dialog->settingEditor("Reply Days")->text(), QStringLiteral("7"));
    dialog->show();
    // The OK button is clicked as a user would click it, so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
    UserDuringWork::click(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
    const QList<FakeRequest> posts = m_fake->requests("POST", settingsPath());
    QCOMPARE(posts.size(), 1);
    const QJsonArray sent = bodyOf(posts.first()).object().value("BookingEmailConfigurationSettings").toArray();
    // The comparison looks at JSON types as well as values: a 7 sent back as "7" would not be
    // equal and would fail here.
    QCOMPARE(sent, (QJsonArray{QJsonObject{{"bookingEmailDataName", "Reply Address"}, {"bookingEmailDataValue", "a@x.test"}},
                               QJsonObject{{"bookingEmailDataName", "Reply Days"}, {"bookingEmailDataValue", 7}}}));
}

// Template lists told as anything but lists, or not told at all, are not read: no template is
// taken for valid.
void TestBookingEmail::templateCheckOfAnotherFormIsTold_data()
{
    QTest::addColumn<QJsonObject>("check");
    QTest::addColumn<QString>("member");
    // Each row takes a complete answer and spoils a single member, so the reported place can only
    // come from that change. The expected text names the member by its full path from the
    // resource.
    QJsonObject check = templateCheck();
    check.insert("templatesThatDoNotExist", "t-1");
    QTest::newRow("a text for a list") << check << "resource.templatesThatDoNotExist ";
    // The list that stays readable names t-1, the id of the test's one row. If the dialog used the
    // good half of a bad answer, the row would turn red, and the last check of the test would
    // fail. The null row does the same with the other list and orange.
    check = templateCheck({"t-1"});
    check.remove("templatesWithNoVersion");
    QTest::newRow("a list left out") << check << "resource.templatesWithNoVersion is missing";
    check = templateCheck({}, {"t-1"});
    check.insert("templatesThatDoNotExist", QJsonValue::Null);
    QTest::newRow("a list as null") << check << "resource.templatesThatDoNotExist is null";
}

void TestBookingEmail::templateCheckOfAnotherFormIsTold()
{
    QFETCH(QJsonObject, check);
    QFETCH(QString, member);
    // The box opens while the constructor is still running and waits for an answer. The answer
    // must be queued before the dialog is built, or nobody would be there to close the box.
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    QScopedPointer<EmailDetailsDlg> dialog(openSettings({{"Beta Template Id", "t-1"}}, check));
    QCOMPARE(answerer.seenTitles(), QStringList{"Template Error"});
    // The place of the fault may stand in the text of the box or in its details, so the two are
    // joined before the search.
    const QString told = answerer.seenTexts().value(0) + answerer.seenDetails().value(0);
    QVERIFY2(told.contains(member), qPrintable(told));
    QCOMPARE(dialog->settingEditor("Beta Template Id")->styleSheet(), QString());
}

void TestBookingEmail::failedLoadLeavesDialogUnloaded()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, told);
    // Scripts the load alone. The template check and the save are left unscripted, and the test
    // shows that neither is requested.
    m_fake->script("GET", settingsPath(), reply);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    EmailDetailsDlg dialog(VenueId, QStringLiteral("Ambrey"), BookingSite);
    QVERIFY(!dialog.settingsLoaded);
    QCOMPARE(answerer.seenTitles(), QStringList{"Error Getting Information"});
    const QString lead = QStringLiteral("The booking e-mail settings could not be read.\n\n");
    const QString text = answerer.seenTexts().first();
    QVERIFY2(text.startsWith(lead), qPrintable(text));
    // Cuts off the common opening and matches the rest. For the refused row that rest is exactly
    // "venue unknown".
    QVERIFY2(QRegularExpression(told).match(text.mid(lead.size())).hasMatch(), qPrintable(text));
    // Without settings there are no ids to check, so the failed load must end the sequence before
    // the template check is asked for.
    QVERIFY(m_fake->requests("GET", m_checkPath).isEmpty());
    // The message box is gone once it is answered. The mark in the scroll area stays, so an empty
    // form is not mistaken for a venue without settings.
    QCOMPARE(notReadMarkText(dialog.findChild<QScrollArea *>(QStringLiteral("scrollArea"))),
             QStringLiteral("The booking e-mail settings could not be read."));

    // Saved now, the venue's settings would be stored as none.
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Forgets the box from loading, so the next comparison holds the titles caused by pressing OK
    // and nothing else.
    answerer.clearSeen();
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
    QCOMPARE(answerer.seenTitles(), QStringList{"Not Saved"});
    QVERIFY2(answerer.seenTexts().value(0).startsWith(
                 QLatin1String("The booking e-mail settings could not be read, so nothing was saved or sent.")),
             qPrintable(answerer.seenTexts().value(0)));
    // Pressing OK must stop before any request is made. The dialog also stays open, so the refusal
    // is not taken for a completed save.
    QVERIFY(m_fake->requests("POST", settingsPath()).isEmpty());
    QVERIFY(dialog.isVisible());
}

void TestBookingEmail::failedCheckLeavesRowsUncoloured()
{
    // The settings load succeeds and the check alone fails. The dialog must still count as loaded,
    // since its values are good and just their colours are unknown.
    m_fake->script("GET", settingsPath(), FakeReply::json(envelope(settingsOf({{"Beta Template Id", "t-1"}}))));
    m_fake->script("GET", m_checkPath, FakeReply::json(failure("service down")));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    EmailDetailsDlg dialog(VenueId, QStringLiteral("Ambrey"), BookingSite);
    QVERIFY(dialog.settingsLoaded);
    QCOMPARE(answerer.seenTitles(), QStringList{"Template Error"});
    QCOMPARE(answerer.seenTexts(),
             QStringList{"The validity of the templates could not be read.\n\nservice down"});
    QCOMPARE(dialog.settingEditor("Beta Template Id")->styleSheet(), QString());
}

void TestBookingEmail::saveSendsTrimmedValuesInNameOrder()
{
    QScopedPointer<EmailDetailsDlg> dialog(
        openSettings({{"Zeta Template Id", "t-2"}, {"Reply Address", "a@example.invalid"}, {"Beta", "x"}}));
    // Setting the text from code also marks the dialog as edited, so no typing is needed here. The
    // two spaces in front and the space and tab behind must be gone from the value that is sent.
    dialog->settingEditor("Reply Address")->setText("  b@example.invalid \t");
    QVERIFY(dialog->settingsEdited);
    dialog->show();
    dialog->accept();
    QVERIFY(!dialog->isVisible());
    // A successful save clears the edited flag as well as closing the dialog, so the saved values
    // no longer count as unsaved changes.
    QVERIFY(!dialog->settingsEdited);
    const QList<FakeRequest> posts = m_fake->requests("POST", settingsPath());
    QCOMPARE(posts.size(), 1);
    const QJsonArray sent = bodyOf(posts.first()).object().value("BookingEmailConfigurationSettings").toArray();
    // The settings were loaded as Zeta, Reply, Beta and must leave as Beta, Reply, Zeta. Array
    // comparison depends on order, so a save in load order would fail.
    QCOMPARE(sent, settingsOf({{"Beta", "x"}, {"Reply Address", "b@example.invalid"}, {"Zeta Template Id", "t-2"}}));
    QVERIFY(posts.first().header("authorization").startsWith("ta "));
}

void TestBookingEmail::untouchedSettingsGoBackAsTheyCame_data()
{
    // The value of the setting "Reply Address" as the server keeps it, and what the user types
    // there (nothing: the setting is left alone).
    QTest::addColumn<QJsonValue>("stored");
    // An empty text means that the field is not touched at all. It does not mean that the user
    // clears the field.
    QTest::addColumn<QString>("typed");
    // What OK sends for it.
    QTest::addColumn<QJsonValue>("sent");
    // Whether the field says that it does not show the stored value as it is; a number is
    // marked where it is not shown as its digits.
    QTest::addColumn<bool>("marked");
    // Typed text is trimmed, but a loaded value nobody touched keeps its spaces. Trimming it on
    // save would change a stored setting without the user having edited it.
    QTest::newRow("text with spaces around") << QJsonValue(" a@example.invalid ") << "" << QJsonValue(" a@example.invalid ")
                                            << false;
    // A number must go back as a number. Together with the fraction row this shows that neither
    // 4321 nor 7.5 turns into text on the way through the field.
    QTest::newRow("number") << QJsonValue(4321) << "" << QJsonValue(4321) << false;
    QTest::newRow("fraction") << QJsonValue(7.5) << "" << QJsonValue(7.5) << false;
    QTest::newRow("no value") << QJsonValue(QJsonValue::Null) << "" << QJsonValue(QJsonValue::Null) << true;
    QTest::newRow("text longer than a field takes") << QJsonValue(QString(40020, QLatin1Char('m'))) << ""
                                                    << QJsonValue(QString(40020, QLatin1Char('m'))) << true;
    // What the user gives replaces it, trimmed as typed text always is.
    QTest::newRow("no value, then typed") << QJsonValue(QJsonValue::Null) << "b@example.invalid "
                                          << QJsonValue("b@example.invalid") << true;
    // A number shows as its digits: what the user types goes after them.
    QTest::newRow("number, then typed") << QJsonValue(4321) << "9" << QJsonValue("43219") << false;
}

void TestBookingEmail::untouchedSettingsGoBackAsTheyCame()
{
    QFETCH(QJsonValue, stored);
    QFETCH(QString, typed);
    QFETCH(QJsonValue, sent);
    QFETCH(bool, marked);
    const QJsonObject other{{"bookingEmailDataName", "Beta"}, {"bookingEmailDataValue", "x"}};
    // The setting under test comes first in the reply and Beta second, while the expected array
    // has them the other way round because the save sorts by name.
    QScopedPointer<EmailDetailsDlg> dialog(openStoredSettings(
        {QJsonObject{{"bookingEmailDataName", "Reply Address"}, {"bookingEmailDataValue", stored}}, other}));
    QVERIFY(dialog->settingsLoaded);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
    QLineEdit *editor = dialog->settingEditor("Reply Address");
    // For a number either outcome is accepted: the field shows text and has no mark, or it is
    // empty and has one. The marked column is used for the other kinds of value.
    if (stored.isDouble())
        QCOMPARE(editor->property("readBackMark").toString().isEmpty(), !editor->text().isEmpty());
    else
        QCOMPARE(editor->property("readBackMark").toString().isEmpty(), !marked);
    if (stored.isString())
        QCOMPARE(editor->text(), stored.toString());
    if (!typed.isEmpty()) {
        UserDuringWork::click(editor);
        // Moves the cursor behind the text already there. In the last row, typing 9 after 4321
        // then gives 43219, which is sent as text because it was typed.
        UserDuringWork::pressKey(editor, Qt::Key_End);
        UserDuringWork::typeText(editor, typed);
    }
    UserDuringWork::click(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
    QVERIFY(!dialog->isVisible());
    const QList<FakeRequest> posts = m_fake->requests("POST", settingsPath());
    QCOMPARE(posts.size(), 1);
    const QJsonArray expected{other, QJsonObject{{"bookingEmailDataName", "Reply Address"}, {"bookingEmailDataValue", sent}}};
    // Compares complete settings, types included, so a null must return as null and not as an
    // empty string.
    QCOMPARE(bodyOf(posts.first()).object().value("BookingEmailConfigurationSettings").toArray(), expected);
}

void TestBookingEmail::failedSaveKeepsDialogOpen_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("shownMessage");
    // An empty message means that the end of the box text is not checked. The dropped connection
    // and the plain status reply carry no message in an envelope, so there is none to demand.
    QTest::newRow("transport") << FakeReply::drop() << QString();
    QTest::newRow("server refused") << FakeReply::json(failure("read only")) << QStringLiteral("read only");
    QTest::newRow("refused status") << FakeReply::withStatus(400, "bad") << QString();
}

void TestBookingEmail::failedSaveKeepsDialogOpen()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, shownMessage);
    QScopedPointer<EmailDetailsDlg> dialog(openSettings({{"Reply Address", "a@example.invalid"}}));
    // Replaces the good save reply from openSettings(). The load is already over by now, so it is
    // not affected.
    m_fake->script("POST", settingsPath(), reply);
    dialog->settingEditor("Reply Address")->setText("b@example.invalid");
    dialog->show();

    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    dialog->accept();
    QVERIFY(dialog->isVisible());
    // The edit has to survive the failure, both as the text in the field and as the flag. The
    // closing question later in this test depends on that flag.
    QVERIFY(dialog->settingsEdited);
    QCOMPARE(dialog->settingEditor("Reply Address")->text(), QStringLiteral("b@example.invalid"));
    // A save that may have reached the server is told as unconfirmed.
    const bool unknown = reply.kind == FakeReply::DropConnection;
    const QString failureTitle = unknown ? QStringLiteral("Settings Not Confirmed") : QStringLiteral("Post Error");
    QCOMPARE(answerer.seenTitles(), QStringList{failureTitle});
    QVERIFY(answerer.seenTexts().first().startsWith(
        unknown ? "Saving the booking e-mail settings was not confirmed" : "Error settings values:\n\n"));
    if (!shownMessage.isEmpty())
        QVERIFY(answerer.seenTexts().first().endsWith(shownMessage));

    // Yes to the closing question saves again; it still fails, so the dialog stays.
    answerer.clearSeen();
    // The answers are used up in the order queued: Yes goes to the question about saving, and OK
    // to the failure box that the repeated save brings up.
    answerer.pressButton(QMessageBox::Yes);
    answerer.pressButton(QMessageBox::Ok);
    dialog->reject();
    QCOMPARE(answerer.seenTitles(), QStringList({"Save Changes", failureTitle}));
    QVERIFY(dialog->isVisible());
}

void TestBookingEmail::createThenCancelAsksToSave()
{
    // The row's name without its last word, "Party Booking Template", is the template type that
    // the create request must carry, together with the venue's name.
    QScopedPointer<EmailDetailsDlg> dialog(openSettings({{"Party Booking Template Id", "old"}}));
    m_fake->script("POST", "/api/BookingEmail/CreateTemplate",
                   FakeReply::json(envelope(QJsonObject{{"templateId", "d-new"}})));
    dialog->show();
    dialog->findChild<QPushButton *>("pushButtonCreateTemplate")->click();
    const QList<FakeRequest> creates = m_fake->requests("POST", "/api/BookingEmail/CreateTemplate");
    QCOMPARE(creates.size(), 1);
    QCOMPARE(bodyOf(creates.first()).object(),
             QJsonObject({{"templateType", "Party Booking Template"}, {"venueName", "Ambrey"}}));
    // The new id goes into the field but is not saved yet, which is why the dialog now counts as
    // edited and closing it has to ask.
    QCOMPARE(dialog->settingEditor("Party Booking Template Id")->text(), QStringLiteral("d-new"));
    QVERIFY(dialog->settingsEdited);

    ModalAnswerer answerer;
    // Cancel takes back the closing itself, so the dialog stays with its changes. No, queued
    // further down, gives the changes up and closes.
    answerer.pressButton(QMessageBox::Cancel);
    dialog->reject();
    QCOMPARE(answerer.seenTexts(), QStringList{"You have unsaved changes.  Save before closing?"});
    QVERIFY(dialog->isVisible());

    answerer.pressButton(QMessageBox::No);
    dialog->reject();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    // After No there must be no save request at all. The POST script from openSettings() would
    // have answered one, so the recorded requests are what proves it.
    QVERIFY(m_fake->requests("POST", settingsPath()).isEmpty());
}

void TestBookingEmail::deleteOnEmptyRowCallsNothing()
{
    QScopedPointer<EmailDetailsDlg> dialog(openSettings({{"Party Booking Template Id", ""}}));
    // Counted after the load, so the two requests made while opening are part of the base, and one
    // more request of any kind would show.
    const int before = m_fake->server.requestCount();
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    dialog->deleteTemplate("Party Booking Template Id");
    QCOMPARE(answerer.seenTitles(), QStringList{"No template set"});
    QCOMPARE(answerer.seenTexts(), QStringList{"Nothing has been set.  Not doing anything."});
    QCOMPARE(m_fake->server.requestCount(), before);
}

void TestBookingEmail::deleteEmptiesRowAfterConfirmation()
{
    QScopedPointer<EmailDetailsDlg> dialog(openSettings({{"Party Booking Template Id", "d-1"}}));
    // This path has no /api in front, unlike the other booking e-mail paths in these tests. The
    // lookups below have to use the same spelling, or they would find nothing.
    m_fake->script("DELETE", "/BookingEmail/DeleteTemplate/d-1", FakeReply::json(envelope(QJsonValue())));
    ModalAnswerer answerer;
    // The first round answers No, and no request may follow. The second round answers Yes and then
    // closes the box that reports the deletion.
    answerer.pressButton(QMessageBox::No);
    dialog->deleteTemplate("Party Booking Template Id");
    QVERIFY(m_fake->requests("DELETE", "/BookingEmail/DeleteTemplate/d-1").isEmpty());

    answerer.pressButton(QMessageBox::Yes);
    answerer.pressButton(QMessageBox::Ok);
    dialog->deleteTemplate("Party Booking Template Id");
    QCOMPARE(m_fake->requests("DELETE", "/BookingEmail/DeleteTemplate/d-1").size(), 1);
    // The list of seen boxes is not cleared between the rounds, so the question appears twice,
    // once for each call.
    QCOMPARE(answerer.seenTitles(), QStringList({"Are you sure", "Are you sure", "Template Deleted"}));
    QVERIFY(dialog->settingEditor("Party Booking Template Id")->text().isEmpty());
    // Deleting empties the field but does not save the settings. The venue's stored settings still
    // hold the old id, so the dialog must count as edited.
    QVERIFY(dialog->settingsEdited);
}

void TestBookingEmail::idsStayOnePathSegment_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("encoded");
    // Left as it is, this id would step out of the DeleteTemplate folder and address Settings/8
    // instead. With its slashes written as %2F it remains a single name; the dots can stay.
    QTest::newRow("slash") << "../Settings/8" << QByteArray("..%2FSettings%2F8");
    // Unencoded, everything from the question mark on would be taken for the query and the request
    // would name template d-1, a different id. The hash in the next row would cut the path in the
    // same way.
    QTest::newRow("question mark") << "d-1?x=1" << QByteArray("d-1%3Fx%3D1");
    QTest::newRow("hash") << "d-1#top" << QByteArray("d-1%23top");
}

void TestBookingEmail::idsStayOnePathSegment()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, encoded);
    QScopedPointer<EmailDetailsDlg> dialog(openSettings({{"Party Booking Template Id", id}}));
    // The script uses the plain id because the server looks replies up by the decoded path. The
    // encoded form is visible in the request's target.
    m_fake->script("GET", QStringLiteral("/api/BookingEmail/%1/GetMostRecentVersionId").arg(id),
                   FakeReply::json(envelope(QJsonObject{{"versionId", "v/1"}})));
    // The deletion needs its own script under the plain id. An unmatched path would be answered
    // with a refusal, and the test would not end with "Template Deleted".
    m_fake->script("DELETE", QStringLiteral("/BookingEmail/DeleteTemplate/%1").arg(id),
                   FakeReply::json(envelope(QJsonValue())));

    // Has to exist before openTemplate() is called, so that the address opened there is recorded.
    OpenedUrlRecorder opened;
    dialog->openTemplate("Party Booking Template Id");
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Yes);
    answerer.pressButton(QMessageBox::Ok);
    dialog->deleteTemplate("Party Booking Template Id");

    // Compares raw targets, because after decoding a slash inside an id looks the same as one
    // between path segments.
    QList<QByteArray> targets;
    for (const FakeRequest &request : m_fake->server.requests())
        targets.append(request.target);
    QVERIFY2(targets.contains("/api/BookingEmail/" + encoded + "/GetMostRecentVersionId"), targets.join(' '));
    QVERIFY2(targets.contains("/BookingEmail/DeleteTemplate/" + encoded), targets.join(' '));
    QCOMPARE(opened.urls().size(), 1);
    // The version id v/1 holds a slash too and must appear as v%2F1 in the editor address. Asking
    // for the fully encoded form keeps such escapes visible in the comparison.
    QCOMPARE(opened.urls().first().toString(QUrl::FullyEncoded),
             QString::fromLatin1("https://editor.example.invalid/dynamic-templates/" + encoded
                                 + "/version/v%2F1/editor"));
    QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Template Deleted"));
}

// An id of "." or ".." would be a step of the path, not a name: Open Template and Delete
// Template ask the server nothing and say why, and a version of that kind opens no editor page.
void TestBookingEmail::dotIdsAskForNothing_data()
{
    // Percent-encoding does not help with these ids: a dot is an unreserved character in URLs, and
    // %2E means the same as the dot. They therefore have to be refused and not encoded.
    QTest::addColumn<QString>("templateId");
    QTest::addColumn<QString>("versionId");
    QTest::newRow("template of two dots") << ".." << "v1";
    QTest::newRow("template of one dot") << "." << "v1";
    QTest::newRow("version of two dots") << "d-1" << "..";
    QTest::newRow("version of one dot") << "d-1" << ".";
}

void TestBookingEmail::dotIdsAskForNothing()
{
    QFETCH(QString, templateId);
    QFETCH(QString, versionId);
    QScopedPointer<EmailDetailsDlg> dialog(openSettings({{"Party Booking Template Id", templateId}}));
    // Scripts exist for d-1 alone. In the version rows that id is good, so the server is asked and
    // answers with a version that cannot be used.
    m_fake->script("GET", "/api/BookingEmail/d-1/GetMostRecentVersionId",
                   FakeReply::json(envelope(QJsonObject{{"versionId", versionId}})));
    m_fake->script("DELETE", "/BookingEmail/DeleteTemplate/d-1", FakeReply::json(envelope(QJsonValue())));
    const int loads = m_fake->server.requestCount();
    const bool badTemplate = templateId != QLatin1String("d-1");
    // The message has to quote the value that was refused, which is the template's id in the first
    // two rows and the version's in the last two.
    const QString refusal = QStringLiteral("\"%1\" is not an id").arg(badTemplate ? templateId : versionId);

    OpenedUrlRecorder opened;
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    dialog->openTemplate("Party Booking Template Id");
    QVERIFY(opened.urls().isEmpty());
    QCOMPARE(answerer.seenTitles(), QStringList{"Template Version Error"});
    QVERIFY2(answerer.seenTexts().first().contains(refusal), qPrintable(answerer.seenTexts().first()));
    // The version is asked for only where the template names one.
    QCOMPARE(m_fake->server.requestCount(), loads + (badTemplate ? 0 : 1));
    // In the version rows the template id d-1 is valid and could be deleted, so the part about
    // refusing a deletion does not apply to them.
    if (!badTemplate)
        return;

    answerer.clearSeen();
    // The confirmation comes before the id is looked at, so Yes is needed first and OK then closes
    // the error box.
    answerer.pressButton(QMessageBox::Yes);
    answerer.pressButton(QMessageBox::Ok);
    dialog->deleteTemplate("Party Booking Template Id");
    QCOMPARE(answerer.seenTitles(), QStringList({"Are you sure", "Delete Error"}));
    QVERIFY2(answerer.seenTexts().last().contains(refusal), qPrintable(answerer.seenTexts().last()));
    QCOMPARE(m_fake->server.requestCount(), loads);
    // The row keeps its id, which was not deleted.
    QCOMPARE(dialog->settingEditor("Party Booking Template Id")->text(), templateId);
}

void TestBookingEmail::testFromTemplateRowSavesFirst_data()
{
    QTest::addColumn<FakeReply>("saveReply");
    // The titles are listed in the order in which the windows must appear. The test also reads
    // from them whether the save is meant to succeed: the one row that ends with "Done" is the
    // good one.
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("saved") << FakeReply::json(envelope(QJsonValue()))
                           << QStringList({"Save Changes", "Booking Test Settings", "Done"});
    // The test would go with the stored values, not those on screen: it does not go.
    QTest::newRow("save refused") << FakeReply::json(failure("read only"))
                                  << QStringList({"Save Changes", "Post Error"});
    QTest::newRow("save not confirmed") << FakeReply::drop()
                                        << QStringList({"Save Changes", "Settings Not Confirmed"});
}

void TestBookingEmail::testFromTemplateRowSavesFirst()
{
    QFETCH(FakeReply, saveReply);
    QFETCH(QStringList, titles);
    // The second, plain row is there to be edited. Its change makes the dialog ask about saving
    // before it goes on to the test e-mail for the template row.
    QScopedPointer<EmailDetailsDlg> dialog(openSettings({{"Party Booking Template Id", "d-1"}, {"Reply", "a"}}));
    m_fake->script("POST", settingsPath(), saveReply);
    // An empty body is how the server says that the test was sent.
    m_fake->script("POST", "/api/BookingEmail/SendPartyBookingEmail", FakeReply::json(QByteArray()));
    dialog->settingEditor("Reply")->setText("b");
    const bool saves = titles.contains(QStringLiteral("Done"));

    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Yes);
    QString testTitle;
    // The handler is queued just for the row in which the test window opens. Otherwise it would
    // take the turn of the OK meant for the error box, and the answers would no longer fit the
    // windows.
    if (saves) {
        answerer.handle([&testTitle](QWidget *widget) {
            auto *test = qobject_cast<BookingEmailTestSettings *>(widget);
            QVERIFY(test);
            testTitle = test->windowTitle();
            // Clicking Go sends the test and brings up the "Done" box from inside this handler.
            // The OK queued after the handler answers that box, and then the test window is closed
            // so that sendTestEmail() can return.
            test->findChild<QPushButton *>("pushButtonGo")->click();
            test->reject();
        });
    }
    answerer.pressButton(QMessageBox::Ok);
    dialog->sendTestEmail("Party Booking Template Id");

    QCOMPARE(answerer.seenTitles(), titles);
    // No answer may be left over: one still queued would mean that an expected window did not
    // appear.
    QCOMPARE(answerer.pendingCount(), 0);
    const QList<FakeRequest> requests = m_fake->server.requests();
    // Collects the paths of the POST requests in sequence, since the point is that the save comes
    // before the test. After a failed save the list must end with the settings path.
    QStringList order;
    for (const FakeRequest &request : requests)
        if (request.method == "POST")
            order.append(request.path);
    QCOMPARE(order, saves ? QStringList({settingsPath(), "/api/BookingEmail/SendPartyBookingEmail"})
                          : QStringList{settingsPath()});
    // A failed save leaves the dialog edited, so the change to "b" can be saved later. After a
    // good save the flag is cleared while the text stays.
    QCOMPARE(dialog->settingsEdited, !saves);
    QCOMPARE(dialog->settingEditor("Reply")->text(), QStringLiteral("b"));
    if (saves)
        QCOMPARE(testTitle, QStringLiteral("Booking Test Settings"));
}

void TestBookingEmail::serverNamesAreShownAsWritten_data()
{
    QTest::addColumn<QString>("venueName");
    QTest::addColumn<QString>("settingName");
    QTest::addColumn<QString>("shown");
    // The tags and the &amp; must be seen exactly as written. Rendered as rich text, the name
    // would turn bold and the entity would shrink to a single character.
    QTest::newRow("caption") << "<b>Ambrey</b> &amp; Co" << "Reply" << "<b>Ambrey</b> &amp; Co Booking Email Settings";
    QTest::newRow("plain row") << "Ambrey" << "<i>Reply</i> <a href=\"x\">Address</a>"
                               << "<i>Reply</i> <a href=\"x\">Address</a>";
    QTest::newRow("template row") << "Ambrey" << "<u>Party</u> &lt;Booking&gt; Template Id"
                                  << "<u>Party</u> &lt;Booking&gt; Template Id";
}

void TestBookingEmail::serverNamesAreShownAsWritten()
{
    QFETCH(QString, venueName);
    QFETCH(QString, settingName);
    QFETCH(QString, shown);
    // Scripted directly because openSettings() has a fixed venue name, and the caption row needs
    // one of its own.
    m_fake->script("GET", settingsPath(), FakeReply::json(envelope(settingsOf({{settingName, "d-1"}}))));
    m_fake->script("GET", m_checkPath, FakeReply::json(envelope(templateCheck())));
    EmailDetailsDlg dialog(VenueId, venueName, BookingSite);
    QVERIFY(dialog.settingsLoaded);
    QLabel *found = nullptr;
    // Finding the label is not proof enough, since text() returns the string that was set however
    // the label draws it. The check of the format after the loop is what rules out rendering.
    for (QLabel *label : dialog.findChildren<QLabel *>())
        if (label->text() == shown)
            found = label;
    QVERIFY2(found, qPrintable(shown));
    // Markup in a name the server or the venue chose is not rendered.
    QCOMPARE(found->textFormat(), Qt::PlainText);
}

void TestBookingEmail::createAndOpenFailuresAreShown_data()
{
    // Each row names a button, the request that it causes, the reply, and the box expected. The
    // text column holds the beginning of the message, so a row can stop where the rest is not
    // fixed.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString create = QStringLiteral("/api/BookingEmail/CreateTemplate");
    const QString version = QStringLiteral("/api/BookingEmail/d-1/GetMostRecentVersionId");
    QTest::newRow("create refused") << "pushButtonCreateTemplate" << QByteArray("POST") << create
                                    << FakeReply::json(failure("template limit reached")) << "Template Error"
                                    << "There was an error setting the Booking Email template\n\ntemplate limit reached";
    // No answer means that the template may exist by now. This row therefore expects its own title
    // and a hint where to look, not the error of a clear refusal.
    QTest::newRow("create not answered") << "pushButtonCreateTemplate" << QByteArray("POST") << create
                                         << FakeReply::drop() << "Template Not Confirmed"
                                         << "The new Party Booking Template was not confirmed: no answer said whether it arrived, so it may have been done all the same.  Check the gateway's dynamic templates before you try again.";
    QTest::newRow("create refused by status") << "pushButtonCreateTemplate" << QByteArray("POST") << create
                                              << FakeReply::withStatus(400, "bad") << "Template Error"
                                              << "There was an error setting the Booking Email template\n\n";
    // A created template whose id the reply does not hold leaves the row's id as it was:
    // saved, an empty id would replace it.
    const QString createdWithoutId = QStringLiteral("The new Party Booking Template was created, but the answer did not hold "
                                                    "its id, so the row keeps the id it had.  Find the new template among the "
                                                    "gateway's dynamic templates.\n\n");
    // Ends in the middle of a sentence on purpose. The rows complete it with ".templateId is
    // missing", ".templateId is a number" or, where the resource itself is null, " is null".
    const QString createdUnread = createdWithoutId + QStringLiteral("The server's answer could not be read: its member resource");
    QTest::newRow("create answered without an id") << "pushButtonCreateTemplate" << QByteArray("POST") << create
                                                   << FakeReply::json(envelope(QJsonObject())) << "Template Id Not Read"
                                                   << createdUnread + ".templateId is missing";
    QTest::newRow("create answered with an id number") << "pushButtonCreateTemplate" << QByteArray("POST") << create
                                                       << FakeReply::json(envelope(QJsonObject{{"templateId", 5}}))
                                                       << "Template Id Not Read" << createdUnread + ".templateId is a number";
    QTest::newRow("create answered with null") << "pushButtonCreateTemplate" << QByteArray("POST") << create
                                               << FakeReply::json(envelope(QJsonValue::Null)) << "Template Id Not Read"
                                               << createdUnread + " is null";
    // Here the member is present and is a text, so reading it succeeds. It is still no id, which
    // is why the reason differs from the rows above.
    QTest::newRow("create answered with an empty id") << "pushButtonCreateTemplate" << QByteArray("POST") << create
                                                      << FakeReply::json(envelope(QJsonObject{{"templateId", ""}}))
                                                      << "Template Id Not Read"
                                                      << createdWithoutId + "The new template's id could not be read: it is not there.";
    QTest::newRow("open refused") << "pushButtonOpenTemplate" << QByteArray("GET") << version
                                  << FakeReply::json(failure("no such template")) << "Template Version Error"
                                  << "The latest version of the Booking Email template could not be read.\n\nno such template";
    // A reply without the version opens no editor at an address that names none.
    QTest::newRow("open answered without a version") << "pushButtonOpenTemplate" << QByteArray("GET") << version
                                                     << FakeReply::json(envelope(QJsonObject())) << "Template Version Error"
                                                     << "The latest version of the Booking Email template could not be read.\n\n";
    // A version given as a number is refused as well, although 3 could be written into an address.
    // The id has to come as text.
    QTest::newRow("open answered with a version number") << "pushButtonOpenTemplate" << QByteArray("GET") << version
                                                         << FakeReply::json(envelope(QJsonObject{{"versionId", 3}}))
                                                         << "Template Version Error"
                                                         << "The latest version of the Booking Email template could not be read.\n\n";
}

void TestBookingEmail::createAndOpenFailuresAreShown()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(FakeReply, reply);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QScopedPointer<EmailDetailsDlg> dialog(openSettings({{"Party Booking Template Id", "d-1"}}));
    // Scripted after opening, so the load is answered normally and the reply under test meets the
    // button's own request.
    m_fake->script(method, path, reply);
    dialog->show();
    OpenedUrlRecorder opened;
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    dialog->findChild<QPushButton *>(button)->click();
    QCOMPARE(answerer.seenTitles(), QStringList{title});
    QVERIFY2(answerer.seenTexts().first().startsWith(text), qPrintable(answerer.seenTexts().first()));
    QVERIFY(!m_fake->requests(method, path).isEmpty());
    // The row is left as it was, and no editor page is opened.
    QCOMPARE(dialog->settingEditor("Party Booking Template Id")->text(), QStringLiteral("d-1"));
    // A failure must not mark the dialog as edited, since nothing in the rows has changed that
    // could be saved.
    QVERIFY(!dialog->settingsEdited);
    QVERIFY(opened.urls().isEmpty());

    // Pressed again: a template that may have been made is not created a second time, and the
    // box says so; every other press asks again.
    const bool mayBeMade = title == QLatin1String("Template Not Confirmed");
    const bool made = title == QLatin1String("Template Id Not Read");
    answerer.clearSeen();
    answerer.pressButton(QMessageBox::Ok);
    dialog->findChild<QPushButton *>(button)->click();
    // There are three outcomes for the second press: an unconfirmed creation is not repeated, a
    // template that was made but whose id could not be read is not made again, and after a plain
    // failure the same error appears once more.
    const QString refusal = mayBeMade ? QStringLiteral("Not Sent Again") : made ? QStringLiteral("Already Made") : title;
    QCOMPARE(answerer.seenTitles(), QStringList{refusal});
    if (mayBeMade)
        QVERIFY2(answerer.seenTexts().first().contains("may have been made"), qPrintable(answerer.seenTexts().first()));
    if (made)
        QVERIFY2(answerer.seenTexts().first().contains("was already made"), qPrintable(answerer.seenTexts().first()));
    // The first two cases must leave the single request from the first press. In the others the
    // second press sends its own, which makes two.
    QCOMPARE(m_fake->requests(method, path).size(), mayBeMade || made ? 1 : 2);
}

void TestBookingEmail::testBody_data()
{
    QTest::addColumn<bool>("stadiumCopy");
    QTest::newRow("with the stadium copy") << true;
    QTest::newRow("without the stadium copy") << false;
}

void TestBookingEmail::testBody()
{
    QFETCH(bool, stadiumCopy);
    // The first argument is the name of the server action that the test calls, and 98 is the
    // booking site. The body is read through requestBody(), so nothing is sent here.
    BookingEmailTestSettings dialog(QStringLiteral("SendPartyBookingEmail"), 98);
    dialog.findChild<QLineEdit *>("lineEditToEmail")->setText("guest@example.invalid");
    dialog.findChild<QLineEdit *>("lineEditToName")->setText("Guest");
    dialog.findChild<QDateEdit *>("dateEdit")->setDate(QDate(2024, 2, 29));
    dialog.findChild<QTimeEdit *>("timeEdit")->setTime(QTime(21, 5));
    dialog.findChild<QLineEdit *>("lineEditBookingReference")->setText("R-1");
    dialog.findChild<QLineEdit *>("lineEditPackageName")->setText("Gold");
    dialog.findChild<QCheckBox *>("checkBoxAlsoSendToStadium")->setChecked(stadiumCopy);

    // The site id travels as the text "98". Date and time are joined with each part padded: 29
    // February 2024 at 21:05 becomes 202402292105, so a minute written as 5 would show up as a
    // difference.
    QJsonObject expected{{"bookingSiteUniqueId", "98"},
                         {"toEmail", "guest@example.invalid"},
                         {"toName", "Guest"},
                         {"bookingDateTimeyyyyMMddhhmm", "202402292105"},
                         {"bookingRef", "R-1"},
                         {"packageName", "Gold"}};
    // Without the copy the recipient's own address is sent as the sender to use. With the copy the
    // member must be absent and not empty, which the comparison of whole objects proves.
    if (!stadiumCopy)
        expected.insert("fromEmailToUse", "guest@example.invalid");
    QCOMPARE(dialog.requestBody(), expected);
}

void TestBookingEmail::goTwiceSendsTwoTestsAndStaysOpen()
{
    m_fake->script("POST", "/api/BookingEmail/SendPartyBookingEmail", FakeReply::json(QByteArray()));
    BookingEmailTestSettings dialog(QStringLiteral("SendPartyBookingEmail"), 98);
    dialog.show();
    TARN_VERIFY_READS_WHOLE(&dialog);
    ModalAnswerer answerer;
    // One OK for each of the two sends. Each send ends with a box, and the second click can happen
    // only after the first box is closed.
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok);
    dialog.findChild<QPushButton *>("pushButtonGo")->click();
    dialog.findChild<QPushButton *>("pushButtonGo")->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(answerer.seenTexts(), QStringList({"Test has been sent", "Test has been sent"}));
    const QList<FakeRequest> posts = m_fake->requests("POST", "/api/BookingEmail/SendPartyBookingEmail");
    // After a confirmed send another click is a new test and goes out without a question. Compare
    // goAfterUnconfirmedTestAsksFirst(), where the outcome of the first send is unknown.
    QCOMPARE(posts.size(), 2);
    QCOMPARE(bodyOf(posts.first()).object().value("bookingSiteUniqueId"), QJsonValue("98"));
}

void TestBookingEmail::rememberedValuesOnlyWithTheTick()
{
    // The send fails, and the values are still remembered: they are written first.
    m_fake->script("POST", "/api/BookingEmail/SendPartyBookingEmail", FakeReply::drop());
    {
        // The block ends the first dialog's life before the stored values are read, so what
        // follows comes from QSettings and not from an open window.
        BookingEmailTestSettings dialog(QStringLiteral("SendPartyBookingEmail"), 98);
        dialog.findChild<QLineEdit *>("lineEditToEmail")->setText("first@example.invalid");
        dialog.findChild<QDateEdit *>("dateEdit")->setDate(QDate(2025, 1, 2));
        dialog.findChild<QTimeEdit *>("timeEdit")->setTime(QTime(9, 30));
        dialog.findChild<QCheckBox *>("checkBoxAlsoSendToStadium")->setChecked(true);
        dialog.findChild<QCheckBox *>("checkBoxSaveSettings")->setChecked(true);
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        dialog.accept();
        QCOMPARE(answerer.seenTitles(), QStringList{"Test Send Not Confirmed"});
    }
    const QSettings settings;
    QCOMPARE(settings.value("toEmail").toString(), QStringLiteral("first@example.invalid"));
    // Date and time are kept as two padded texts, so 2 January 2025 at 9:30 is stored as 20250102
    // and 0930.
    QCOMPARE(settings.value("bookingDateyyyyMMdd").toString(), QStringLiteral("20250102"));
    QCOMPARE(settings.value("bookingTimehhmm").toString(), QStringLiteral("0930"));

    // Another action opens with the remembered values; without the tick nothing is written.
    BookingEmailTestSettings other(QStringLiteral("SendOtherEmail"), 5);
    QCOMPARE(other.findChild<QLineEdit *>("lineEditToEmail")->text(), QStringLiteral("first@example.invalid"));
    QCOMPARE(other.findChild<QDateEdit *>("dateEdit")->date(), QDate(2025, 1, 2));
    QCOMPARE(other.findChild<QTimeEdit *>("timeEdit")->time(), QTime(9, 30));
    QVERIFY(other.findChild<QCheckBox *>("checkBoxAlsoSendToStadium")->isChecked());
    QVERIFY(!other.findChild<QCheckBox *>("checkBoxSaveSettings")->isChecked());
    other.findChild<QLineEdit *>("lineEditToEmail")->setText("second@example.invalid");
    ModalAnswerer answerer;
    // Nothing is scripted for this action, so the server answers with its default refusal. The
    // queued OK closes the box that reports it.
    answerer.pressButton(QMessageBox::Ok);
    other.accept();
    // Read through a fresh QSettings object after the second send, which must have left the first
    // dialog's address in place.
    QCOMPARE(QSettings().value("toEmail").toString(), QStringLiteral("first@example.invalid"));
}

void TestBookingEmail::errorAnswerIsShown()
{
    // A refusal in the body is a definite answer: the test was not sent. It is shown as an error
    // with the server's message and not as an unconfirmed send.
    m_fake->script("POST", "/api/BookingEmail/SendPartyBookingEmail", FakeReply::json(failure("no template")));
    BookingEmailTestSettings dialog(QStringLiteral("SendPartyBookingEmail"), 98);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    dialog.accept();
    QCOMPARE(answerer.seenTitles(), QStringList{"error"});
    QCOMPARE(answerer.seenTexts(), QStringList{"Error from server: no template"});
}

void TestBookingEmail::testSendOfUnknownOutcomeIsPostedOnce_data()
{
    QTest::addColumn<FakeReply>("reply");
    // What came, told in the box where something came.
    QTest::addColumn<QString>("told");
    // Where this text is empty the later search for it succeeds in any message, so these rows
    // check just the fixed beginning of the box.
    QTest::newRow("dropped after the body") << FakeReply::drop() << QString();
    QTest::newRow("502") << FakeReply::withStatus(502, "<html>Bad Gateway</html>") << QString();
    QTest::newRow("time-out") << FakeReply::never() << QString();
    // A sent test is answered with an empty body; a success envelope is not that answer.
    QTest::newRow("success envelope") << FakeReply::json(envelope(QJsonObject()))
                                      << QString::fromUtf8(envelope(QJsonObject()));
    QTest::newRow("page with 200") << FakeReply::ok("<html>Sent?</html>", "text/html")
                                   << QStringLiteral("<html>Sent?</html>");
    // A proxy or a lapsed sign-in sends the request elsewhere: its empty body is not the empty
    // answer of a sent test, nor is a body saying success.
    QTest::newRow("redirect to a sign-in, empty body")
        << FakeReply::withStatus(302).withHeader("Location", "/login") << QStringLiteral("HTTP status 302");
    QTest::newRow("redirect with a success envelope")
        << FakeReply::withStatus(303, envelope(QJsonObject())).withHeader("Location", "/api/BookingEmail/sent")
        << QStringLiteral("HTTP status 303");
}

void TestBookingEmail::testSendOfUnknownOutcomeIsPostedOnce()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, told);
    m_fake->script("POST", "/api/BookingEmail/SendPartyBookingEmail", reply);
    BookingEmailTestSettings dialog(QStringLiteral("SendPartyBookingEmail"), 98);
    dialog.findChild<QLineEdit *>("lineEditToEmail")->setText("guest@example.invalid");
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    // The row that gets no answer would otherwise have to sit out the normal wait, so it sets a
    // limit of its own. The other rows pass 0.
    Kalvex::setWaitLimitForTesting(reply.kind == FakeReply::NeverAnswer ? TestBudgets::TimedOutCallMs : 0);
    dialog.accept();
    // The limit is not tied to this dialog, so it is put back straight after the send. Left in
    // place, it would also apply to the calls of later tests.
    Kalvex::setWaitLimitForTesting(0);
    // Room for a repeat to arrive, were one sent: the guest would get the test twice.
    QTest::qWait(300);
    // Posting again on its own after an unclear outcome could deliver the e-mail twice. One
    // request in total shows that the decision is left to the user.
    QCOMPARE(m_fake->requests("POST", "/api/BookingEmail/SendPartyBookingEmail").size(), 1);
    QCOMPARE(answerer.seenTitles(), QStringList{"Test Send Not Confirmed"});
    QVERIFY2(answerer.seenTexts().value(0).startsWith(QStringLiteral(
                 "The test e-mail to guest@example.invalid was not confirmed: no answer said whether it "
                 "arrived, so it may have been done all the same.  Check that inbox before you try again.")),
             qPrintable(answerer.seenTexts().value(0)));
    QVERIFY2(answerer.seenTexts().value(0).contains(told), qPrintable(answerer.seenTexts().value(0)));
}

void TestBookingEmail::goAfterUnconfirmedTestAsksFirst_data()
{
    // The button is kept as an int, so the column needs no declared meta-type, and it is cast back
    // where it is queued. The posts column counts both clicks together, so 1 means that the second
    // click sent nothing.
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("posts");
    QTest::newRow("no: nothing more is sent") << int(QMessageBox::No) << 1;
    QTest::newRow("yes: one more test") << int(QMessageBox::Yes) << 2;
}

void TestBookingEmail::goAfterUnconfirmedTestAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(int, posts);
    // A success envelope is not the empty body that confirms a send, so this reply makes the
    // outcome unclear. It stays scripted and answers a second send in the same way.
    m_fake->script("POST", "/api/BookingEmail/SendPartyBookingEmail", FakeReply::json(envelope(QJsonObject())));
    BookingEmailTestSettings dialog(QStringLiteral("SendPartyBookingEmail"), 98);
    dialog.findChild<QLineEdit *>("lineEditToEmail")->setText("guest@example.invalid");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *go = dialog.findChild<QPushButton *>("pushButtonGo");
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(go);
    QCOMPARE(answerer.seenTitles(), QStringList{"Test Send Not Confirmed"});

    answerer.clearSeen();
    answerer.pressButton(QMessageBox::StandardButton(answer));
    // After Yes a second test goes out and is again unconfirmed, which brings up one more box to
    // close. After No there is none, and an extra answer would stay unused.
    if (answer == QMessageBox::Yes)
        answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(go);
    QCOMPARE(answerer.seenTitles().value(0), QStringLiteral("Send Another Test?"));
    // The question has to name the address, so the user knows which inbox to check before another
    // test is sent.
    QVERIFY2(answerer.seenTexts().value(0).contains(QStringLiteral("guest@example.invalid")),
             qPrintable(answerer.seenTexts().value(0)));
    QCOMPARE(m_fake->requests("POST", "/api/BookingEmail/SendPartyBookingEmail").size(), posts);
    QVERIFY(dialog.isVisible());
}

// The test class has Q_OBJECT in a .cpp file, so the code that moc generates for it must be
// included here, after the class is defined. Without it the class's meta-object would be undefined
// when linking.
TARN_TEST_MAIN(TestBookingEmail)
#include "tst_bookingemail.moc"
