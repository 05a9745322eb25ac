/*
 * Loads InventoryDataModel from a fake HTTP server and reads back what a view would ask it for:
 * display text, foreground colours and tooltips, by column number. A test routes the inventory
 * call to a JSON envelope of items, loads the model and compares its cells. One server and one
 * model serve the whole class: init() resets the server before a run, but the model keeps its rows
 * until it is cleared or loaded again. Operating hours are remembered longer still, for the whole
 * program, so tests that ask for them use serial numbers of their own.
 */
#include "BusyScreen.h"
#include "DeploymentConfig.h"
#include "FailedCallReplies.h"
#include "FakeHttpServer.h"
#include "InventoryDataModel.h"
#include "ModalAnswerer.h"
#include "QtAppTestMain.h"
#include "TestBudgets.h"
#include "TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressDialog>
#include <QtCrypto>
#include <QtTest>

// Lets a FakeReply travel in a QVariant, which the data table's FakeReply column and its QFETCH
// need in order to compile.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// Test dates are counted back from the current day because the model colours items by age, so a
// fixed date would change colour as time passes. On 2024-03-31, daysAgo(28) gives "2024-03-03".
QString daysAgo(int days)
{
    return QDate::currentDate().addDays(-days).toString(Qt::ISODate);
}

// One inventory item; an empty date is left out of the object, as the server does for nulls.
QJsonObject item(const QString &serial, const QString &deployed, const QString &inspected,
                 const QString &annual, const QString &type = QStringLiteral("Castle"))
{
    QJsonObject object{{"equipmentCode", "CASTLE-A"},   {"equipmentName", "Big Castle"},
                       {"serialNumber", serial},       {"stadiumName", "Tarn North"},
                       {"numSuppDocs", "1(2)"},        {"equipmentType", type},
                       {"numTrainingDocs", 3}};
    // The test is for a null string, not an empty one: QString() leaves the member out, while ""
    // would be sent as an empty text.
    if (!deployed.isNull())
        object.insert("dateDeployedToStadium", deployed);
    if (!inspected.isNull())
        object.insert("lastInspectionDateTime", inspected);
    if (!annual.isNull())
        object.insert("lastAnnualInspectionDateTime", annual);
    return object;
}

// Builds a successful reply. An empty list gives "resource": [], an inventory with no items, and
// the message member is there when a text was given, so a plain reply raises no warning.
QByteArray envelope(const QJsonArray &items, const QString &message = QString())
{
    QJsonObject reply{{"success", true}, {"resource", items}};
    if (!message.isEmpty())
        reply.insert("message", message);
    return QJsonDocument(reply).toJson();
}

} // namespace

// QTest runs a slot once for each row that its _data partner fills in, with init() before each
// run, so rows of one table share the model as separate tests do.
class TestInventoryDataModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void zeroDatesShowEmpty_data();
    void zeroDatesShowEmpty();
    void datesAreFormattedPerColumn();
    void valuesOfNoDateShowAsSent_data();
    void valuesOfNoDateShowAsSent();
    void inspectionColours_data();
    void inspectionColours();
    void operatingHoursAskedOncePerSerialNumber();
    void operatingHoursOfAnotherForm_data();
    void operatingHoursOfAnotherForm();
    void failedOperatingHoursCachedEmpty();
    void queryItemsFollowVenueAndCountry();
    void failedLoadLeavesModelAndShowsBox_data();
    void failedLoadLeavesModelAndShowsBox();
    void messageOnSuccessWarnsAndLoads();

private:
    int rowOf(const QString &serial) const;
    bool load();

    // Destroyed after m_model, since members go in reverse order, so the model does not outlive
    // the server it was loaded from.
    FakeHttpServer m_server;
    InventoryDataModel m_model;
};

