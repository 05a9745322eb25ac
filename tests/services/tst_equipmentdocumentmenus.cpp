/*
 * Fills menus with equipment documents from a fake API server, triggers their entries and checks
 * which requests are sent, which files are written, which links are opened and what the user is
 * told. A test sets the server's reply or a handler that answers by path, calls a menu builder
 * with the serial number, then compares the entries and often triggers one. URLs passed to the
 * desktop end up in OpenedUrls, which initTestCase registers as their handler, so no viewer or
 * browser starts. Failures appear in modal boxes, so a ModalAnswerer has to be ready before the
 * call that raises one. The server, the recorded URLs and the configuration are shared by the
 * tests and put back by init.
 */
#include "ApiEnvelope.h"
#include "CodePlaces.h"
#include "DeploymentConfig.h"
#include "EquipmentDocumentMenus.h"
#include "FailedCallReplies.h"
#include "FakeHttpServer.h"
#include "ModalAnswerer.h"
#include "QtApplication.h"
#include "ReadFailureGathering.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"

#include <QAbstractButton>
#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QtCrypto>
#include <QtTest>

// Needed for the tables that have a FakeReply column, since QTest keeps the cells as QVariant.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// The server sends a document as Base64 text inside the JSON envelope and not as raw bytes. Base64
// is plain ASCII, so fromLatin1 loses nothing.
QByteArray pdfReply(const QByteArray &pdf)
{
    return ApiEnvelope::success(QJsonObject{{QStringLiteral("base64"), QString::fromLatin1(pdf.toBase64())}});
}

// The equipment code is a QJsonValue so that a test can pass null or a value of the wrong type as
// well as a text. The comments are made from the name: "Type manual" gives "Type manual notes",
// which the tooltip check uses.
QJsonObject supplementaryDocument(const QString &name, const QJsonValue &equipmentCode, int id)
{
    return {{QStringLiteral("documentName"), name},
            {QStringLiteral("documentType"), QStringLiteral("Manual")},
            {QStringLiteral("documentComments"), name + QStringLiteral(" notes")},
            {QStringLiteral("equipmentCode"), equipmentCode},
            {QStringLiteral("supplementaryDocumentDbId"), id}};
}

// An empty url stands for a document whose link has to be fetched by its id; with a url the
// document is opened from the list's own data.
QJsonObject trainingDocument(const QString &name, const QJsonValue &equipmentCode,
                             const QString &url, int id)
{
    return {{QStringLiteral("docName"), name},
            {QStringLiteral("equipmentCode"), equipmentCode},
            {QStringLiteral("trainingDocumentURL"), url},
            {QStringLiteral("trainingDocumentDbId"), id}};
}

// Texts of a menu's entries; submenus as "title>" and separators as "-".
QStringList entryTexts(const QMenu &menu)
{
    QStringList texts;
    for (QAction *action : menu.actions()) {
        if (action->isSeparator())
            texts.append(QStringLiteral("-"));
        else if (action->menu())
            texts.append(action->menu()->title() + QLatin1Char('>'));
        else
            texts.append(action->text());
    }
    return texts;
}

// Gives the first submenu with this title, or null. A test that passes the result on without a
// check relies on the menu having been built as expected.
QMenu *submenu(const QMenu &menu, const QString &title)
{
    for (QAction *action : menu.actions())
        if (action->menu() && action->menu()->title() == title)
            return action->menu();
    return nullptr;
}

// A null menu is accepted so that the result of submenu can be passed straight in; a missing
// submenu then shows as a missing entry.
QAction *entry(const QMenu *menu, const QString &text)
{
    if (!menu)
        return nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// A file that cannot be opened reads as empty text, so a log that was not written fails a search
// for its line.
QString logFileText()
{
    QFile file(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
               + QStringLiteral("/logfile.txt"));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Records the URLs that the program asks the desktop to open.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    // In the order of opening, which the tests compare. The list is emptied by init.
    QList<QUrl> urls;
public slots:
    // QDesktopServices finds this by the name given as text in initTestCase, so it has to stay a
    // slot called open that takes a QUrl.
    void open(const QUrl &url) { urls.append(url); }
};

// The equipment document menus filled from the API server, and the document openers.
class TestEquipmentDocumentMenus : public QObject
{
    Q_OBJECT

private slots:
    // QTest finds the tests among the private slots. It runs initTestCase once before them and
    // cleanupTestCase once after, calls init before each run, and takes the rows for a test from
    // the slot of the same name ending in _data.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void annualInspectionsSubmenu();
    void emptyAnnualInspectionsShowNone();
    void annualInspectionFailureShowsPostError_data();
    void annualInspectionFailureShowsPostError();
    void annualInspectionReportIsSavedInTheTemporaryFolder();
    void serialNumberCannotChangeTheRequest();

    void dataRecordsSubmenu();
    void dataRecordReportReplacesEarlierOnes();
    void dataRecordFailureHidesTheBusyScreenForTheBox();
    void reportNotThereMakesNoFile_data();
    void reportNotThereMakesNoFile();

    void supplementaryDocumentsSplitByEquipmentCode();
    void supplementaryDocumentOpensItsLink();
    void trainingDocumentsAndTheirLinks();

    void emptyListsAddNothing_data();
    void emptyListsAddNothing();
    void listFailuresShowBoxAndLog_data();
    void listFailuresShowBoxAndLog();

    void recordsOfAnotherFormAddNothing_data();
    void recordsOfAnotherFormAddNothing();
    void idsKeepTheirWidth_data();
    void idsKeepTheirWidth();
    void trainingDocumentOfAnotherFormOpensNothing();

    void failedLinkOpensNothing_data();
    void failedLinkOpensNothing();
    void failuresOfOneMenuShowOneBox();
    void onlyWebLinksAreOpened_data();
    void onlyWebLinksAreOpened();

private:
    // The application object made in main; the tests reach the busy screen through it.
    Kalvex::QtApplication *app() const { return Kalvex::QtApplication::instance(); }

    FakeHttpServer m_server;
    // Registered with QDesktopServices by address, so it has to live until cleanupTestCase has
    // taken the handlers away.
    OpenedUrls m_opened;
    // Passed to the builders as the owner of the entries. It outlives the local menus of the
    // tests, so entries parented to it stay until the test object is destroyed.
    QObject m_entryParent;
};

// The schemes that must not be opened are registered too. An attempt to open a file, script or ftp
// link is then recorded here and fails onlyWebLinksAreOpened, instead of reaching the desktop
// unseen.
void TestEquipmentDocumentMenus::initTestCase()
{
    for (const QString &scheme : {QStringLiteral("http"), QStringLiteral("https"),
                                  QStringLiteral("file"), QStringLiteral("javascript"),
                                  QStringLiteral("ftp")})
        QDesktopServices::setUrlHandler(scheme, &m_opened, "open");
}

// The list of schemes has to match the one in initTestCase: a scheme left out would keep a handler
// that points to a destroyed object.
void TestEquipmentDocumentMenus::cleanupTestCase()
{
    for (const QString &scheme : {QStringLiteral("http"), QStringLiteral("https"),
                                  QStringLiteral("file"), QStringLiteral("javascript"),
                                  QStringLiteral("ftp")})
        QDesktopServices::unsetUrlHandler(scheme);
}

// Runs before each test and each table row. The configuration is cleared before the host and the
// signing key are set, and the log file is removed so that a search in it finds lines of the
// current run alone.
void TestEquipmentDocumentMenus::init()
{
    m_server.reset();
    m_opened.urls.clear();
    TestEnvironment::clearSettings();
    DeploymentConfig &config = DeploymentConfig::instance();
    config.clear();
    config.setValue(QStringLiteral("api/defaultHost"), m_server.hostAndPort());
    config.setValue(QStringLiteral("api/signingKey"), QStringLiteral("menu-test-signing-key"));
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
                  + QStringLiteral("/logfile.txt"));
}

