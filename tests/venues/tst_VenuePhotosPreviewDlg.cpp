/*
 * Runs the venue photos dialog against a fake HTTP server and checks what it requests, which rows
 * it lists and how it reports a failed read. A test sets the server's reply for the photos path,
 * builds the dialog, whose constructor already fetches today's photos, and then reads the list
 * view's model or the recorded requests. The reply must therefore be in place before the dialog is
 * constructed. The server is shared by the tests and reset before each run, while the host
 * configuration is set once at the start.
 */
#include "ApiEnvelope.h"
#include "CutOffControls.h"
#include "DeploymentConfig.h"
#include "FailedCallReplies.h"
#include "FakeHttpServer.h"
#include "ModalAnswerer.h"
#include "NotReadMarkText.h"
#include "ReadFailure.h"
#include "TestEnvironment.h"
#include "TestImages.h"
#include "VenuePhotosPreviewDlg.h"

#include <QCalendarWidget>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QtCrypto>
#include <QtTest>

namespace {

// Serves both as the route that the tests answer and as the path that requestItems expects. A
// request to another path would get the default failure reply set in init().
const QString PhotosPath = QStringLiteral("/api/StadiumEquipment/getStadiumEquipmentPhotoPreviews");

QString pngAsBase64()
{
    // The width and height differ, so the size check in rowsFollowTheReply would also notice
    // swapped dimensions.
    return QString::fromLatin1(TestImages::pngBytes(4, 3).toBase64());
}

// An undefined image leaves the key out of the object, whereas a null one, QJsonValue(), is
// written as a JSON null. Tests can thus tell a missing field from an empty one.
QJsonObject photo(const QString &serial, const QJsonValue &image,
                  const QString &when = QStringLiteral("2024-05-06T07:08:09"))
{
    QJsonObject object{{"serialNumber", serial}, {"dateTimeSystem", when}};
    if (!image.isUndefined())
        object.insert("imageAsBase64", image);
    return object;
}

// The photo list is written even when it is empty, so a venue without photos still carries an
// array.
QJsonObject venue(const QString &name, const QJsonArray &photos)
{
    return {{"stadiumName", name}, {"itemsAndPhotos", photos}};
}

// Keeps the order and the repeats of the query items, which a lookup by key would hide. Venues 12
// and 3 give "stadiumIds=12" followed by "stadiumIds=3".
QStringList queryValues(const QUrlQuery &query)
{
    QStringList items;
    for (const auto &item : query.queryItems())
        items.append(item.first + '=' + item.second);
    return items;
}

} // namespace

// Lets a FakeReply travel through a QTest data column, as failedCallLeavesTheListEmpty_data needs.
// The declaration has to stand outside the anonymous namespace and before its first use.
Q_DECLARE_METATYPE(FakeReply)

class TestVenuePhotosPreviewDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row. Renaming one without the other breaks the pair, and QFETCH then finds no data.
    void requestItems_data();
    void requestItems();
    void rowsFollowTheReply();
    void photosWithoutPictureKeepTheirCaption_data();
    void photosWithoutPictureKeepTheirCaption();
    void namesFromTheServerAreEscaped();
    void filter_data();
    void filter();
    void failedCallLeavesTheListEmpty_data();
    void failedCallLeavesTheListEmpty();
    void clickedDayReloadsAndLaterDaysCannotBeChosen();
    void readsWhole();

private:
    static QStringList shownTexts(VenuePhotosPreviewDlg &dlg);

    // Lives as long as the test object, so the address put into the configuration stays valid for
    // all the tests.
    FakeHttpServer m_server;
};

// Runs once, before the first test. The configuration is a single shared instance, so the dialogs
// pick up the fake server's address without being handed it.
void TestVenuePhotosPreviewDlg::initTestCase()
{
    DeploymentConfig &config = DeploymentConfig::instance();
    config.setValue(QStringLiteral("api/defaultHost"), m_server.hostAndPort());
    config.setValue(QStringLiteral("api/signingKey"), QStringLiteral("photos-test-key"));
}

// Runs before each test and each data row, so routes and request counts do not carry over:
// requestItems expects a count of exactly 1 in both of its rows. A request without a route is
// answered with the failure "unexpected".
void TestVenuePhotosPreviewDlg::init()
{
    m_server.reset();
    m_server.setDefaultReply(FakeReply::json(ApiEnvelope::failure("unexpected")));
}

// Reads the model attached to the view, so the result holds the rows left after filtering, in
// display order. Looking it up by object name ties the tests to the name "listViewPhotos".
QStringList TestVenuePhotosPreviewDlg::shownTexts(VenuePhotosPreviewDlg &dlg)
{
    const QAbstractItemModel *model = dlg.findChild<QListView *>("listViewPhotos")->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts.append(model->index(row, 0).data().toString());
    return texts;
}