void TestInventoryDataModel::initTestCase()
{
    // Points the program's API calls at the fake server before the first test makes one. Setting
    // this once is enough, as no test here changes these two values.
    DeploymentConfig &config = DeploymentConfig::instance();
    config.setValue(QStringLiteral("api/defaultHost"), m_server.hostAndPort());
    config.setValue(QStringLiteral("api/signingKey"), QStringLiteral("inventory-test-key"));
}

void TestInventoryDataModel::init()
{
    m_server.reset();
    // Set after the reset, so that a request to a path the test did not route is refused with
    // "unexpected" and cannot pass for a good answer.
    m_server.setDefaultReply(FakeReply::json(R"({"success": false, "message": "unexpected"})"));
}

// Looks for the text shown in the serial number column and gives the first row that has it, or -1
// when no row does. The comparison is case-sensitive.
int TestInventoryDataModel::rowOf(const QString &serial) const
{
    for (int row = 0; row < m_model.rowCount(); ++row) {
        if (m_model.index(row, InventoryDataModel::SerialNumberColumn).data().toString() == serial)
            return row;
    }
    return -1;
}

bool TestInventoryDataModel::load()
{
    // The shared model may still hold rows of an earlier test, so it is emptied first. The load
    // then asks without a busy dialog, with -1 for no venue and an empty country, a combination
    // that sends no query items at all.
    m_model.clear();
    return m_model.populateData(nullptr, -1, QString());
}

void TestInventoryDataModel::zeroDatesShowEmpty_data()
{
    QTest::addColumn<QString>("zeroDate");
    // The first day of year 1 is sent where there is no date, with or without a time part, and
    // both forms have to come out as an empty cell.
    QTest::newRow("date only") << "0001-01-01";
    QTest::newRow("with a time") << "0001-01-01T00:00:00";
}

void TestInventoryDataModel::zeroDatesShowEmpty()
{
    QFETCH(QString, zeroDate);
    m_server.setRoute("/api/Inventory/getStadiumInventoryAndInspectionInfo",
                      FakeReply::json(envelope({item("Z1", zeroDate, zeroDate, zeroDate)})));
    QVERIFY(load());
    QCOMPARE(m_model.rowCount(), 1);
    // Columns 4, 5 and 6 hold the deployment, the last inspection and the last annual inspection,
    // in the order of the three arguments of item().
    for (int column : {4, 5, 6})
        QCOMPARE(m_model.index(0, column).data().toString(), QString());
    // Never inspected and never deployed: nothing is overdue.
    QCOMPARE(m_model.index(0, 0).data(Qt::ForegroundRole), QVariant());
}

void TestInventoryDataModel::datesAreFormattedPerColumn()
{
    m_server.setRoute("/api/Inventory/getStadiumInventoryAndInspectionInfo",
                      FakeReply::json(envelope({item("D1", "2024-03-04T10:11:12", "2024-03-05",
                                                     "2023-12-31T23:00:00")})));
    QVERIFY(load());
    // The deployment column shows the weekday and month by name, here Monday 4 March. The expected
    // text is built by QDate itself, so it uses the same day and month names as Qt does on the
    // machine running the test.
    QCOMPARE(m_model.index(0, 4).data().toString(), QDate(2024, 3, 4).toString("ddd MMM d yyyy"));
    QCOMPARE(m_model.index(0, 5).data().toString(), QStringLiteral("2024-03-05"));
    // The time is cut off without a shift between time zones: 23:00 on 31 December stays on that
    // day and does not become 1 January.
    QCOMPARE(m_model.index(0, 6).data().toString(), QStringLiteral("2023-12-31"));
    QCOMPARE(m_model.index(0, 9).data().toString(), QStringLiteral("3"));
    QCOMPARE(m_model.headerData(7, Qt::Horizontal).toString(),
             QStringLiteral("Num Supp Docs -specific(general)"));
}