// The label takes its date from the venue's time and not from UTC. The first inspection is at
// 10:00 on 5 March at the venue but 23:00 on 4 March in UTC, and is shown as 05/03/2024.
void TestEquipmentDocumentMenus::annualInspectionsSubmenu()
{
    m_server.setDefaultReply(FakeReply::json(ApiEnvelope::success(QJsonArray{
        QJsonObject{{QStringLiteral("dateTimeVenueTimezone"), QStringLiteral("2024-03-05T10:00:00")},
                    {QStringLiteral("dateTimeUtc"), QStringLiteral("2024-03-04T23:00:00")}},
        QJsonObject{{QStringLiteral("dateTimeVenueTimezone"), QStringLiteral("2023-02-28T09:30:00")},
                    {QStringLiteral("dateTimeUtc"), QStringLiteral("2023-02-27T22:30:00")}}})));
    QMenu menu;
    menu.addAction(QStringLiteral("Existing"));
    TARNCommon::addAnnualInspectionsToMenu(&menu, QStringLiteral("SN1"), &m_entryParent);

    QCOMPARE(m_server.lastRequest().path, QStringLiteral("/api/Inventory/annualInspectionDates/SN1"));
    // The submenu is added after what the menu already holds and is closed off by a separator.
    QCOMPARE(entryTexts(menu),
             (QStringList{QStringLiteral("Existing"), QStringLiteral("Annual Inspections>"),
                          QStringLiteral("-")}));
    QMenu *inspections = submenu(menu, QStringLiteral("Annual Inspections"));
    QCOMPARE(entryTexts(*inspections),
             (QStringList{QStringLiteral("SN1 (05/03/2024)"), QStringLiteral("SN1 (28/02/2023)")}));
    // The entry belongs to the object passed in and not to the submenu it is shown in.
    QCOMPARE(inspections->actions().first()->parent(), &m_entryParent);
}

// An empty list is a valid answer here: the submenu still appears, with a disabled "None". The
// other builders add nothing for an empty list, as emptyListsAddNothing shows.
void TestEquipmentDocumentMenus::emptyAnnualInspectionsShowNone()
{
    m_server.setDefaultReply(FakeReply::json(ApiEnvelope::success(QJsonArray())));
    QMenu menu;
    TARNCommon::addAnnualInspectionsToMenu(&menu, QStringLiteral("SN1"), &m_entryParent);
    QCOMPARE(entryTexts(menu), (QStringList{QStringLiteral("Annual Inspections>"), QStringLiteral("-")}));
    QMenu *inspections = submenu(menu, QStringLiteral("Annual Inspections"));
    QCOMPARE(entryTexts(*inspections), QStringList{QStringLiteral("None")});
    QVERIFY(!inspections->actions().first()->isEnabled());
}

// The box tells the call's error and the server's, each where there is one: no label stands
// with nothing after it.
void TestEquipmentDocumentMenus::annualInspectionFailureShowsPostError_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("reason");
    // The HTTP status is good and the refusal is in the body, so the reason is labelled as the
    // server's and no "Post Error" line appears.
    QTest::newRow("refused") << FakeReply::json(ApiEnvelope::failure(QStringLiteral("Unknown serial number")))
                             << QStringLiteral("Error from server: Unknown serial number");
    // The body alone would read as an empty list and give "None". The status 503 has to win, and
    // the address is left out of the box's text in favour of a pointer to the details.
    QTest::newRow("failed status, body of a success")
        << FakeReply::withStatus(503, ApiEnvelope::success(QJsonArray()))
        << QStringLiteral("Post Error: error code: HTTP status 503 Service Unavailable\n"
                          "error text: Error transferring (address in the details) - server replied: Service Unavailable");
    // Dates that are no list are not read, not an item never inspected.
    for (const NotAListReply &notAList : notAListReplies())
        QTest::newRow(qPrintable(notAList.tag)) << notAList.reply << notAList.reason;
}

// A failed read leaves the menu without the submenu, without "None" and without the separator, so
// it cannot be mistaken for an item with no inspections.
void TestEquipmentDocumentMenus::annualInspectionFailureShowsPostError()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, reason);
    m_server.setDefaultReply(reply);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    QMenu menu;
    TARNCommon::addAnnualInspectionsToMenu(&menu, QStringLiteral("SN1"), &m_entryParent);
    QVERIFY(menu.actions().isEmpty());
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("error")});
    QCOMPARE(answerer.seenTexts(),
             QStringList{QStringLiteral("The annual inspections could not be read.\n\n") + reason});
}

// Follows one report from the menu entry to the saved PDF: the list is read, the entry triggered,
// the busy text seen during the call, and the file opened from the user files directory with the
// server's bytes in it.
void TestEquipmentDocumentMenus::annualInspectionReportIsSavedInTheTemporaryFolder()
{
    const QByteArray pdf("%PDF-1.4 annual inspection");
    // The list of dates is answered at once, since the menu is built before anything could release
    // it. Other paths get the PDF, which stays held until releaseHeldReplies.
    m_server.setHandler([pdf](const FakeRequest &request) {
        if (request.path.startsWith(QLatin1String("/api/Inventory/annualInspectionDates/")))
            return FakeReply::json(ApiEnvelope::success(QJsonArray{QJsonObject{
                {QStringLiteral("dateTimeVenueTimezone"), QStringLiteral("2024-03-05T10:00:00")},
                {QStringLiteral("dateTimeUtc"), QStringLiteral("2024-03-04T23:00:00")}}}));
        return FakeReply::ok(pdfReply(pdf)).withHeader("Content-Type", "application/json").heldUntilReleased();
    });
    QMenu menu;
    TARNCommon::addAnnualInspectionsToMenu(&menu, QStringLiteral("SN1"), &m_entryParent);
    // Looked up by its label, so a changed date format shows here as a null entry before it is
    // triggered.
    QAction *inspection = entry(submenu(menu, QStringLiteral("Annual Inspections")),
                                QStringLiteral("SN1 (05/03/2024)"));
    QVERIFY(inspection);

    // The document is held back until the busy screen has been read during the call.
    QString busyTextDuringCall;
    UserDuringWork duringCall;
    // Building the menu has made one request, so the work below waits for the second, the report
    // itself. The count is read now, before the trigger.
    duringCall.whenRequests(m_server, m_server.requestCount() + 1, [&]() {
        if (app()->busyScreen())
            busyTextDuringCall = app()->busyScreen()->labelText();
        // Without this the report would stay held back and the trigger below could not finish its
        // call normally.
        m_server.releaseHeldReplies();
    });
    // Does not return before the report is fetched and opened, so the checks can follow directly.
    // The busy screen must be gone again by then.
    inspection->trigger();

    QCOMPARE(busyTextDuringCall, QStringLiteral("Generating Annual Inspection Document...please wait"));
    QVERIFY(!app()->busyScreen());
    // The request carries the UTC time and not the venue's date from the label. The T of
    // 2024-03-04T23:00:00 is replaced by a blank.
    QCOMPARE(m_server.lastRequest().path,
             QStringLiteral("/api/Inventory/annualInspection/SN1/2024-03-04 23:00:00"));
    QCOMPARE(m_opened.urls.size(), 1);
    const QUrl opened = m_opened.urls.first();
    QVERIFY(opened.isLocalFile());
    const QFileInfo file(opened.toLocalFile());
    // Both sides are made absolute so that a difference in how the same directory is written does
    // not fail the check.
    QCOMPARE(file.absolutePath(), QDir(TestEnvironment::userFilesDir()).absolutePath());
    QVERIFY(file.fileName().endsWith(QLatin1String(".pdf")));
    QFile saved(file.absoluteFilePath());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), pdf);
    // The directory is shared with the other tests, so the report is removed once it has been
    // compared.
    saved.remove();
}

