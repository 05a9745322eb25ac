/*
 * Checks what a Database object reads for a venue and what it reports when a read fails. The API
 * tests script the fake server's reply with answerWith, call the read, and compare the result,
 * lastError and sometimes the request sent or the log file; the database tests insert rows and
 * read them back. One Database is opened at the start and shared, so init puts the venue, error
 * text, clock offset, server, log file and tables back to a known state before each run. Tests
 * that rename a table rely on cleanup to undo it.
 */
#include "DatabaseTestFixture.h"
#include "FailureInjection.h"
#include "DeploymentConfig.h"
#include "FailedCallReplies.h"
#include "FakeHttpServer.h"
#include "TARNCommonFolders.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtCrypto>
#include <QtTest>

// The venue reads: detailed orders and the first order date from the API server (a fake
// one), and the single values read from the head-office database.
class TestDatabaseServerReads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test pairs a slot with the _data slot of the same name and runs it once for each row,
    // with init and cleanup around each of those runs.
    void detailedOrdersGrouping_data();
    void detailedOrdersGrouping();
    void detailedOrdersQueryItems_data();
    void detailedOrdersQueryItems();
    void detailedOrdersLocalTime();
    void detailedOrdersFailures_data();
    void detailedOrdersFailures();
    void detailedOrdersValuesOfAnotherForm_data();
    void detailedOrdersValuesOfAnotherForm();

    void firstOrderDate_data();
    void firstOrderDate();

    void lastInvoiceDateTime();
    void lastUpdatedDateTime();
    void complianceSubmissionDates();

private:
    // Answers every API request with body, stamped with the server's (correct) clock.
    void answerWith(const QByteArray &body, int status = 200);
    // Turns a list of orders into one text, so that a single comparison covers order, grouping and
    // figures and a mismatch prints the whole list.
    static QString describe(const QList<OrderSummary> &orders);
    // Gives an empty text when the log file does not exist, which is the usual case after init has
    // removed it, so a test can look for a line without asking first whether the file is there.
    QString logFileText() const;

    // Declared before the other fields because m_damage is built from its testDb. Fields are
    // destroyed in reverse order, so the fixture also outlives the open Database and the repair
    // object.
    DatabaseTestFixture m_fixture;
    FakeHttpServer m_api;
    // Opened once in initTestCase and kept for the whole run. Whatever a test changes on it, such
    // as venueId or lastError, is still there for the next one unless init sets it back.
    std::unique_ptr<Database> m_db;
    // Breaks the schema on purpose, by renaming a table, to make a read fail in the database
    // itself. The repair is called from cleanup.
    SchemaDamage m_damage{m_fixture.testDb};
};

namespace {
// The venue chosen before each test. The expected request paths end in this number, and the
// inserted rows use it as a literal 8, so they must change together.
const int kVenue = 8;

// Takes the digits as they stand: fromString with a format does not mark the result as UTC. The
// query tests expect the same digits back, so 23:59 is sent as 23:59:00. Text that does not fit
// the format gives an invalid date-time.
QDateTime utc(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm"));
}
} // namespace

void TestDatabaseServerReads::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_fixture.testDb);
    m_db = m_fixture.open();
    // The pointer is tested first, so a fixture that returned nothing fails here instead of being
    // dereferenced.
    QVERIFY(m_db && m_db->lastError.isEmpty());
}

// Runs before each data row as well as before each plain test, so no row sees the answer, rows or
// error text of the one before it.
void TestDatabaseServerReads::init()
{
    // Two tests move the clock ten hours ahead. With the offset at 0 again, local and UTC times
    // agree in the others.
    DatabaseTestFixture::setUtcOffsetSeconds(0);
    DeploymentConfig::instance().setValue(QStringLiteral("api/defaultHost"), m_api.hostAndPort());
    DeploymentConfig::instance().setValue(QStringLiteral("api/signingKey"),
                                          QStringLiteral("unit-test-signing-key"));
    // The reset comes before the default answer, so that answer is in place whatever the reset
    // drops. It also matters for the request count, which one test expects to be exactly 1.
    m_api.reset();
    // A successful reply with no orders serves the tests that look at the request and set no
    // answer of their own.
    answerWith(R"({"success": true, "resource": []})");
    m_db->venueId = kVenue;
    m_db->lastError.clear();
    // The log is looked up by its text, so a line left by an earlier row would make a failure that
    // should not be logged look as if it was.
    QFile::remove(TARNCommon::desktopLocation() + QStringLiteral("/logfile.txt"));
    // The tests insert venues under fixed ids such as 8 and 9; rows left from an earlier test
    // would clash with them or change the dates found.
    QVERIFY(m_fixture.testDb.truncateAll());
}