void TestInventoryDataModel::valuesOfNoDateShowAsSent_data()
{
    QTest::addColumn<QString>("sent");
    QTest::newRow("a date with a character put in") << "2026-?08-05";
    // The literal is split after \x88 because a hexadecimal escape takes in every hex digit that
    // follows it: written in one piece, the 08 of the month would be read as part of the escape.
    QTest::newRow("a date with a four-byte character") << QString::fromUtf8("2026-\xF0\x9F\x8E\x88" "08-05");
    QTest::newRow("a step up") << "..";
    QTest::newRow("words") << "not yet";
}

// A value that is no date shows as the server sent it, never as a blank that passes for an
// item never inspected or deployed.
void TestInventoryDataModel::valuesOfNoDateShowAsSent()
{
    QFETCH(QString, sent);
    m_server.setRoute("/api/Inventory/getStadiumInventoryAndInspectionInfo",
                      FakeReply::json(envelope({item("N1", sent, sent, sent)})));
    QVERIFY(load());
    QCOMPARE(m_model.rowCount(), 1);
    for (int column : {4, 5, 6})
        QCOMPARE(m_model.index(0, column).data().toString(), sent);
}

void TestInventoryDataModel::inspectionColours_data()
{
    QTest::addColumn<QString>("deployed");
    QTest::addColumn<QString>("inspected");
    QTest::addColumn<QString>("annual");
    QTest::addColumn<QVariant>("rowColour");
    QTest::addColumn<QVariant>("annualColour");

    // An invalid QVariant is what the model gives for a cell without a colour, so "none" can be
    // compared like the colours.
    const QVariant none;
    const QVariant red = QColor(Qt::red);
    const QVariant magenta = QColor(Qt::magenta);
    // Ten days lies well within both limits, so a row of the table differs from a plain item just
    // in the date it is about.
    const QString recent = daysAgo(10);
    // These two rows hold the limit from both sides: an inspection 28 days old leaves the row
    // uncoloured, and one day more turns it red.
    QTest::newRow("inspected 28 days ago") << recent << daysAgo(28) << recent << none << none;
    QTest::newRow("inspected 29 days ago") << recent << daysAgo(29) << recent << red << none;
    QTest::newRow("deployed, never inspected") << recent << QString() << recent << red << none;
    // An item that was not deployed needs no inspection, so a missing inspection date gives red in
    // the row above but no colour here.
    QTest::newRow("neither date") << QString() << QString() << recent << none << none;
    // The annual inspection has its own limit, between 308 and 309 days, and its own colour. A
    // missing annual date counts as overdue, whatever the deployment.
    QTest::newRow("annual 308 days ago") << recent << recent << daysAgo(308) << none << none;
    QTest::newRow("annual 309 days ago") << recent << recent << daysAgo(309) << none << magenta;
    QTest::newRow("no annual date") << recent << recent << QString() << none << magenta;
}

void TestInventoryDataModel::inspectionColours()
{
    QFETCH(QString, deployed);
    QFETCH(QString, inspected);
    QFETCH(QString, annual);
    QFETCH(QVariant, rowColour);
    QFETCH(QVariant, annualColour);
    m_server.setRoute("/api/Inventory/getStadiumInventoryAndInspectionInfo",
                      FakeReply::json(envelope({item("C1", deployed, inspected, annual)})));
    QVERIFY(load());
    // Columns 6 and 8 are left out because they do not follow the row's colour: column 6 has the
    // annual colour, checked next, and column 8 has none.
    for (int column : {0, 1, 2, 3, 4, 5, 7, 9})
        QCOMPARE(m_model.index(0, column).data(Qt::ForegroundRole), rowColour);
    QCOMPARE(m_model.index(0, 6).data(Qt::ForegroundRole), annualColour);
    // The type column keeps no formatter at all.
    QCOMPARE(m_model.index(0, 8).data(Qt::ForegroundRole), QVariant());
}