// A serial number may hold characters that have a meaning in an address. They have to arrive as
// part of the value, in the path for the inspections and in the query for the data records.
void TestEquipmentDocumentMenus::serialNumberCannotChangeTheRequest()
{
    m_server.setDefaultReply(FakeReply::json(ApiEnvelope::success(QJsonArray())));
    QMenu menu;
    TARNCommon::addAnnualInspectionsToMenu(&menu, QStringLiteral("SN/1+2?x=1#3"), &m_entryParent);
    FakeRequest request = m_server.lastRequest();
    // The "?" and "#" were encoded on the way, otherwise the path would end at "SN/1+2" and x=1
    // would arrive as a query. The fake server gives the path decoded.
    QCOMPARE(request.path, QStringLiteral("/api/Inventory/annualInspectionDates/SN/1+2?x=1#3"));
    QVERIFY(request.query.isEmpty());

    TARNCommon::addDataRecordsToMenu(&menu, QStringLiteral("SN+1&admin=1%41"), &m_entryParent);
    request = m_server.lastRequest();
    QCOMPARE(request.path, QStringLiteral("/api/DataRecords"));
    // One item shows that "&admin=1" did not become a parameter of its own. The "%41" must also
    // come back as these three characters and not as "A".
    QCOMPARE(request.query.queryItems().size(), 1);
    QCOMPARE(request.query.queryItemValue(QStringLiteral("serialNumber"), QUrl::FullyDecoded),
             QStringLiteral("SN+1&admin=1%41"));
    // A form decoder reads a bare "+" as a blank.
    QVERIFY(request.query.toString(QUrl::FullyEncoded).contains(QLatin1String("SN%2B1")));
}

// The label is built from the date and the summary, such as "(Tue 05/03/24) Blower check" in an
// English locale. The time is 23:30, so converting it to a zone east of UTC would show the 6th.
// The day's name comes from the system locale, so the test asks for it there.
void TestEquipmentDocumentMenus::dataRecordsSubmenu()
{
    m_server.setDefaultReply(FakeReply::json(ApiEnvelope::success(QJsonArray{
        QJsonObject{{QStringLiteral("addedDateTimeUTC"), QStringLiteral("2024-03-05T23:30:00")},
                    {QStringLiteral("summary"), QStringLiteral("Blower check")},
                    {QStringLiteral("equipmentDataRecordDbId"), 17}}})));
    QMenu menu;
    TARNCommon::addDataRecordsToMenu(&menu, QStringLiteral("SN1"), &m_entryParent);

    const FakeRequest request = m_server.lastRequest();
    QCOMPARE(request.path, QStringLiteral("/api/DataRecords"));
    QCOMPARE(request.query.queryItemValue(QStringLiteral("serialNumber")), QStringLiteral("SN1"));
    // The stored UTC date as it is, with the day's short name.
    const QString day = QLocale::system().dayName(2, QLocale::ShortFormat);
    // Unlike the annual inspections, this submenu is not followed by a separator.
    QCOMPARE(entryTexts(menu), QStringList{QStringLiteral("Data Records>")});
    QCOMPARE(entryTexts(*submenu(menu, QStringLiteral("Data Records"))),
             QStringList{QStringLiteral("(%1 05/03/24) Blower check").arg(day)});
}