// The repair sits here and not at the end of the tests because a failed QVERIFY or QCOMPARE
// returns from the test at once, while cleanup still runs.
void TestDatabaseServerReads::cleanup()
{
    m_damage.repair();
}

void TestDatabaseServerReads::answerWith(const QByteArray &body, int status)
{
    // The handler runs later, when a request arrives, so body and status are captured by value;
    // references would point at arguments that are gone by then. The clock is read inside the
    // handler for the same reason: the stamp is the time of the reply, not of the setup.
    m_api.setHandler([body, status](const FakeRequest &) {
        FakeReply reply = FakeReply::withStatus(status, body);
        reply.withHeader("Content-Type", "application/json");
        reply.withHeader("DateTimeUTC", QByteArray::number(QDateTime::currentSecsSinceEpoch()));
        return reply;
    });
}

// Each order reads as id, time, message, then wristbands/people/total, for example "7 2024-05-04
// 03:00 Odd 5/3/14.5". An empty message leaves two blanks in a row, a finalised pre-booking adds "
// final", and an empty list gives an empty text.
QString TestDatabaseServerReads::describe(const QList<OrderSummary> &orders)
{
    QStringList described;
    for (const OrderSummary &order : orders)
        described << QStringLiteral("%1 %2 %3 %4/%5/%6%7")
                         .arg(order.orderDbId)
                         .arg(order.dateTimeUTC.toString(QStringLiteral("yyyy-MM-dd hh:mm")),
                              order.message)
                         .arg(order.numberOfWristbands)
                         .arg(order.numberOfPeople)
                         .arg(order.orderTotal)
                         .arg(order.preBookedIsFinalised ? QStringLiteral(" final") : QString());
    return described.join(QStringLiteral("; "));
}