void TestInventoryDataModel::operatingHoursAskedOncePerSerialNumber()
{
    // The serial number holds HTML tags, a slash and a question mark, so one value checks both the
    // escaping in the tooltip and the encoding in the request path.
    const QString serial = QStringLiteral("<b>OH/1?x");
    m_server.setRoute("/api/Inventory/getStadiumInventoryAndInspectionInfo",
                      FakeReply::json(envelope({item(serial, daysAgo(1), daysAgo(1), daysAgo(1))})));
    m_server.setRoute("/api/Equipment/operatingHours/" + serial,
                      FakeReply::json(R"({"success": true, "resource": {"totalOperatingTimeHours": 1234.56789012345,
                                          "totalNumberOfOperatingDays": 7}})"));
    QVERIFY(load());
    // Takes the load's own request out of the count, so that the 1 expected below is the operating
    // hours call alone. The route goes with the reset and is set again.
    m_server.reset();
    m_server.setRoute("/api/Equipment/operatingHours/" + serial,
                      FakeReply::json(R"({"success": true, "resource": {"totalOperatingTimeHours": 1234.56789012345,
                                          "totalNumberOfOperatingDays": 7}})"));

    // The hours as the server sent them, every digit (twelve significant ones showed
    // 1234.56789012).
    const QString expected = QStringLiteral(
        "Total operating time for <b>&lt;b&gt;OH/1?x</b><br/><em>1234.56789012345 hours</em><br/>7 sessions");
    QCOMPARE(m_model.index(0, 3).data(Qt::ToolTipRole).toString(), expected);
    // The second column asks for the same serial number and gets the remembered answer, which is
    // why the server still counts one request.
    QCOMPARE(m_model.index(0, 8).data(Qt::ToolTipRole).toString(), expected);
    QCOMPARE(m_server.requestCount(), 1);
    // The serial number stays one path segment; it never adds a query.
    QCOMPARE(m_server.lastRequest().path, "/api/Equipment/operatingHours/" + serial);
    QVERIFY(m_server.lastRequest().query.isEmpty());
}

// Totals that are not there, or of another form, are told as not read in the tip, never as
// "0 hours / 0 sessions".
void TestInventoryDataModel::operatingHoursOfAnotherForm_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("member");
    QTest::newRow("no resource") << QByteArray(R"({"success": true})") << "resource ";
    QTest::newRow("resource null") << QByteArray(R"({"success": true, "resource": null})") << "resource ";
    QTest::newRow("resource empty") << QByteArray(R"({"success": true, "resource": {}})")
                                    << "resource.totalOperatingTimeHours is missing";
    QTest::newRow("hours as words")
        << QByteArray(R"({"success": true, "resource": {"totalOperatingTimeHours": "many", "totalNumberOfOperatingDays": 7}})")
        << "resource.totalOperatingTimeHours ";
    QTest::newRow("sessions negative")
        << QByteArray(R"({"success": true, "resource": {"totalOperatingTimeHours": 3, "totalNumberOfOperatingDays": -7}})")
        << "resource.totalNumberOfOperatingDays ";
}

void TestInventoryDataModel::operatingHoursOfAnotherForm()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, member);
    // Makes a serial number from the row's name, such as "ODD-hours-as-words". Hours are
    // remembered per serial number for the whole program, so one shared number could show a row
    // the tip of the row before it.
    const QString serial = QStringLiteral("ODD-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    m_server.setRoute("/api/Inventory/getStadiumInventoryAndInspectionInfo",
                      FakeReply::json(envelope({item(serial, daysAgo(1), daysAgo(1), daysAgo(1))})));
    QVERIFY(load());
    m_server.setRoute("/api/Equipment/operatingHours/" + serial, FakeReply::json(reply));
    const QString tip = m_model.index(0, 3).data(Qt::ToolTipRole).toString();
    QVERIFY2(tip.startsWith(QStringLiteral("The operating time of <b>%1</b> could not be read.").arg(serial)), qPrintable(tip));
    QVERIFY2(tip.contains(member), qPrintable(tip));
    QVERIFY2(!tip.contains(QStringLiteral("0 hours")), qPrintable(tip));
}