// Opening a data record first clears away data record files of earlier openings, whichever record
// they belong to: the stale file is of record 3, the one opened is 17.
void TestEquipmentDocumentMenus::dataRecordReportReplacesEarlierOnes()
{
    const QString temp = TestEnvironment::userFilesDir();
    QVERIFY(QDir().mkpath(temp));
    QFile stale(temp + QStringLiteral("/DataRecord_3_20240101000000.pdf"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    // The name contains "DataRecord_" but does not begin with it. It must survive, so the clearing
    // has to match the start of the name.
    QFile unrelated(temp + QStringLiteral("/NotADataRecord_tarn_test.pdf"));
    QVERIFY(unrelated.open(QIODevice::WriteOnly));
    unrelated.close();

    const QByteArray pdf("%PDF-1.4 data record");
    // The list and the report have different paths, and the same handler serves both. The lambda
    // takes its own copy of the PDF, since the server calls it later.
    m_server.setHandler([pdf](const FakeRequest &request) {
        if (request.path == QLatin1String("/api/DataRecords"))
            return FakeReply::json(ApiEnvelope::success(QJsonArray{QJsonObject{
                {QStringLiteral("addedDateTimeUTC"), QStringLiteral("2024-03-05T23:30:00")},
                {QStringLiteral("summary"), QStringLiteral("Blower check")},
                {QStringLiteral("equipmentDataRecordDbId"), 17}}}));
        return FakeReply::json(pdfReply(pdf));
    });
    QMenu menu;
    TARNCommon::addDataRecordsToMenu(&menu, QStringLiteral("SN1"), &m_entryParent);
    submenu(menu, QStringLiteral("Data Records"))->actions().first()->trigger();

    QCOMPARE(m_server.lastRequest().path, QStringLiteral("/api/Inventory/dataRecord/17"));
    // QFile::exists looks at the disk again, so this sees a removal made by other code.
    QVERIFY(!stale.exists());
    QVERIFY(unrelated.exists());
    unrelated.remove();
    QCOMPARE(m_opened.urls.size(), 1);
    const QFileInfo written(m_opened.urls.first().toLocalFile());
    QCOMPARE(written.absolutePath(), QDir(temp).absolutePath());
    // The record's id is in the name; what follows it is left open here. The full path is taken
    // from the opened URL.
    QVERIFY(written.fileName().startsWith(QLatin1String("DataRecord_17_")));
    QFile file(written.absoluteFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), pdf);
    file.remove();
    QVERIFY(!app()->busyScreen());
}

// A box behind or beside a busy screen would leave the user waiting, so the screen must be hidden
// by the time the box is up and still be gone after it closes.
void TestEquipmentDocumentMenus::dataRecordFailureHidesTheBusyScreenForTheBox()
{
    m_server.setDefaultReply(FakeReply::json(ApiEnvelope::failure(QStringLiteral("Record gone"))));
    // Puts the busy screen up before the opener is called, so the test starts from a visible
    // screen whatever the opener shows itself.
    app()->showBusyScreenText(true, QStringLiteral("Fetching Data Record...please wait"));
    ModalAnswerer answerer;
    // Starts as true so that the check below fails if the handler is not run.
    bool busyVisibleDuringBox = true;
    // The state can be read only while the box is open, hence a handler in place of pressButton.
    // It has to click Ok itself, or the box would stay open and the opener would not return.
    answerer.handle([&](QWidget *box) {
        busyVisibleDuringBox = app()->busyScreen() && app()->busyScreen()->isVisible();
        static_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
    });
    TARNCommon::openDataRecordReport(17);
    QCOMPARE(answerer.seenTexts(),
             QStringList{QStringLiteral("The data record could not be read.\n\n"
                                        "Error from server: Record gone")});
    QVERIFY(!busyVisibleDuringBox);
    QVERIFY(!app()->busyScreen());
    QVERIFY(m_opened.urls.isEmpty());
}

// The resource column holds raw JSON, so that null, an empty object, a list and wrong content can
// be sent in the same way. A missing record and unreadable content are told with different words.
void TestEquipmentDocumentMenus::reportNotThereMakesNoFile_data()
{
    QTest::addColumn<QString>("menuTitle");
    QTest::addColumn<QByteArray>("resource");
    QTest::addColumn<QString>("told"); // how the box begins
    const QString annual = QStringLiteral("The annual inspection report could not be read.\n\n");
    const QString record = QStringLiteral("The data record could not be read.\n\n");
    // The report is named by its serial number and its UTC time, the values the request was made
    // with.
    QTest::newRow("annual inspection") << "Annual Inspections" << QByteArray("null")
                                       << annual + "The annual inspection of SN1 at 2024-03-04 23:00:00 could not be read: it is not there.";
    QTest::newRow("data record") << "Data Records" << QByteArray("null")
                                 << record + "The data record 17 could not be read: it is not there.";
    // An object without the base64 member counts as a report that is not there, while a base64
    // member that is null counts as content that could not be read.
    QTest::newRow("data record without its content") << "Data Records" << QByteArray("{}")
                                                     << record + "The data record 17 could not be read: it is not there.";
    // Content that is null, empty, a number or no Base64 is no PDF: never an empty file opened.
    const QString unreadContent = QStringLiteral("The server's answer could not be read: its member resource.base64 ");
    QTest::newRow("annual inspection, content null") << "Annual Inspections" << QByteArray(R"({"base64": null})")
                                                     << annual + unreadContent;
    QTest::newRow("annual inspection, content empty") << "Annual Inspections" << QByteArray(R"({"base64": ""})")
                                                      << annual + unreadContent;
    QTest::newRow("data record, content null") << "Data Records" << QByteArray(R"({"base64": null})")
                                               << record + unreadContent;
    QTest::newRow("data record, content a number") << "Data Records" << QByteArray(R"({"base64": 12})")
                                                   << record + unreadContent;
    // The "%", "-" and "." are outside the Base64 alphabet, so the text must be refused and not
    // decoded in part.
    QTest::newRow("data record, content no Base64") << "Data Records" << QByteArray(R"({"base64": "%PDF-1.4"})")
                                                    << record + unreadContent;
    QTest::newRow("data record as a list") << "Data Records" << QByteArray(R"([])")
                                           << record + "The server's answer could not be read: its member resource ";
}

// A report whose record is gone since the menu was read (the server answers without it), or
// whose content is not read, is told, and no empty file is made or opened for it.
void TestEquipmentDocumentMenus::reportNotThereMakesNoFile()
{
    QFETCH(QString, menuTitle);
    QFETCH(QByteArray, resource);
    QFETCH(QString, told);
    // Put together as text so that the resource reaches the client as written in the table: null
    // gives {"success": true, "resource": null}.
    const QByteArray report = R"({"success": true, "resource": )" + resource + "}";
    m_server.setHandler([report](const FakeRequest &request) {
        if (request.path.startsWith(QLatin1String("/api/Inventory/annualInspectionDates/")))
            return FakeReply::json(ApiEnvelope::success(QJsonArray{QJsonObject{
                {QStringLiteral("dateTimeVenueTimezone"), QStringLiteral("2024-03-05T10:00:00")},
                {QStringLiteral("dateTimeUtc"), QStringLiteral("2024-03-04T23:00:00")}}}));
        if (request.path == QLatin1String("/api/DataRecords"))
            return FakeReply::json(ApiEnvelope::success(QJsonArray{QJsonObject{
                {QStringLiteral("addedDateTimeUTC"), QStringLiteral("2024-03-05T23:30:00")},
                {QStringLiteral("summary"), QStringLiteral("Blower check")},
                {QStringLiteral("equipmentDataRecordDbId"), 17}}}));
        return FakeReply::json(report);
    });
    QMenu menu;
    // The title picks the builder as well as the submenu, so the texts in the table have to match
    // the real titles.
    if (menuTitle == QLatin1String("Data Records"))
        TARNCommon::addDataRecordsToMenu(&menu, QStringLiteral("SN1"), &m_entryParent);
    else
        TARNCommon::addAnnualInspectionsToMenu(&menu, QStringLiteral("SN1"), &m_entryParent);
    QMenu *records = submenu(menu, menuTitle);
    // The lists themselves are answered well, so the failure under test can come only from the
    // report. This also guards the call of first below, which needs an entry.
    QVERIFY(records && !records->actions().isEmpty());
    // Taken before the trigger and compared afterwards, so an empty or partly written file is
    // noticed whatever its name.
    const QStringList filesBefore = QDir(TestEnvironment::userFilesDir()).entryList(QDir::Files);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    records->actions().first()->trigger();
    QCOMPARE(answerer.seenTexts().size(), 1);
    // The table gives only the beginning, because for unread content the exact ending is not part
    // of this test.
    QVERIFY2(answerer.seenTexts().first().startsWith(told), qPrintable(answerer.seenTexts().first()));
    QVERIFY(m_opened.urls.isEmpty());
    QCOMPARE(QDir(TestEnvironment::userFilesDir()).entryList(QDir::Files), filesBefore);
    QVERIFY(!app()->busyScreen());
}

// A document with an equipment code belongs to the type of equipment and goes into the "Equipment
// Docs" submenu; one whose code is null or missing goes straight into the menu.
void TestEquipmentDocumentMenus::supplementaryDocumentsSplitByEquipmentCode()
{
    QJsonObject withoutCode = supplementaryDocument(QStringLiteral("Own manual"), QJsonValue(), 11);
    // Takes the member out altogether. The first document has it as null, so both forms of "no
    // code" are covered.
    withoutCode.remove(QStringLiteral("equipmentCode"));
    m_server.setDefaultReply(FakeReply::json(ApiEnvelope::success(QJsonArray{
        supplementaryDocument(QStringLiteral("Serial certificate"), QJsonValue::Null, 10),
        supplementaryDocument(QStringLiteral("Type manual"), QStringLiteral("BCASTLE"), 12),
        withoutCode})));
    QMenu menu;
    TARNCommon::addSupplementaryDocumentsToMenu(&menu, QStringLiteral("SN1"), &m_entryParent);

    QCOMPARE(m_server.lastRequest().path, QStringLiteral("/api/SupplementaryDocuments"));
    // The server sends 10, 12, 11. The two documents without a code keep their order and come
    // first, and the submenu stands last although its document was second.
    QCOMPARE(entryTexts(menu),
             (QStringList{QStringLiteral("Serial certificate (Manual)"),
                          QStringLiteral("Own manual (Manual)"), QStringLiteral("Equipment Docs>")}));
    QMenu *equipmentDocs = submenu(menu, QStringLiteral("Equipment Docs"));
    QCOMPARE(entryTexts(*equipmentDocs), QStringList{QStringLiteral("Type manual (Manual)")});
    // The tooltip comes from the document's comments, while the label is the name with the type in
    // brackets.
    QCOMPARE(equipmentDocs->actions().first()->toolTip(), QStringLiteral("Type manual notes"));
}

// A supplementary document has no address in the list. Its entry asks the server for a link by the
// document's id, here 12, and opens what comes back, including its query.
void TestEquipmentDocumentMenus::supplementaryDocumentOpensItsLink()
{
    m_server.setHandler([](const FakeRequest &request) {
        if (request.path == QLatin1String("/api/SupplementaryDocuments"))
            return FakeReply::json(ApiEnvelope::success(QJsonArray{supplementaryDocument(
                QStringLiteral("Type manual"), QStringLiteral("BCASTLE"), 12)}));
        // The link is the resource itself, a plain text and not an object with members.
        return FakeReply::json(ApiEnvelope::success(QStringLiteral("https://files.example.test/12.pdf?sig=abc")));
    });
    QMenu menu;
    TARNCommon::addSupplementaryDocumentsToMenu(&menu, QStringLiteral("SN1"), &m_entryParent);
    submenu(menu, QStringLiteral("Equipment Docs"))->actions().first()->trigger();

    // The entry works from its own copy of the list: one further call, for the link only.
    QCOMPARE(m_server.requestCount(), 2);
    QCOMPARE(m_server.lastRequest().path,
             QStringLiteral("/api/SupplementaryDocuments/getSupplementaryDocumentSAS/12"));
    QCOMPARE(m_opened.urls,
             QList<QUrl>{QUrl(QStringLiteral("https://files.example.test/12.pdf?sig=abc"))});
    QVERIFY(!app()->busyScreen());
}

// Shows both ways a training document is opened: from the address in the list, or through a link
// fetched by id where that address is empty.
void TestEquipmentDocumentMenus::trainingDocumentsAndTheirLinks()
{
    m_server.setHandler([](const FakeRequest &request) {
        if (request.path.endsWith(QLatin1String("getTrainingDocumentsForSerialNumber")))
            return FakeReply::json(ApiEnvelope::success(QJsonArray{
                trainingDocument(QStringLiteral("Safety video"), QJsonValue::Null,
                                 QStringLiteral("https://video.example.test/safety"), 1),
                trainingDocument(QStringLiteral("Setup guide"), QStringLiteral("BCASTLE"),
                                 QString(), 2)}));
        return FakeReply::json(ApiEnvelope::success(QStringLiteral("https://files.example.test/guide.pdf")));
    });
    QMenu menu;
    TARNCommon::addTrainingDocumentsToMenuForSerialNumber(&menu, QStringLiteral("SN1"),
                                                          &m_entryParent);
    QCOMPARE(m_server.lastRequest().path,
             QStringLiteral("/api/TrainingDocuments/getTrainingDocumentsForSerialNumber"));
    QCOMPARE(m_server.lastRequest().query.queryItemValue(QStringLiteral("serialNumber")),
             QStringLiteral("SN1"));
    QCOMPARE(entryTexts(menu),
             (QStringList{QStringLiteral("Safety video"), QStringLiteral("Training Docs>")}));
    QAction *video = entry(&menu, QStringLiteral("Safety video"));
    // A fixed text, unlike the supplementary documents, whose tooltip is their comments.
    QCOMPARE(video->toolTip(), QStringLiteral("Training Document"));

    // The video has its own address, so the count stays at 1, the request that read the list.
    video->trigger();
    QCOMPARE(m_server.requestCount(), 1);
    // The guide has an empty address, so this trigger makes the second request, for document 2,
    // and opens the link from the reply.
    entry(submenu(menu, QStringLiteral("Training Docs")), QStringLiteral("Setup guide"))->trigger();
    QCOMPARE(m_server.requestCount(), 2);
    QCOMPARE(m_server.lastRequest().path,
             QStringLiteral("/api/TrainingDocuments/getTrainingDocumentSAS/2"));
    QCOMPARE(m_opened.urls,
             (QList<QUrl>{QUrl(QStringLiteral("https://video.example.test/safety")),
                          QUrl(QStringLiteral("https://files.example.test/guide.pdf"))}));
    QVERIFY(!app()->busyScreen());
}

// The number is an index into listBuilders, so the rows have to follow the order of that array.
void TestEquipmentDocumentMenus::emptyListsAddNothing_data()
{
    QTest::addColumn<int>("builder");
    QTest::newRow("data records") << 0;
    QTest::newRow("supplementary documents") << 1;
    QTest::newRow("training documents") << 2;
}

using MenuBuilder = void (*)(QMenu *, const QString &, QObject *);
// The tables refer to these builders by position: 0 data records, 1 supplementary documents, 2
// training documents. A new one goes at the end, and where it does the number 3 for the annual
// inspections in recordsOfAnotherFormAddNothing has to move. The annual inspections are kept apart
// because they show "None" for an empty list and word their failures differently.
static const MenuBuilder listBuilders[] = {&TARNCommon::addDataRecordsToMenu,
                                           &TARNCommon::addSupplementaryDocumentsToMenu,
                                           &TARNCommon::addTrainingDocumentsToMenuForSerialNumber};

// No submenu, separator or placeholder is left for an empty list, and the menu that was empty
// stays so.
void TestEquipmentDocumentMenus::emptyListsAddNothing()
{
    QFETCH(int, builder);
    m_server.setDefaultReply(FakeReply::json(ApiEnvelope::success(QJsonArray())));
    QMenu menu;
    listBuilders[builder](&menu, QStringLiteral("SN1"), &m_entryParent);
    QVERIFY(menu.actions().isEmpty());
}

void TestEquipmentDocumentMenus::listFailuresShowBoxAndLog_data()
{
    QTest::addColumn<int>("builder");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("boxText"); // a pattern that the box's text matches
    QTest::addColumn<QString>("logContext");
    // Makes a pattern that matches the text as a whole: the escape takes the full stops literally,
    // and the anchors allow nothing before or after it.
    const auto whole = [](const QString &text) { return "^" + QRegularExpression::escape(text) + "$"; };
    // The refusal comes with a good HTTP status, so the box and the log give the server's words
    // and no call error.
    const FakeReply refusal = FakeReply::json(ApiEnvelope::failure(QStringLiteral("No access")));
    QTest::newRow("data records")
        << 0 << refusal
        << whole("The data records could not be read.\n\nSorry - I couldn't get Data Records Information.  Please try again.\n\nNo access")
        << QStringLiteral("<place> - <place> - No access");
    QTest::newRow("supplementary documents")
        << 1 << refusal
        << whole("The supplementary documents could not be read.\n\nSorry - I couldn't get Supplementary Document Information.  Please try again.\n\nNo access")
        << QStringLiteral("<place> - <place> - No access");
    QTest::newRow("training documents")
        << 2 << refusal
        << whole("The training documents could not be read.\n\nSorry - I couldn't get Training Document Information.  Please try again.\n\nNo access")
        << QStringLiteral("<place> - <place> - No access");
    // An HTTP error status fails a list whatever the body says: the menu gets nothing of it.
    const QStringList names{QStringLiteral("data records"), QStringLiteral("supplementary documents"),
                            QStringLiteral("training documents")};
    // Crosses the three builders with the failed calls. The position in names is the builder's
    // index and also gives the words expected in the box, so the order must be that of
    // listBuilders.
    for (int builder = 0; builder < names.size(); ++builder) {
        for (const FailedCallReply &failed : failedCallReplies()) {
            // The log gets the first line of the reason: the server's message where the body has
            // one, otherwise the line with the error code and status.
            const QString firstLine = failed.serverMessage.isEmpty() ? "error code: " + failed.status : failed.serverMessage;
            // failed.told is added without an escape and so is read as a pattern. The (.|\n)*
            // before it is needed because a dot does not match a line break by default, and the
            // text between spans several lines.
            QTest::newRow(qPrintable(names.at(builder) + QStringLiteral(": ") + failed.tag))
                << builder << failed.reply << "^The " + names.at(builder) + " could not be read\\.\n\nSorry(.|\n)*" + failed.told
                << "<place> - <place> - " + firstLine;
        }
    }
}

// The menu starts with an entry of its own, so the test sees both that nothing was added and that
// nothing was taken away. The box and the log file are checked for the same failure.
void TestEquipmentDocumentMenus::listFailuresShowBoxAndLog()
{
    QFETCH(int, builder);
    QFETCH(FakeReply, reply);
    QFETCH(QString, boxText);
    QFETCH(QString, logContext);
    m_server.setDefaultReply(reply);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    QMenu menu;
    menu.addAction(QStringLiteral("Existing"));
    listBuilders[builder](&menu, QStringLiteral("SN1"), &m_entryParent);

    QCOMPARE(entryTexts(menu), QStringList{QStringLiteral("Existing")});
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Error Getting Information")});
    // value(0) gives an empty text if no box was shown, so the check fails with a message and does
    // not read past the end of the list.
    QVERIFY2(QRegularExpression(boxText).match(answerer.seenTexts().value(0)).hasMatch(),
             qPrintable(answerer.seenTexts().value(0)));
    QVERIFY2(withCodePlacesMarked(logFileText()).contains(logContext), qPrintable(logFileText()));
}

// Each menu's list with one record whose member came in another form: the menu tells the list
// as not read, naming the member, and adds no entry (none with a default in the member's place).
void TestEquipmentDocumentMenus::recordsOfAnotherFormAddNothing_data()
{
    QTest::addColumn<int>("builder"); // 0-2 as listBuilders, 3 the annual inspections
    QTest::addColumn<QByteArray>("resource");
    QTest::addColumn<QString>("told"); // what the box says after the list's name
    // Starts from a valid record and changes the one member under test, so the failure can come
    // from nothing else. An undefined value takes the member out, which is how the row without an
    // id is made.
    const auto dataRecord = [](const char *member, const QJsonValue &value) {
        QJsonObject record{{QStringLiteral("addedDateTimeUTC"), QStringLiteral("2024-03-05T23:30:00")},
                           {QStringLiteral("summary"), QStringLiteral("Blower check")},
                           {QStringLiteral("equipmentDataRecordDbId"), 17}};
        if (value.isUndefined())
            record.remove(QLatin1String(member));
        else
            record.insert(QLatin1String(member), value);
        return QJsonDocument(QJsonArray{record}).toJson(QJsonDocument::Compact);
    };
    // The valid document has a null code and the id 12; the row replaces one member. A null passed
    // here is stored as null and does not remove the member.
    const auto supplementary = [](const char *member, const QJsonValue &value) {
        QJsonObject document = supplementaryDocument(QStringLiteral("Manual"), QJsonValue::Null, 12);
        document.insert(QLatin1String(member), value);
        return QJsonDocument(QJsonArray{document}).toJson(QJsonDocument::Compact);
    };
    // The valid document has no code and an empty address, so it would need its id to be opened.
    const auto training = [](const char *member, const QJsonValue &value) {
        QJsonObject document = trainingDocument(QStringLiteral("Guide"), QJsonValue::Null, QString(), 2);
        document.insert(QLatin1String(member), value);
        return QJsonDocument(QJsonArray{document}).toJson(QJsonDocument::Compact);
    };
    // Both times are valid to begin with, one for the label and one for the request; a row spoils
    // one of them.
    const auto inspection = [](const char *member, const QJsonValue &value) {
        QJsonObject object{{QStringLiteral("dateTimeVenueTimezone"), QStringLiteral("2024-03-05T10:00:00")},
                           {QStringLiteral("dateTimeUtc"), QStringLiteral("2024-03-04T23:00:00")}};
        object.insert(QLatin1String(member), value);
        return QJsonDocument(QJsonArray{object}).toJson(QJsonDocument::Compact);
    };
    const QString unread = QStringLiteral("The server's answer could not be read: its member ");
    QTest::newRow("data records null") << 0 << QByteArray("null") << unread + "resource is null, not a list (null).";
    QTest::newRow("data record without its id")
        << 0 << dataRecord("equipmentDataRecordDbId", QJsonValue::Undefined)
        << unread + "resource[0].equipmentDataRecordDbId is missing.";
    // 17.5 must not be rounded or cut to 17, which would open another record's report.
    QTest::newRow("data record id a fraction")
        << 0 << dataRecord("equipmentDataRecordDbId", 17.5) << unread + "resource[0].equipmentDataRecordDbId is no whole number (17.5).";
    // A whole number is not enough: a negative one is refused as an id, with words of its own.
    QTest::newRow("data record id negative")
        << 0 << dataRecord("equipmentDataRecordDbId", -3) << unread + "resource[0].equipmentDataRecordDbId is no record's id (-3).";
    QTest::newRow("data record summary a number")
        << 0 << dataRecord("summary", 12) << unread + "resource[0].summary is a number, not a text (12).";
    // The date is readable to a person, but it is not in the one form that is accepted, and the
    // message quotes it.
    QTest::newRow("data record date of another form")
        << 0 << dataRecord("addedDateTimeUTC", QStringLiteral("05/03/2024 23:30"))
        << unread + "resource[0].addedDateTimeUTC is no time of the form yyyy-MM-ddThh:mm:ss (\"05/03/2024 23:30\").";
    QTest::newRow("supplementary document a text") << 1 << QByteArray(R"(["Manual"])")
                                                   << unread + "resource[0] is a text, not a record (\"Manual\").";
    // A text is refused as an id because it holds no number. Digits sent as a text are accepted,
    // as idsKeepTheirWidth shows.
    QTest::newRow("supplementary document id a text")
        << 1 << supplementary("supplementaryDocumentDbId", QStringLiteral("twelve"))
        << unread + "resource[0].supplementaryDocumentDbId is no whole number (\"twelve\").";
    QTest::newRow("supplementary document name null")
        << 1 << supplementary("documentName", QJsonValue::Null) << unread + "resource[0].documentName is null, not a text (null).";
    // A missing or null code has a meaning, a number has none. It is told and not taken as "no
    // code".
    QTest::newRow("supplementary document code a number")
        << 1 << supplementary("equipmentCode", 7) << unread + "resource[0].equipmentCode is a number, not a text (7).";
    // With an empty address the id is the one way to the document, so a null id makes the record
    // unusable.
    QTest::newRow("training document id missing with no address")
        << 2 << training("trainingDocumentDbId", QJsonValue::Null) << unread + "resource[0].trainingDocumentDbId is null, not a whole number (null).";
    QTest::newRow("training document address a number")
        << 2 << training("trainingDocumentURL", 5) << unread + "resource[0].trainingDocumentURL is a number, not a text (5).";
    // This time lacks both the T and the seconds. It would be sent on in the report's request, so
    // it is checked when the list is read.
    QTest::newRow("inspection time of another form")
        << 3 << inspection("dateTimeUtc", QStringLiteral("2024-03-04 23:00"))
        << unread + "resource[0].dateTimeUtc is no time of the form yyyy-MM-ddThh:mm:ss (\"2024-03-04 23:00\").";
    QTest::newRow("inspection date missing")
        << 3 << inspection("dateTimeVenueTimezone", QJsonValue::Null)
        << unread + "resource[0].dateTimeVenueTimezone is null, not a time (null).";
}

// One bad record fails the whole list, so the menu keeps only the entry it had. The resource is
// put into the envelope as raw JSON, as in reportNotThereMakesNoFile.
void TestEquipmentDocumentMenus::recordsOfAnotherFormAddNothing()
{
    QFETCH(int, builder);
    QFETCH(QByteArray, resource);
    QFETCH(QString, told);
    m_server.setDefaultReply(FakeReply::json(R"({"success": true, "resource": )" + resource + "}"));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    QMenu menu;
    menu.addAction(QStringLiteral("Existing"));
    // The annual inspections are not in listBuilders, so 3 must be caught before it is used as an
    // index.
    if (builder == 3)
        TARNCommon::addAnnualInspectionsToMenu(&menu, QStringLiteral("SN1"), &m_entryParent);
    else
        listBuilders[builder](&menu, QStringLiteral("SN1"), &m_entryParent);

    QCOMPARE(entryTexts(menu), QStringList{QStringLiteral("Existing")});
    QCOMPARE(answerer.seenTexts().size(), 1);
    // The beginning of the box differs between the annual inspections and the other lists, so the
    // end is compared.
    QVERIFY2(answerer.seenTexts().first().endsWith(told), qPrintable(answerer.seenTexts().first()));
    // The failed list is not asked for again.
    QCOMPARE(m_server.requestCount(), 1);
}

// An id is sent on as the list gave it: one beyond 32 bits whole, one sent as its digits as
// that number.
void TestEquipmentDocumentMenus::idsKeepTheirWidth_data()
{
    QTest::addColumn<QJsonValue>("id");
    QTest::addColumn<QString>("sent");
    // 4294967313 is 2^32 + 17. Cut to 32 bits it would become 17, a plausible id of another
    // record, so the error would go unseen. A double holds whole numbers exactly up to 2^53, so
    // the JSON value itself loses nothing.
    QTest::newRow("beyond 32 bits") << QJsonValue(4294967313.0) << QStringLiteral("4294967313");
    QTest::newRow("digits") << QJsonValue(QStringLiteral("17")) << QStringLiteral("17");
}

// Sends the same id through a data record and a supplementary document, and checks the last part
// of the path that each entry requests.
void TestEquipmentDocumentMenus::idsKeepTheirWidth()
{
    QFETCH(QJsonValue, id);
    QFETCH(QString, sent);
    const QByteArray pdf("%PDF-1.4 data record");
    m_server.setHandler([id, pdf](const FakeRequest &request) {
        if (request.path == QLatin1String("/api/DataRecords"))
            return FakeReply::json(ApiEnvelope::success(QJsonArray{QJsonObject{
                {QStringLiteral("addedDateTimeUTC"), QStringLiteral("2024-03-05T23:30:00")},
                {QStringLiteral("summary"), QStringLiteral("Blower check")},
                {QStringLiteral("equipmentDataRecordDbId"), id}}}));
        if (request.path == QLatin1String("/api/SupplementaryDocuments")) {
            // The helper takes an int, which cannot hold the wide id, so 0 is passed and then
            // replaced by the real value.
            QJsonObject document = supplementaryDocument(QStringLiteral("Manual"), QJsonValue::Null, 0);
            document.insert(QStringLiteral("supplementaryDocumentDbId"), id);
            return FakeReply::json(ApiEnvelope::success(QJsonArray{document}));
        }
        // Has to come after the check for the list's exact path. The link requests contain "SAS";
        // what is left is the data record's report.
        if (request.path.contains(QLatin1String("SAS")))
            return FakeReply::json(ApiEnvelope::success(QStringLiteral("https://files.example.test/doc.pdf")));
        return FakeReply::json(pdfReply(pdf));
    });
    QMenu menu;
    TARNCommon::addDataRecordsToMenu(&menu, QStringLiteral("SN1"), &m_entryParent);
    TARNCommon::addSupplementaryDocumentsToMenu(&menu, QStringLiteral("SN1"), &m_entryParent);
    QCOMPARE(entryTexts(menu), (QStringList{QStringLiteral("Data Records>"), QStringLiteral("Manual (Manual)")}));

    submenu(menu, QStringLiteral("Data Records"))->actions().first()->trigger();
    QCOMPARE(m_server.lastRequest().path, QStringLiteral("/api/Inventory/dataRecord/") + sent);
    entry(&menu, QStringLiteral("Manual (Manual)"))->trigger();
    QCOMPARE(m_server.lastRequest().path, QStringLiteral("/api/SupplementaryDocuments/getSupplementaryDocumentSAS/") + sent);
    // The PDF comes first and the web link second, in the order of the triggers. The first is
    // therefore the local file to be removed.
    QCOMPARE(m_opened.urls.size(), 2);
    QFile::remove(m_opened.urls.first().toLocalFile());
}

// A training document handed over from another list is read as the menu reads its own: one
// without an address or an id opens nothing and says why.
void TestEquipmentDocumentMenus::trainingDocumentOfAnotherFormOpensNothing()
{
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    // The address is empty and the id is then removed, so neither way of opening the document is
    // left.
    QJsonObject document = trainingDocument(QStringLiteral("Guide"), QJsonValue::Null, QString(), 2);
    document.remove(QStringLiteral("trainingDocumentDbId"));
    TARNCommon::openTrainingDocument(document);
    QCOMPARE(answerer.seenTexts(),
             QStringList{QStringLiteral("The training document could not be read.\n\n"
                                        "The server's answer could not be read: its member trainingDocumentDbId is missing.")});
    // The document is checked before a request is made, so the server is not asked for a link
    // without an id.
    QCOMPARE(m_server.requestCount(), 0);
    QVERIFY(m_opened.urls.isEmpty());
    QVERIFY(!app()->busyScreen());
}

// The three replies are a refusal, a success without a link and a link of the wrong type. The
// first is told in the server's own words; the others name the document or the member. The 5 in
// "document 5" is the id that the test asks for.
void TestEquipmentDocumentMenus::failedLinkOpensNothing_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("reason");
    QTest::newRow("refused") << ApiEnvelope::failure(QStringLiteral("Expired")) << "Expired";
    // A document removed since the menu was read: no link, and no silence either.
    QTest::newRow("not there") << ApiEnvelope::success(QJsonValue::Null)
                               << "The document 5 could not be read: it is not there.";
    // A link of another form is no link either, not an empty one.
    QTest::newRow("a number") << ApiEnvelope::success(5)
                              << "The server's answer could not be read: its member resource is a number, not a text (5).";
}