QString TestDatabaseServerReads::logFileText() const
{
    QFile file(TARNCommon::desktopLocation() + QStringLiteral("/logfile.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void TestDatabaseServerReads::detailedOrdersGrouping_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QString>("expected");

    // The first two rows carry the same order id and figures but differ in time and message, so
    // the expected text shows which row's time and message were kept.
    const QByteArray a1 = R"({"orderDbId": 9000000001, "dateTimeUTC": "2024-05-04T01:00:00", "message": "First", "numberWristbands": 1, "numberPeople": 2, "orderTotal": 10.5})";
    const QByteArray a2 = R"({"orderDbId": 9000000001, "dateTimeUTC": "2024-05-04T01:05:00", "message": "Later row", "numberWristbands": 1, "numberPeople": 2, "orderTotal": 10.5})";
    const QByteArray b = R"({"orderDbId": 9000000002, "dateTimeUTC": "2024-05-04T02:00:00", "message": "Second", "numberWristbands": 4, "numberPeople": 4, "orderTotal": 40})";
    const QByteArray noOrder = R"({"orderDbId": -1, "dateTimeUTC": "2024-05-04T00:30:00", "message": "None", "numberWristbands": 5, "numberPeople": 5, "orderTotal": 50})";

    // The figures are added up: 1+1+1 wristbands, 2+2+2 people and 10.5 three times give 3/6/31.5.
    // Time and message stay those of the first row.
    QTest::newRow("one order over three rows")
        << "[" + a1 + "," + a2 + "," + a2 + "]"
        << QStringLiteral("9000000001 2024-05-04 01:00 First 3/6/31.5");
    // Rows are joined to an order while they follow each other. Here the second order stands
    // between, so the third row starts a new entry with its own time and message, although its id
    // was seen before.
    QTest::newRow("an order split by another")
        << "[" + a1 + "," + b + "," + a2 + "]"
        << QStringLiteral("9000000001 2024-05-04 01:00 First 1/2/10.5; "
                          "9000000002 2024-05-04 02:00 Second 4/4/40; "
                          "9000000001 2024-05-04 01:05 Later row 1/2/10.5");
    // A service that sends its numbers as texts of digits is read by those numbers.
    QTest::newRow("numbers as texts")
        << QByteArray(R"([{"orderDbId": "7", "dateTimeUTC": "2024-05-04T03:00:00", "message": "Odd", "numberWristbands": "3", "numberPeople": "1", "orderTotal": "12.25"},
                         {"orderDbId": 7, "numberWristbands": 2, "numberPeople": 2, "orderTotal": 2.25}])")
        << QStringLiteral("7 2024-05-04 03:00 Odd 5/3/14.5");
    // A refund takes wristbands and people off.
    QTest::newRow("refund")
        << QByteArray(R"([{"orderDbId": 7, "dateTimeUTC": "2024-05-04T03:00:00", "message": "Refund", "numberWristbands": -1, "numberPeople": "-2", "orderTotal": -20}])")
        << QStringLiteral("7 2024-05-04 03:00 Refund -1/-2/-20");
    // An order without a message has none.
    QTest::newRow("no message")
        << QByteArray(R"([{"orderDbId": 7, "dateTimeUTC": "2024-05-04T03:00:00", "message": null, "numberWristbands": 1, "numberPeople": 1, "orderTotal": 1}])")
        << QStringLiteral("7 2024-05-04 03:00  1/1/1");
    // Sums run in 64 bits; a count beyond an int is read as sent.
    QTest::newRow("largest counts summed without overflow")
        << QByteArray(R"([{"orderDbId": 8, "dateTimeUTC": "2024-05-04T03:00:00", "message": "Big", "numberWristbands": 2147483647, "numberPeople": 2147483647, "orderTotal": 1},
                         {"orderDbId": 8, "numberWristbands": 2147483647, "numberPeople": 2147483647, "orderTotal": 1}])")
        << QStringLiteral("8 2024-05-04 03:00 Big 4294967294/4294967294/2");
    // 2147483648 is one more than a 32-bit int holds. It comes in a single row, so this checks the
    // reading of the count, apart from the summing tested above.
    QTest::newRow("counts beyond an int")
        << QByteArray(R"([{"orderDbId": 8, "dateTimeUTC": "2024-05-04T03:00:00", "message": "Huge", "numberWristbands": 2147483648, "numberPeople": 3000000000, "orderTotal": 1}])")
        << QStringLiteral("8 2024-05-04 03:00 Huge 2147483648/3000000000/1");
    // An empty list is a successful read with no orders, unlike the replies in
    // detailedOrdersFailures, where the list is missing or null.
    QTest::newRow("empty array") << QByteArray("[]") << QString();
}

void TestDatabaseServerReads::detailedOrdersGrouping()
{
    QFETCH(QByteArray, rows);
    QFETCH(QString, expected);
    // The rows column holds just the array; the envelope that marks the reply as successful is put
    // round it here.
    answerWith(R"({"success": true, "resource": )" + rows + "}");

    QList<OrderSummary> orders;
    QVERIFY2(m_db->getDetailedOrders(utc(QStringLiteral("2024-05-04 00:00")),
                                     utc(QStringLiteral("2024-05-05 00:00")), orders),
             qPrintable(m_db->lastError));
    QCOMPARE(describe(orders), expected);
    // init cleared the error text, so this shows that a successful read adds nothing to it.
    QCOMPARE(m_db->lastError, QString());
}

void TestDatabaseServerReads::detailedOrdersQueryItems_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("expectedQuery");

    // The times have no seconds, yet the query must carry them: 23:59 becomes 23:59:00.
    QTest::newRow("both ends") << utc(QStringLiteral("2024-05-04 00:00")) << utc(QStringLiteral("2024-05-04 23:59"))
                               << QStringLiteral("fromDateTimeUtc=2024-05-04 00:00:00&toDateTimeUtc=2024-05-04 23:59:00");
    // A null start drops its parameter altogether; it is not sent empty. With both ends null, as
    // in the next row, the query is empty.
    QTest::newRow("only the end") << QDateTime() << utc(QStringLiteral("2024-05-04 23:59"))
                                  << QStringLiteral("toDateTimeUtc=2024-05-04 23:59:00");
    QTest::newRow("open") << QDateTime() << QDateTime() << QString();
}