void TestInventoryDataModel::failedOperatingHoursCachedEmpty()
{
    m_server.setRoute("/api/Inventory/getStadiumInventoryAndInspectionInfo",
                      FakeReply::json(envelope({item("FAIL-1", daysAgo(1), daysAgo(1), daysAgo(1))})));
    QVERIFY(load());
    m_server.reset();
    m_server.setDefaultReply(FakeReply::json(R"({"success": false, "message": "no such item"})"));
    QCOMPARE(m_model.index(0, 0).data(Qt::ToolTipRole).toString(), QString());
    QCOMPARE(m_model.index(0, 1).data(Qt::ToolTipRole).toString(), QString());
    // Two tooltips, one request: a refusal is remembered as an empty tip, so moving the mouse over
    // a failing item does not ask the server again and again.
    QCOMPARE(m_server.requestCount(), 1);
    // Reloading the model keeps the program-wide memory.
    m_server.setRoute("/api/Inventory/getStadiumInventoryAndInspectionInfo",
                      FakeReply::json(envelope({item("FAIL-1", daysAgo(1), daysAgo(1), daysAgo(1))})));
    QVERIFY(load());
    QCOMPARE(m_model.index(0, 0).data(Qt::ToolTipRole).toString(), QString());
    // The count was 1 before the reload, and the reload itself makes it 2. A second call for the
    // hours of FAIL-1 would make it 3.
    QCOMPARE(m_server.requestCount(), 2);
}

void TestInventoryDataModel::queryItemsFollowVenueAndCountry()
{
    // Set as the default reply and not as a route, since this test looks at the query and not at
    // the path.
    m_server.setDefaultReply(FakeReply::json(envelope({})));
    QVERIFY(m_model.populateData(nullptr, -1, QString()));
    QVERIFY(m_server.lastRequest().query.isEmpty());
    QVERIFY(m_model.populateData(nullptr, 12, QStringLiteral("New Zealand")));
    const QUrlQuery query = m_server.lastRequest().query;
    QCOMPARE(query.queryItemValue("stadiumId"), QStringLiteral("12"));
    // Compared in decoded form, because the space in the country's name may be sent
    // percent-encoded.
    QCOMPARE(query.queryItemValue("country", QUrl::FullyDecoded), QStringLiteral("New Zealand"));
}

void TestInventoryDataModel::failedLoadLeavesModelAndShowsBox_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("told"); // a pattern the box's text holds after its fixed part
    QTest::newRow("refused") << FakeReply::json(R"({"success": false, "message": "database down"})")
                             << "^database down$";
    // An HTTP error status fails the load whatever the body says, even with items in it.
    for (const FailedCallReply &failed : failedCallReplies(QJsonArray{item("NEW-1", daysAgo(1), daysAgo(1), daysAgo(1))}))
        QTest::newRow(qPrintable(failed.tag)) << failed.reply << failed.told;
    // The server's words of another form are not read as no words, and the items beside them
    // are not loaded as if all were well.
    QJsonObject numberMessage = QJsonDocument::fromJson(envelope({item("NEW-1", daysAgo(1), daysAgo(1), daysAgo(1))})).object();
    numberMessage.insert("message", 42);
    QTest::newRow("a message that is a number")
        << FakeReply::json(QJsonDocument(numberMessage).toJson())
        << "^" + QRegularExpression::escape(QStringLiteral("The server's answer could not be read: its member message is a number, "
                                                          "not a text (42).")) + "$";
    // Items that are no list are not read, not an empty inventory.
    for (const NotAListReply &notAList : notAListReplies())
        QTest::newRow(qPrintable(notAList.tag)) << notAList.reply << "^" + QRegularExpression::escape(notAList.reason) + "$";
}