// A link that could not be read opens nothing and says why.
void TestEquipmentDocumentMenus::failedLinkOpensNothing()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, reason);
    m_server.setDefaultReply(FakeReply::json(reply));
    ModalAnswerer answerer;
    // Two boxes are expected, one from each call below, so two answers are needed.
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok);
    QCOMPARE(TARNCommon::getDocumentSasUrl(QStringLiteral("SupplementaryDocuments"),
                                           QStringLiteral("getSupplementaryDocumentSAS"), 5),
             QString());
    TARNCommon::openSupplementaryDocument(5);
    const QString told = QStringLiteral("The document's link could not be read.\n\n") + reason;
    QCOMPARE(answerer.seenTexts(), (QStringList{told, told}));
    QVERIFY(m_opened.urls.isEmpty());
    QVERIFY(!app()->busyScreen());
}

// The lists of one menu that could not be read are told in one box that names each, and the
// menu keeps only what was read.
void TestEquipmentDocumentMenus::failuresOfOneMenuShowOneBox()
{
    // One list of the four succeeds, so the test can see that a good list is kept among failed
    // ones.
    m_server.setHandler([](const FakeRequest &request) {
        if (request.path == QLatin1String("/api/SupplementaryDocuments"))
            return FakeReply::json(ApiEnvelope::success(QJsonArray{supplementaryDocument(
                QStringLiteral("Own manual"), QJsonValue::Null, 11)}));
        return FakeReply::json(ApiEnvelope::failure(QStringLiteral("No access")));
    });
    ModalAnswerer answerer;
    // One box is expected. The second answer is there for another, which the count of titles would
    // then report.
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok);
    QMenu menu;
    {
        // While this object lives the failures are collected and not shown. The box comes when it
        // goes out of scope at the end of the block, which is why the block is needed.
        TARNCommon::ReadFailureGathering menuReading;
        TARNCommon::addAnnualInspectionsToMenu(&menu, QStringLiteral("SN1"), &m_entryParent);
        for (const MenuBuilder builder : listBuilders)
            builder(&menu, QStringLiteral("SN1"), &m_entryParent);
        // Still inside the block: three lists have failed by now, and no box may have been shown.
        QVERIFY(answerer.seenTitles().isEmpty());
    }
    // Neither the failed lists nor the annual inspections' separator leave a trace in the menu.
    QCOMPARE(entryTexts(menu), QStringList{QStringLiteral("Own manual (Manual)")});
    QCOMPARE(answerer.seenTitles().size(), 1);
    const QString text = answerer.seenTexts().first();
    // The names come in the order in which the lists were read, one to a line, with a blank line
    // before the rest. The supplementary documents were read well and are not named.
    QVERIFY2(text.startsWith(QStringLiteral("The annual inspections could not be read.\n"
                                            "The data records could not be read.\n"
                                            "The training documents could not be read.\n\n")),
             qPrintable(text));
}