void TestVenuePhotosPreviewDlg::requestItems_data()
{
    QTest::addColumn<QList<int>>("venueIds");
    QTest::addColumn<QStringList>("venueItems");
    QTest::newRow("no venue") << QList<int>() << QStringList();
    QTest::newRow("two venues, in list order")
        << QList<int>{12, 3} << QStringList{"stadiumIds=12", "stadiumIds=3"};
}

void TestVenuePhotosPreviewDlg::requestItems()
{
    QFETCH(QList<int>, venueIds);
    QFETCH(QStringList, venueItems);
    m_server.setRoute(PhotosPath, FakeReply::json(ApiEnvelope::success(QJsonArray())));

    VenuePhotosPreviewDlg dlg(venueIds);
    // Counted straight after construction, without running an event loop here: the constructor
    // itself must have sent the one request, even with no venues.
    QCOMPARE(m_server.requestCount(), 1);
    const FakeRequest request = m_server.lastRequest();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, PhotosPath);
    // The day is sent as midnight in twelve digits: 6 May 2024 becomes "202405060000". Both ends
    // of the range carry the same value.
    const QString today = QDate::currentDate().toString("yyyyMMdd") + "0000";
    // The comparison is strict about order: venue ids first, then the range, then the picture
    // width.
    const QStringList expected = venueItems + QStringList{"fromDateAsYYYYMMDDHHMM=" + today,
                                                          "toDateAsYYYYMMDDHHMM=" + today,
                                                          "scaleWidth=150"};
    QCOMPARE(queryValues(request.query), expected);
}

// Each venue gives a heading row followed by one row per photo. Three venues with one, no and one
// photo make five rows, and South keeps its heading though nothing follows it. The time
// 2024-05-06T07:08:09 is shown as 06/05/24 07:08, without the seconds.
void TestVenuePhotosPreviewDlg::rowsFollowTheReply()
{
    m_server.setRoute(PhotosPath,
                      FakeReply::json(ApiEnvelope::success(QJsonArray{
                          venue("North", {photo("SN-1", pngAsBase64())}),
                          venue("South", {}),
                          venue("East", {photo("SN-2", QJsonValue(), "2024-05-07T10:11:12")})})));
    VenuePhotosPreviewDlg dlg({1, 2, 3});
    QCOMPARE(shownTexts(dlg),
             (QStringList{"<h1>North</h1>",
                          "<b>Venue: </b>North<br/><b>Item: </b>SN-1<br/>"
                          "<b>Inspection Date/Time: </b>06/05/24 07:08<br/>",
                          "<h1>South</h1>", "<h1>East</h1>",
                          "<b>Venue: </b>East<br/><b>Item: </b>SN-2<br/>"
                          "<b>Inspection Date/Time: </b>07/05/24 10:11<br/>"}));
    const QAbstractItemModel *model = dlg.findChild<QListView *>("listViewPhotos")->model();
    // Row 0 is the North heading, so row 1 is its photo, the only one in the reply with an image.
    const QPixmap picture = model->index(1, 0).data(Qt::DecorationRole).value<QPixmap>();
    QCOMPARE(picture.size(), QSize(4, 3));
    QVERIFY(!model->index(0, 0).data(Qt::DecorationRole).isValid());
    QVERIFY(!(model->index(0, 0).flags() & Qt::ItemIsEditable));
}

// The rows cover a key left out by photo(), a JSON null, an empty string and data that does not
// load as a picture.
void TestVenuePhotosPreviewDlg::photosWithoutPictureKeepTheirCaption_data()
{
    QTest::addColumn<QJsonValue>("image");
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("null") << QJsonValue();
    QTest::newRow("empty") << QJsonValue(QString());
    QTest::newRow("bytes that are no image") << QJsonValue(QString("bm90IGFuIGltYWdl"));
}

void TestVenuePhotosPreviewDlg::photosWithoutPictureKeepTheirCaption()
{
    QFETCH(QJsonValue, image);
    m_server.setRoute(PhotosPath, FakeReply::json(ApiEnvelope::success(
                                      QJsonArray{venue("North", {photo("SN-9", image)})})));
    VenuePhotosPreviewDlg dlg({1});
    const QStringList texts = shownTexts(dlg);
    // One heading and one photo row: an unusable image costs the row its picture, not its place in
    // the list.
    QCOMPARE(texts.size(), 2);
    QVERIFY(texts.at(1).contains("<b>Item: </b>SN-9<br/>"));
    const QAbstractItemModel *model = dlg.findChild<QListView *>("listViewPhotos")->model();
    QVERIFY(!model->index(1, 0).data(Qt::DecorationRole).isValid());
}