void TestDatabaseServerReads::detailedOrdersQueryItems()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QString, expectedQuery);

    QList<OrderSummary> orders;
    QVERIFY(m_db->getDetailedOrders(start, end, orders));
    // One read must make exactly one request. It also means that the request examined below is the
    // one this call made.
    QCOMPARE(m_api.requestCount(), 1);
    const FakeRequest request = m_api.lastRequest();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, QStringLiteral("/api/Sales/detailedOrders/8"));
    // The query is compared fully decoded, so the expected text can hold plain blanks and colons
    // however they were encoded for sending.
    QCOMPARE(request.query.toString(QUrl::FullyDecoded), expectedQuery);
    // Just the scheme in front is compared; the rest of the header is left open.
    QVERIFY(request.header("Authorization").startsWith("ta "));
}

// The offset is given with the opposite sign of the time zone: 10 * 3600 = 36000 seconds ahead is
// passed as -36000. init sets it back to 0 before the next test.
void TestDatabaseServerReads::detailedOrdersLocalTime()
{
    // A computer ten hours ahead of UTC: 02:00 UTC is 12:00 here.
    DatabaseTestFixture::setUtcOffsetSeconds(-36000);
    answerWith(R"({"success": true, "resource": [{"orderDbId": 3, "dateTimeUTC": "2024-05-04T02:00:00", "message": "m", "numberWristbands": 1, "numberPeople": 1, "orderTotal": 1}]})");
    QList<OrderSummary> orders;
    QVERIFY(m_db->getDetailedOrders(QDateTime(), QDateTime(), orders));
    // Stops the test on an empty list, where first() below would not be allowed.
    QCOMPARE(orders.size(), 1);
    QCOMPARE(orders.first().dateTimeLocal.toString(QStringLiteral("yyyy-MM-dd hh:mm")),
             QStringLiteral("2024-05-04 12:00"));
    // The reply does not mention pre-booking, and the flag must then read false.
    QVERIFY(!orders.first().preBookedIsFinalised);
}

// The logged column separates two kinds of failure. Where the call itself failed, the log file
// gets a line; where a reply with status 200 refuses or cannot be read, the reason is found in
// lastError alone.
void TestDatabaseServerReads::detailedOrdersFailures_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<bool>("logged");

    // The refusal counts even though the reply also carries a list under resource: the server's
    // message becomes the reason.
    QTest::newRow("server says no")
        << QByteArray(R"({"success": false, "message": "Unknown stadium", "resource": [{"orderDbId": 1}]})")
        << 200 << QStringLiteral("\nError getting DetailedOrders.\nError is Unknown stadium.") << false;
    // A transport failure leaves no usable reply: its call error is what the text gives, and
    // it goes to the log file too.
    QTest::newRow("server error without a body")
        << QByteArray() << 500
        << QStringLiteral("\nError getting DetailedOrders.\nError is No reply came from the server:\n"
                          "error code: ")
        << true;
    // An HTTP error status fails the read whatever the body says, even with orders in it.
    const QJsonArray rows{QJsonObject{{"orderDbId", 1}, {"orderTotal", 10}}};
    // Each shared reply carries the well-formed order above and brings the status text expected in
    // the error. newRow copies its tag, so the temporary behind qPrintable need not outlive the
    // call.
    for (const FailedCallReply &failed : failedCallReplies(rows))
        QTest::newRow(qPrintable(failed.tag)) << failed.reply.body << failed.reply.status << failed.status << true;
    // Orders that are no list are not read, not a venue without orders.
    for (const NotAListReply &notAList : notAListReplies())
        QTest::newRow(qPrintable(notAList.tag)) << notAList.reply.body << notAList.reply.status
                                                << "\nError getting DetailedOrders.\nError is " + notAList.reason << false;
    // Nor are orders left out of the reply, or told as null.
    const QString unread = QStringLiteral("\nError getting DetailedOrders.\nError is The server's answer could not be "
                                          "read: its member resource is ");
    // The two rows differ in the last word of the reason, so a member sent as null is told apart
    // from one that was not sent.
    QTest::newRow("orders null") << QByteArray(R"({"success": true, "resource": null})") << 200 << unread + "null"
                                 << false;
    QTest::newRow("orders left out") << QByteArray(R"({"success": true})") << 200 << unread + "missing" << false;
}