// Schemes other than http and https must be refused, although the handlers registered in
// initTestCase would accept them.
void TestEquipmentDocumentMenus::onlyWebLinksAreOpened_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << QStringLiteral("https://files.example.test/a.pdf") << true;
    QTest::newRow("http") << QStringLiteral("http://files.example.test/a.pdf") << true;
    // A scheme does not depend on case, and QUrl turns it to lower case, so this link has to be
    // opened like the first.
    QTest::newRow("upper-case scheme") << QStringLiteral("HTTPS://files.example.test/a.pdf") << true;
    QTest::newRow("local file") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
    QTest::newRow("ftp") << QStringLiteral("ftp://files.example.test/a.pdf") << false;
}

// The link is tried in the two ways it can come in, as the address in a training document and as
// the reply for a supplementary document. Both must apply the same rule, so the count is 2 or 0; a
// 1 would mean that one of them lets through what the other refuses.
void TestEquipmentDocumentMenus::onlyWebLinksAreOpened()
{
    QFETCH(QString, link);
    QFETCH(bool, opened);
    // Straight from the list, and through a short-lived link.
    TARNCommon::openTrainingDocument(
        trainingDocument(QStringLiteral("Doc"), QJsonValue::Null, link, 1));
    m_server.setDefaultReply(FakeReply::json(ApiEnvelope::success(link)));
    TARNCommon::openSupplementaryDocument(9);
    QCOMPARE(m_opened.urls.size(), opened ? 2 : 0);
}