// Captions are built as HTML, so text from the reply must have its special characters replaced,
// while the dialog's own h1 and b tags stay markup. The name is checked in both places it appears,
// the heading and the photo caption.
void TestVenuePhotosPreviewDlg::namesFromTheServerAreEscaped()
{
    m_server.setRoute(PhotosPath,
                      FakeReply::json(ApiEnvelope::success(QJsonArray{venue(
                          "<img src=x>&Co", {photo("<b>SN</b>", QJsonValue())})})));
    VenuePhotosPreviewDlg dlg({1});
    const QStringList texts = shownTexts(dlg);
    QCOMPARE(texts.value(0), QStringLiteral("<h1>&lt;img src=x&gt;&amp;Co</h1>"));
    QVERIFY(texts.value(1).startsWith(
        "<b>Venue: </b>&lt;img src=x&gt;&amp;Co<br/><b>Item: </b>&lt;b&gt;SN&lt;/b&gt;<br/>"));
}

// Patterns may match anywhere in a row's text. "ab-1*" finds AB-11 and AB-12 but no heading.
// "north shore" also keeps AB-12, since its caption names the venue. In "a?-2" the question mark
// takes the B, and AB-12 drops out because a 1 follows its hyphen.
void TestVenuePhotosPreviewDlg::filter_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("serial number hides the headings") << "ab-1*" << QStringList{"AB-11", "AB-12"};
    QTest::newRow("venue name keeps its heading")
        << "north shore" << QStringList{"<h1>North Shore</h1>", "AB-12"};
    QTest::newRow("case-insensitive wildcard") << "a?-2" << QStringList{"AB-2"};
    QTest::newRow("empty shows all")
        << "" << QStringList{"<h1>North</h1>", "AB-11", "AB-2", "<h1>North Shore</h1>", "AB-12"};
}

void TestVenuePhotosPreviewDlg::filter()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, kept);
    m_server.setRoute(PhotosPath, FakeReply::json(ApiEnvelope::success(QJsonArray{
                                      venue("North", {photo("AB-11", QJsonValue()),
                                                      photo("AB-2", QJsonValue())}),
                                      venue("North Shore", {photo("AB-12", QJsonValue())})})));
    VenuePhotosPreviewDlg dlg({1, 2});
    dlg.findChild<QLineEdit *>("lineEditFilter")->setText(pattern);
    const QStringList texts = shownTexts(dlg);
    // The sizes are compared first, which keeps the index in the loop below within range. Each
    // kept value is only a part of the full row text.
    QCOMPARE(texts.size(), kept.size());
    for (int row = 0; row < kept.size(); ++row)
        QVERIFY2(texts.at(row).contains(kept.at(row)), qPrintable(texts.at(row)));
}

void TestVenuePhotosPreviewDlg::failedCallLeavesTheListEmpty_data()
{
    QTest::addColumn<FakeReply>("reply");
    // Text that the warning must contain somewhere, beside its fixed opening sentence.
    QTest::addColumn<QString>("reason");
    QTest::newRow("refused") << FakeReply::json(ApiEnvelope::failure("No photos for you")) << "No photos for you";
    QTest::newRow("server error") << FakeReply::withStatus(500, "photo store down") << "photo store down";
    // An HTTP error status fails the read whatever the body says, even with photos in it.
    for (const FailedCallReply &failed : failedCallReplies(QJsonArray{venue("North", {photo("B", QJsonValue())})}))
        QTest::newRow(qPrintable(failed.tag)) << failed.reply << failed.status;
    // Photos that are no list, or not there at all, are not read, not a day without photos.
    for (const NotAListReply &notAList : notAListReplies() + listNotCarriedReplies())
        QTest::newRow(qPrintable(notAList.tag)) << notAList.reply << notAList.reason;
    // A venue's photos told as an object, or a photo's time or item of another form, are not
    // read either: never a day without photos or a photo without its time.
    QTest::newRow("a venue's photos as an object")
        << FakeReply::json(ApiEnvelope::success(QJsonArray{QJsonObject{{"stadiumName", "North"},
                                                                        {"itemsAndPhotos", photo("A", QJsonValue())}}}))
        << "resource[0].itemsAndPhotos ";
    // The expected reason gives the path to the faulty value, with positions counted from zero.
    // The closing space marks the end of the path, so a longer path would not match.
    QTest::newRow("a time in another form")
        << FakeReply::json(ApiEnvelope::success(QJsonArray{venue("North", {photo("A", QJsonValue(), "not a time")})}))
        << "resource[0].itemsAndPhotos[0].dateTimeSystem ";
    // Built by hand because photo() only takes a string as serial number. The time is valid,
    // leaving the number as the only fault.
    QTest::newRow("an item that is a number")
        << FakeReply::json(ApiEnvelope::success(QJsonArray{venue("North", {QJsonObject{{"serialNumber", 7},
                                                                                        {"dateTimeSystem", "2024-05-06T07:08:09"}}})}))
        << "resource[0].itemsAndPhotos[0].serialNumber ";
}