// A value of another form fails the read, naming it: no order is plotted as $0.00, left out,
// or summed as order 0.
void TestDatabaseServerReads::detailedOrdersValuesOfAnotherForm_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QString>("member");
    // Starts from a record that would be read without error and spoils one member, so a failure
    // can come from that member alone. The value is raw JSON: "-1" is a number and "\"seven\"" a
    // text. An empty value removes the member. Otherwise it is wrapped in an array for parsing,
    // since a JSON document here is an array or an object, and taken out again.
    const auto row = [](const QByteArray &member, const QByteArray &value) {
        QJsonObject object{{"orderDbId", 7}, {"dateTimeUTC", "2024-05-04T03:00:00"}, {"message", "M"},
                           {"numberWristbands", 1}, {"numberPeople", 1}, {"orderTotal", 10}};
        if (value.isEmpty())
            object.remove(QString::fromLatin1(member));
        else
            object.insert(QString::fromLatin1(member), QJsonDocument::fromJson("[" + value + "]").array().first());
        return "[" + QJsonDocument(object).toJson(QJsonDocument::Compact) + "]";
    };
    QTest::newRow("order without an id") << row("orderDbId", "") << "resource[0].orderDbId";
    // A whole number alone is not enough for an order id: -1 is refused, although the same value
    // is accepted as a wristband count in a refund.
    QTest::newRow("order id -1") << row("orderDbId", "-1") << "resource[0].orderDbId";
    QTest::newRow("order id as words") << row("orderDbId", R"("seven")") << "resource[0].orderDbId";
    // The text is a real date and time, but not in the form used by the other rows, so the read
    // must refuse it instead of guessing day and month.
    QTest::newRow("time in another form") << row("dateTimeUTC", R"("04/05/2024 03:00")") << "resource[0].dateTimeUTC";
    QTest::newRow("time missing") << row("dateTimeUTC", "") << "resource[0].dateTimeUTC";
    QTest::newRow("wristbands a fraction") << row("numberWristbands", "1.5") << "resource[0].numberWristbands";
    // 1e300 has no fraction but lies far beyond the range in which a double holds each whole
    // number exactly.
    QTest::newRow("people beyond exact numbers") << row("numberPeople", "1e300") << "resource[0].numberPeople";
    // Digits in a text are accepted elsewhere, as in "numbers as texts"; an empty text has none
    // and must not count as 0.
    QTest::newRow("people as an empty text") << row("numberPeople", R"("")") << "resource[0].numberPeople";
    QTest::newRow("total as words") << row("orderTotal", R"("12 dollars")") << "resource[0].orderTotal";
    QTest::newRow("total null") << row("orderTotal", "null") << "resource[0].orderTotal";
    QTest::newRow("total missing") << row("orderTotal", "") << "resource[0].orderTotal";
    QTest::newRow("message a number") << row("message", "5") << "resource[0].message";
    // The index in the error is that of the second row. Later rows of an order may leave out time
    // and message, as the grouping rows do, but not the figures, and the wristbands are the first
    // figure reported.
    QTest::newRow("a later row without figures")
        << QByteArray(R"([{"orderDbId": 7, "dateTimeUTC": "2024-05-04T03:00:00", "message": "M", "numberWristbands": 1, "numberPeople": 1, "orderTotal": 1},
                         {"orderDbId": 7}])")
        << "resource[1].numberWristbands";
    // The element is a bare number with no members to name, so the error gives its position alone.
    QTest::newRow("a row that is no record") << QByteArray(R"([7])") << "resource[0]";
    // An order's sums are exact or not made: never wrapped round to the other sign.
    const auto order = [](const QByteArray &wristbands, const QByteArray &people) {
        // The record is put together as text so that the digits reach the reply exactly as
        // written, up to the limits of 64 bits.
        return R"({"orderDbId": 7, "dateTimeUTC": "2024-05-04T03:00:00", "message": "M", "orderTotal": 1, "numberWristbands": )"
               + wristbands + R"(, "numberPeople": )" + people + "}";
    };
    // Each row is valid by itself: 9223372036854775807 is the largest signed 64-bit number, and
    // adding 1 would wrap to -9223372036854775808. The error therefore names the sum of the order
    // and not a member of a row.
    QTest::newRow("wristbands past what 64 bits hold")
        << "[" + order("9223372036854775807", "1") + ", " + order("1", "1") + "]" << "The wristbands of order 7";
    // The same at the lower end: -9223372036854775808 is the smallest value, and taking off one
    // more person would wrap to a large positive count.
    QTest::newRow("people refunded past what 64 bits hold")
        << "[" + order("1", "-9223372036854775808") + ", " + order("1", "-1") + "]" << "The people of order 7";
}