// The entries drive the program's busy screen, so the application object is the program's
// application base.
int main(int argc, char *argv[])
{
    // Comes before the application object is made, so that what it sets for the process is in
    // place when Qt starts up. prepareApplication below follows once the object exists.
    TestEnvironment::prepareProcess();
    // QCA has to be initialised before it is used, and the SecureArray in the next statement is
    // part of it. As a local declared before the application it is also destroyed after it.
    QCA::Initializer cryptoInit;
    Kalvex::QtApplication app(argc, argv, QStringLiteral("TARN Admin"),
                              QCA::SecureArray(QByteArrayLiteral("SG.test-key")),
                              QStringLiteral("TARN Admin"), QStringLiteral("system@x.test"),
                              QStringLiteral("TARN Admin System"), QStringLiteral("logs@x.test"),
                              QStringLiteral("TARN Admin Logs"), QString(), QString());
    // The busy screen and the boxes are widgets, so the tests can run only after the application
    // object exists.
    TestEnvironment::prepareApplication();
    // Declared after the application, so the test object and its widgets' owners are destroyed
    // before it.
    WidgetCheckedTest<TestEquipmentDocumentMenus> tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return TestEnvironment::finish(QTest::qExec(&tc, argc, argv));
}

#include "tst_equipmentdocumentmenus.moc"