// A failed call is told, and the list, empty, says that the day's photos were not read: it
// does not pass for a day without photos.
void TestVenuePhotosPreviewDlg::failedCallLeavesTheListEmpty()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, reason);
    m_server.setRoute(PhotosPath, FakeReply::json(ApiEnvelope::success(
                                      QJsonArray{venue("North", {photo("A", QJsonValue())})})));
    VenuePhotosPreviewDlg dlg({1});
    // Starts from a day that was read, with a heading and a photo, so the empty list further down
    // shows that the failure removed old rows.
    QCOMPARE(shownTexts(dlg).size(), 2);
    auto *list = dlg.findChild<QListView *>("listViewPhotos");
    QVERIFY(!TARNCommon::isNotRead(list));

    m_server.setRoute(PhotosPath, reply);
    // Must be set up before updateModel(), because the warning is modal and would otherwise hold
    // the test until someone pressed OK.
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    dlg.updateModel();
    // Comparing the whole list also proves that exactly one message appeared.
    QCOMPARE(answerer.seenTitles(), QStringList{"Photos Not Read"});
    QCOMPARE(answerer.seenIcons(), QList<QMessageBox::Icon>{QMessageBox::Warning});
    const QString day = QDate::currentDate().toString("dd/MM/yyyy");
    QVERIFY2(answerer.seenTexts().value(0).startsWith("The photos of " + day + " could not be read."),
             qPrintable(answerer.seenTexts().value(0)));
    QVERIFY2(answerer.seenTexts().value(0).contains(reason), qPrintable(answerer.seenTexts().value(0)));
    QCOMPARE(shownTexts(dlg), QStringList());
    QVERIFY(TARNCommon::isNotRead(list));
    QCOMPARE(notReadMarkText(list), "The photos of " + day + " could not be read.");

    // The next day that is read drops the mark.
    m_server.setRoute(PhotosPath, FakeReply::json(ApiEnvelope::success(QJsonArray{venue("North", {})})));
    dlg.updateModel();
    // The single row is the heading of a venue without photos, which counts as a successful read.
    QCOMPARE(shownTexts(dlg).size(), 1);
    QVERIFY(!TARNCommon::isNotRead(list));
    QCOMPARE(notReadMarkText(list), QString());
}

void TestVenuePhotosPreviewDlg::clickedDayReloadsAndLaterDaysCannotBeChosen()
{
    m_server.setRoute(PhotosPath, FakeReply::json(ApiEnvelope::success(QJsonArray())));
    VenuePhotosPreviewDlg dlg({7});
    auto *calendar = dlg.findChild<QCalendarWidget *>("calendarWidgetDate");
    const QDate today = QDate::currentDate();
    QCOMPARE(calendar->maximumDate(), today);
    // Tomorrow lies beyond the maximum date, so the selection must remain on today.
    calendar->setSelectedDate(today.addDays(1));
    QCOMPARE(calendar->selectedDate(), today);

    // No month has more than 31 days, so forty days back always falls in an earlier month.
    const QDate earlier = today.addDays(-40);
    calendar->setSelectedDate(earlier);
    QCOMPARE(m_server.requestCount(), 1); // moving the selection alone does not reload
    // Setting the date from code does not emit clicked(), so the test emits it itself. The second
    // request must have been made by the time the emit returns.
    emit calendar->clicked(earlier);
    QCOMPARE(m_server.requestCount(), 2);
    const QString day = earlier.toString("yyyyMMdd") + "0000";
    QCOMPARE(m_server.lastRequest().query.queryItemValue("fromDateAsYYYYMMDDHHMM"), day);
    QCOMPARE(m_server.lastRequest().query.queryItemValue("toDateAsYYYYMMDDHHMM"), day);
}

void TestVenuePhotosPreviewDlg::readsWhole()
{
    m_server.setRoute(PhotosPath, FakeReply::json(ApiEnvelope::success(QJsonArray())));
    VenuePhotosPreviewDlg dlg({1});
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Venue Setup Photos"));
    dlg.show();
    // The reading check comes after the window is exposed, because a widget's layout is not
    // settled before it is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    TARN_VERIFY_READS_WHOLE(&dlg);
}

// The moc include after the main macro is needed because a class with Q_OBJECT is declared in a
// .cpp file.
TARN_TEST_MAIN(TestVenuePhotosPreviewDlg)
#include "tst_VenuePhotosPreviewDlg.moc"