void TestDatabaseServerReads::detailedOrdersValuesOfAnotherForm()
{
    QFETCH(QByteArray, rows);
    QFETCH(QString, member);
    answerWith(R"({"success": true, "resource": )" + rows + "}");
    // The list starts with one blank entry. It must still have one entry after the failure, which
    // shows that the read neither emptied the list nor added rows read before the bad one.
    QList<OrderSummary> orders{OrderSummary()};
    QVERIFY(!m_db->getDetailedOrders(QDateTime(), QDateTime(), orders));
    QCOMPARE(orders.size(), 1);
    QVERIFY2(m_db->lastError.startsWith(QStringLiteral("Database::getDetailedOrders->")), qPrintable(m_db->lastError));
    QVERIFY2(m_db->lastError.contains(QStringLiteral("\nError getting DetailedOrders.\nError is ")),
             qPrintable(m_db->lastError));
    // The blank after the member matters: without it, "resource[0]" would also match an error
    // about "resource[0].orderDbId".
    QVERIFY2(m_db->lastError.contains(member + QLatin1Char(' ')), qPrintable(m_db->lastError));
}

void TestDatabaseServerReads::detailedOrdersFailures()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, expectedText);
    QFETCH(bool, logged);
    answerWith(body, status);

    // One entry is put in beforehand, so that a list cleared or extended by a failed read shows in
    // the size check.
    QList<OrderSummary> orders{OrderSummary()};
    QVERIFY(!m_db->getDetailedOrders(QDateTime(), QDateTime(), orders));
    QCOMPARE(orders.size(), 1);
    QVERIFY2(m_db->lastError.startsWith(QStringLiteral("Database::getDetailedOrders->")),
             qPrintable(m_db->lastError));
    // Besides giving the expected reason, the error must not blame the form of the JSON, not even
    // for the reply with an empty body.
    QVERIFY2(m_db->lastError.contains(expectedText)
                 && !m_db->lastError.contains(QStringLiteral("Invalid Json")),
             qPrintable(m_db->lastError));
    // Compares with the flag in both directions: a logged failure must leave its line, and the
    // others must not.
    QCOMPARE(logFileText().contains(QStringLiteral(" - Database::getDetailedOrders - ")), logged);
}

// In the last column, "left over" stands for success: the test puts that text into lastError
// first, and a read that worked must not touch it. Other texts are the expected end of the error.
void TestDatabaseServerReads::firstOrderDate_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<QString>("expectedError");

    QTest::newRow("date of the first order")
        << QByteArray(R"({"success": true, "resource": "2016-05-14T09:30:00"})") << QDate(2016, 5, 14)
        << QStringLiteral("left over");
    // A venue without orders has no first one.
    QTest::newRow("no orders") << QByteArray(R"({"success": true, "resource": null})") << QDate()
                               << QStringLiteral("left over");
    // A date in another form is not read, never a venue without orders.
    QTest::newRow("another format") << QByteArray(R"({"success": true, "resource": "14/05/2016"})") << QDate()
                                    << QStringLiteral("\nError getting First Order Data.\nError is The server's answer "
                                                      "could not be read: its member resource is no time of the form "
                                                      "yyyy-MM-ddThh:mm:ss (\"14/05/2016\").");
    // A reply that does not carry the date says nothing of the orders.
    QTest::newRow("no date carried") << QByteArray(R"({"success": true})") << QDate()
                                     << QStringLiteral("\nError getting First Order Data.\nError is The server's answer "
                                                       "could not be read: its member resource is missing.");
    // The number 2016 could pass for a year, but the read takes a time in text form and must
    // report the type it found.
    QTest::newRow("a number") << QByteArray(R"({"success": true, "resource": 2016})") << QDate()
                              << QStringLiteral("\nError getting First Order Data.\nError is The server's answer "
                                                "could not be read: its member resource is a number, not a time (2016).");
    QTest::newRow("server says no") << QByteArray(R"({"success": false, "message": "No orders"})")
                                    << QDate() << QStringLiteral("\nError getting First Order Data.\nError is No orders.");
}