void TestInventoryDataModel::failedLoadLeavesModelAndShowsBox()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, told);
    m_server.setRoute("/api/Inventory/getStadiumInventoryAndInspectionInfo",
                      FakeReply::json(envelope({item("KEEP-1", daysAgo(1), daysAgo(1), daysAgo(1))})));
    // A good load first, so there is a row, KEEP-1, that the failing load could wrongly clear or
    // replace. The route is then changed to the failing reply.
    QVERIFY(load());
    m_server.setRoute("/api/Inventory/getStadiumInventoryAndInspectionInfo", reply);
    // The program's busy screen, as the console management shows it while it loads.
    TARNCommon::showBusyScreenText(true, QStringLiteral("Populating Inventory"));
    QProgressDialog *busy = TARNCommon::busyDialog();
    QVERIFY(busy && busy->isVisible());
    ModalAnswerer answerer;
    bool busyHiddenDuringBox = false;
    // Runs while the message box is open. It notes whether the busy screen has been put out of the
    // box's way, then clicks OK, without which populateData() would not return.
    answerer.handle([&](QWidget *widget) {
        busyHiddenDuringBox = !busy->isVisible();
        qobject_cast<QMessageBox *>(widget)->button(QMessageBox::Ok)->click();
    });
    QVERIFY(!m_model.populateData(busy, -1, QString()));
    QCOMPARE(answerer.seenTitles(), QStringList{"Error Getting Information"});
    const QString lead = QStringLiteral("The inventory could not be read.\n\nSorry - I couldn't access the inventory "
                                        "information.  Please try again.\n\n");
    const QString text = answerer.seenTexts().value(0);
    QVERIFY2(text.startsWith(lead), qPrintable(text));
    // Matches against the text after the fixed lead, so the ^ in a row's pattern stands for the
    // first character of the server's part.
    QVERIFY2(QRegularExpression(told).match(text.mid(lead.size())).hasMatch(), qPrintable(text));
    QCOMPARE(answerer.seenIcons(), QList<QMessageBox::Icon>{QMessageBox::Warning});
    QVERIFY(busyHiddenDuringBox);
    // The busy screen may come back a little after populateData() returns, so its return is waited
    // for and not checked at once.
    QTRY_VERIFY_WITH_TIMEOUT(busy->isVisible(), TestBudgets::ComingMs);
    // Takes the program-wide busy screen down again, so the next row of the table starts without
    // it.
    TARNCommon::showBusyScreenText(false);
    QCOMPARE(m_model.rowCount(), 1);
    QCOMPARE(m_model.index(0, 2).data().toString(), QStringLiteral("KEEP-1"));
}

void TestInventoryDataModel::messageOnSuccessWarnsAndLoads()
{
    m_server.setRoute("/api/Inventory/getStadiumInventoryAndInspectionInfo",
                      FakeReply::json(envelope({item("M1", daysAgo(1), daysAgo(1), daysAgo(1)),
                                                item("M2", daysAgo(1), daysAgo(1), daysAgo(1))},
                                               "two venues missing")));
    QProgressDialog busy;
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    m_model.clear();
    QVERIFY(m_model.populateData(&busy, -1, QString()));
    QCOMPARE(answerer.seenTitles(), QStringList{"Warning"});
    QVERIFY(answerer.seenTexts().value(0).endsWith("The message was:\n\ntwo venues missing"));
    QCOMPARE(m_model.rowCount(), 2);
    QCOMPARE(rowOf("M2"), 1);
    // The caller's busy dialog is left at the label of the step after the download, which shows
    // that the warning did not stop the load.
    QCOMPARE(busy.labelText(), QStringLiteral("Rendering Data"));
}

// The .moc file included below holds the meta-object code of a class declared in a .cpp file.
// Without it the test would not link, as Q_OBJECT declares functions that are defined there.
TARN_QTAPP_TEST_MAIN(TestInventoryDataModel)
#include "tst_InventoryDataModel.moc"