void TestDatabaseServerReads::firstOrderDate()
{
    QFETCH(QByteArray, body);
    QFETCH(QDate, expected);
    QFETCH(QString, expectedError);
    answerWith(body);
    m_db->lastError = QStringLiteral("left over");

    // A null date comes back both for a venue without orders and for a failed read, so the checks
    // on lastError below are what tells the two apart.
    QCOMPARE(m_db->getFirstOrderDate(), expected);
    QCOMPARE(m_api.lastRequest().path, QStringLiteral("/api/Sales/firstOrderDateUtc/8"));
    if (expectedError == QLatin1String("left over")) {
        QCOMPARE(m_db->lastError, expectedError);
    } else {
        // The error must begin with the method's name, so the "left over" text was replaced.
        // getLastUpdatedFromVenueDateTime, tested below, appends instead.
        QVERIFY2(m_db->lastError.startsWith(QStringLiteral("Database::getFirstOrderDate->")),
                 qPrintable(m_db->lastError));
        QVERIFY2(m_db->lastError.endsWith(expectedError), qPrintable(m_db->lastError));
    }
}

void TestDatabaseServerReads::lastInvoiceDateTime()
{
    QVERIFY(m_fixture.testDb.execute(QStringLiteral(
        "INSERT INTO Venue (venueDbId, name, invoiceLastGeneratedDateTimeUTC) VALUES "
        "(8, 'Kew', '2024-04-30 23:15:00'), (11, 'Never invoiced', NULL)")));
    // Any venue, not just the current one; the stored UTC value as it stands.
    m_db->venueId = 11;
    QDateTime read;
    QVERIFY(m_db->getLastInvoiceDateTimeFromServer(8, &read));
    QCOMPARE(read.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), QStringLiteral("2024-04-30 23:15:00"));
    // Never invoiced is a read that worked: a null date-time.
    QVERIFY(m_db->getLastInvoiceDateTimeFromServer(11, &read));
    QVERIFY(read.isNull());
    QCOMPARE(m_db->lastError, QString());

    // A date that was not read is told apart from one never set, and leaves the value alone.
    const QDateTime untouched(QDate(2001, 2, 3), QTime(4, 5, 6));
    // The read before left a null value. A known date goes in now, so that any write by the
    // failing reads below would show.
    read = untouched;
    // No venue 77 was inserted. The call returns false, unlike venue 11, whose row exists with an
    // empty date.
    QVERIFY(!m_db->getLastInvoiceDateTimeFromServer(77, &read));
    QCOMPARE(read, untouched);
    QVERIFY2(m_db->lastError.startsWith(QStringLiteral("Database::getLastInvoiceDateTimeFromServer->")),
             qPrintable(m_db->lastError));
    QVERIFY(m_db->lastError.endsWith(QStringLiteral("\nThe venue 77 could not be read: it is not there.")));

    // From here the query itself fails, as the table is gone under its name until cleanup puts it
    // back. The error must then give the database's reason and not claim that there are no venues.
    m_damage.renameTable(QStringLiteral("Venue"));
    QVERIFY(!m_db->getLastInvoiceDateTimeFromServer(8, &read));
    QCOMPARE(read, untouched);
    QVERIFY(m_db->lastError.contains(QStringLiteral("\nError getting Venue last invoice date time.\nError is ")));
    QVERIFY(!m_db->lastError.contains(QStringLiteral("No Venues")));
}

// This read returns just the date-time, which is null when the venue was never synchronised, when
// it is not there and when the query fails. lastError is the only sign of which it was, so each
// case sets it beforehand and checks it afterwards.
void TestDatabaseServerReads::lastUpdatedDateTime()
{
    QVERIFY(m_fixture.testDb.execute(QStringLiteral(
        "INSERT INTO Venue (venueDbId, name, venueLastSuccessfulSynchronisedDateTimeUTC) VALUES "
        "(8, 'Kew', '2024-05-04 07:45:10')")));
    // Reads the current venue, which init set to 8.
    QCOMPARE(m_db->getLastUpdatedFromVenueDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
             QStringLiteral("2024-05-04 07:45:10"));

    // Never synchronised: nothing, and no error.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral("INSERT INTO Venue (venueDbId, name) VALUES (9, 'New')")));
    m_db->venueId = 9;
    m_db->lastError.clear();
    QVERIFY(m_db->getLastUpdatedFromVenueDateTime().isNull());
    QCOMPARE(m_db->lastError, QString());

    // No such venue (deleted since it was chosen): not read, rather than never synchronised.
    m_db->venueId = 12;
    m_db->lastError = QStringLiteral("left over");
    QVERIFY(m_db->getLastUpdatedFromVenueDateTime().isNull());
    // The new error follows the old text directly, with no separator, hence "left overDatabase::".
    QVERIFY2(m_db->lastError.startsWith(QStringLiteral("left overDatabase::getLastUpdatedFromVenueDateTime->")),
             qPrintable(m_db->lastError));
    QVERIFY2(m_db->lastError.endsWith(QStringLiteral("\nThe venue 12 could not be read: it is not there.")),
             qPrintable(m_db->lastError));
    // Set afresh so that the checks below see the error of the next read and not the one just
    // made.
    m_db->lastError = QStringLiteral("left over");

    // A failure is added to what the error text held.
    m_damage.renameTable(QStringLiteral("Venue"));
    QVERIFY(m_db->getLastUpdatedFromVenueDateTime().isNull());
    QVERIFY2(m_db->lastError.startsWith(QStringLiteral("left over")), qPrintable(m_db->lastError));
    QVERIFY(m_db->lastError.contains(QStringLiteral("Database::getLastUpdatedFromVenueDateTime->")));
    QVERIFY(m_db->lastError.contains(QStringLiteral("\nError getting last updated date time.\nError is ")));
}

void TestDatabaseServerReads::complianceSubmissionDates()
{
    // Ten hours ahead of UTC: 22:00 UTC is the next morning here.
    DatabaseTestFixture::setUtcOffsetSeconds(-36000);
    // The rows are out of date order, so taking the first and last row would give wrong ends. The
    // row of venue 9 is earlier than the rest and would become the earliest date if the read did
    // not keep to its own venue.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral(
        "INSERT INTO ComplianceSubmission (venueDbId, submittedDateTimeUTC) VALUES "
        "(8, '2024-03-01 22:00:00'), (8, '2024-02-10 05:00:00'), (8, '2024-04-20 01:00:00'), "
        "(9, '2020-01-01 00:00:00')")));
    QDate earliest;
    QDate latest;
    QVERIFY(m_db->getMinMaxComplianceSubmissionDates(earliest, latest));
    // 05:00 and 01:00 UTC are 15:00 and 11:00 local, still the same days, so these two checks do
    // not depend on the shift; the single row further down does.
    QCOMPARE(earliest, QDate(2024, 2, 10));
    QCOMPARE(latest, QDate(2024, 4, 20));

    // Without submissions both dates are null, and that is a successful read.
    m_db->venueId = 10;
    QVERIFY(m_db->getMinMaxComplianceSubmissionDates(earliest, latest));
    // Both variables held dates from the read before, so a successful read without rows must write
    // nulls over them.
    QVERIFY(earliest.isNull());
    QVERIFY(latest.isNull());

    m_db->venueId = kVenue;
    // Leaves one row, which is then both the earliest and the latest. 2024-03-01 22:00 UTC plus
    // ten hours is 2024-03-02 08:00, so the local date is a day later than the stored one.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral("DELETE FROM ComplianceSubmission WHERE venueDbId=8; "
                                                    "INSERT INTO ComplianceSubmission (venueDbId, submittedDateTimeUTC) "
                                                    "VALUES (8, '2024-03-01 22:00:00')")));
    QVERIFY(m_db->getMinMaxComplianceSubmissionDates(earliest, latest));
    QCOMPARE(earliest, QDate(2024, 3, 2));

    // A failed read leaves the dates alone and says why.
    m_damage.renameTable(QStringLiteral("ComplianceSubmission"));
    // Cleared so that the startsWith check below cannot be upset by text from before this call.
    m_db->lastError.clear();
    QVERIFY(!m_db->getMinMaxComplianceSubmissionDates(earliest, latest));
    // Still the date of the read before the table was renamed.
    QCOMPARE(earliest, QDate(2024, 3, 2));
    QVERIFY2(m_db->lastError.startsWith(QStringLiteral("Database::getMinMaxComplianceSubmissionDates->")),
             qPrintable(m_db->lastError));
    // Matches the end of the server's own message for an unknown table, so the name of the test
    // schema in front of the table does not matter.
    QVERIFY2(m_db->lastError.contains(QStringLiteral("ComplianceSubmission' doesn't exist")),
             qPrintable(m_db->lastError));
}

TARN_TEST_MAIN(TestDatabaseServerReads)
#include "tst_DatabaseServerReads.moc"
