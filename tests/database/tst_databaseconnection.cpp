/*
 * Drives a Database object against a real MySQL server while a fake HTTP server stands in for the
 * web host, so that direct connects, failed opens and the fall-back can be told apart by their
 * results and by the requests recorded. Building the object already runs the open check, so a test
 * writes its deployment values, settings and routes before it calls makeDatabase() or
 * fromDeployment(). init() restores the settings and the fake server between tests. Table rows
 * aren't cleared there, so a test that inserts rows ends with truncateAll().
 */
#include "BackgroundSend.h"
#include "Database.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "SendgridInterface.h"
#include "TestBudgets.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSqlError>
#include <QTcpServer>
#include <QtConcurrent>
#include <QtCrypto>
#include <QtTest>

// The database object's connection: naming, admin mode, the open check with its fall-back
// to the host that the server lookup names, and the shared query and clock helpers.
namespace {
// Has no route by default: a test that expects a lookup sets the answer itself.
const char *const LookupPath = "/scripts/getTARNMySQLServer.php";
const char *const GatewayPath = "/Gateway_Utils/sendgrid/email_send_support.php";
} // namespace

// Qt Test runs the private slots in the order of their declaration, with init() before each test
// and again before each row of a data-driven one. A slot ending in _data only supplies the rows
// for its namesake.
class TestDatabaseConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void connectsAndEntersAdminModeOnPrimaryHost();
    void staysOutOfAdminModeOnAnotherHost();
    void connectionNamesAreUnique();
    void portThatIsNotANumberBecomesZero();
    void fromDeploymentNamesMissingKey();
    void failedConstructionKeepsConnectionValuesOutOfTheText();
    void liveConnectionLeavesLastErrorAlone();
    void builtOnWorkerThreadServesGuiThread();

    void fallsBackToLookedUpHost();
    void rejectsUnusableLookupAnswers_data();
    void rejectsUnusableLookupAnswers();
    void noLookupForAnUnrelatedHost();
    void fallsBackFromServerToUseHost();

    void prepareSelectQueryBuildsGroupedSelect();
    void localToUtcAddsStoredOffset_data();
    void localToUtcAddsStoredOffset();

private:
    static QCA::SecureArray secure(const QString &text) { return QCA::SecureArray(text.toUtf8()); }
    // An empty name selects the test database's own. The caller owns the result, and a mailer
    // passed in should be declared before it, so that it is destroyed after it.
    std::unique_ptr<Database> makeDatabase(const QString &host, int port,
                                           const QString &name = QString(),
                                           Kalvex::SendgridInterface *mailer = nullptr);
    QList<FakeRequest> sentEmails() const;
    static int deadPort();

    // Both live as long as the test object, so whatever a test leaves in them is seen by the next
    // unless init() or the test itself undoes it.
    TestDatabase m_db;
    FakeHttpServer m_web;
};

void TestDatabaseConnection::initTestCase()
{
    // Runs once before the first test. A skip or failure in this slot keeps Qt Test from running
    // the others.
    TARN_REQUIRE_DATABASE(m_db);
}

void TestDatabaseConnection::init()
{
    // Tests store VenueID, ServerToUse and the clock offset, and a leftover of these would change
    // how the next Database behaves.
    TestEnvironment::clearSettings();
    m_db.configureDeployment();
    // Lookup and mail gateway both point to the same fake server, so one request count covers all
    // web traffic, and tests tell the two apart by path. These lines follow configureDeployment()
    // so that it can't overwrite them.
    DeploymentConfig::instance().setValue(QStringLiteral("hosts/franchiseWebsite"),
                                          m_web.hostAndPort());
    DeploymentConfig::instance().setValue(QStringLiteral("sendgrid/gatewayHost"),
                                          m_web.hostAndPort());
    // Tests compare absolute request counts, which must start from zero. The route is set after
    // the reset so that the reset can't undo it.
    m_web.reset();
    m_web.setRoute(QLatin1String(GatewayPath), FakeReply::json(R"({"response": {}})"));
}

std::unique_ptr<Database> TestDatabaseConnection::makeDatabase(const QString &host, int port,
                                                               const QString &name,
                                                               Kalvex::SendgridInterface *mailer)
{
    // The port travels as decimal text like the other values, which is why the test of a malformed
    // port calls the constructor directly.
    return std::make_unique<Database>(secure(m_db.user()), secure(m_db.password()), secure(host),
                                      secure(QString::number(port)),
                                      secure(name.isEmpty() ? m_db.databaseName() : name),
                                      mailer);
}

QList<FakeRequest> TestDatabaseConnection::sentEmails() const
{
    // Notices go in the background: those sent so far are let finish first.
    if (!Kalvex::BackgroundSend::finishPending(TestBudgets::AnsweredCallMs))
        qWarning("A notice was still on its way");
    QList<FakeRequest> found;
    // Lookups reach the same server, so only requests to the gateway path count as notices.
    for (const FakeRequest &request : m_web.requests())
        if (request.path == QLatin1String(GatewayPath))
            found.append(request);
    return found;
}

int TestDatabaseConnection::deadPort()
{
    // listen() without a port lets the system choose a free one. Once the probe is closed nothing
    // listens there, so a connect to it on this machine is refused quickly instead of timing out.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // Read before close(), because a server that isn't listening reports port 0.
    const int port = probe.serverPort();
    probe.close();
    return port;
}

void TestDatabaseConnection::connectsAndEntersAdminModeOnPrimaryHost()
{
    QString error;
    // Host and port come from the deployment values, so the host in use and the primary host are
    // the same text, which is what admin mode depends on.
    std::unique_ptr<Database> db = Database::fromDeployment(nullptr, &error);
    QVERIFY2(db, qPrintable(error));
    QCOMPARE(db->lastError, QString());
    QVERIFY(db->adminMode);
    // Compared with its surrounding blanks, as the text is meant to be placed inside a longer SQL
    // condition.
    QCOMPARE(db->orderCondition, QStringLiteral(" disregardOrderProductFromInvoice=false "));
    // init() cleared the settings, so this is the value for a computer with no VenueID stored.
    QCOMPARE(db->venueId, -1000);
    QVERIFY(db->database.isOpen());
    // A direct connection that succeeds asks for no lookup and sends no notice.
    QCOMPARE(m_web.requestCount(), 0);
}

void TestDatabaseConnection::staysOutOfAdminModeOnAnotherHost()
{
    // The primary host is named differently ("localhost" is not "127.0.0.1" byte for byte).
    DeploymentConfig::instance().setValue(QStringLiteral("database/host"),
                                          QStringLiteral("primary.example.invalid"));
    // Stored before the object is built, because the venue is already expected in it right after
    // construction.
    QSettings(QStringLiteral("Vornholm"), QStringLiteral("TARN"))
        .setValue(QStringLiteral("VenueID"), 42);
    // The connection still goes to the working test host; only the configured primary name
    // differs. The open therefore succeeds, and the missing admin mode is due to the name alone.
    std::unique_ptr<Database> db = makeDatabase(m_db.host(), m_db.port());
    QCOMPARE(db->lastError, QString());
    QVERIFY(!db->adminMode);
    // Outside admin mode the condition is neutral: joined with AND it filters nothing out.
    QCOMPARE(db->orderCondition, QStringLiteral("true"));
    QCOMPARE(db->venueId, 42);
}

// Qt keeps connections in a registry by name, and adding one under a name in use removes the older
// one. For a database called x, three live objects must therefore get x, x0 and x1.
void TestDatabaseConnection::connectionNamesAreUnique()
{
    const QString name = m_db.databaseName();
    std::unique_ptr<Database> first = makeDatabase(m_db.host(), m_db.port());
    std::unique_ptr<Database> second = makeDatabase(m_db.host(), m_db.port());
    std::unique_ptr<Database> third = makeDatabase(m_db.host(), m_db.port());
    QCOMPARE(first->database.connectionName(), name);
    QCOMPARE(second->database.connectionName(), name + QStringLiteral("0"));
    QCOMPARE(third->database.connectionName(), name + QStringLiteral("1"));
    // Checked once all three exist, which shows that a later object didn't take the connection
    // from an earlier one.
    QVERIFY(first->ensureDbOpen() && second->ensureDbOpen() && third->ensureDbOpen());

    // A name freed by a deleted object is taken again.
    second.reset();
    // With the plain name and suffix 1 still in use, suffix 0 is the lowest gap. This also shows
    // that deleting an object removes its connection from the registry.
    std::unique_ptr<Database> fourth = makeDatabase(m_db.host(), m_db.port());
    QCOMPARE(fourth->database.connectionName(), name + QStringLiteral("0"));
}

void TestDatabaseConnection::portThatIsNotANumberBecomesZero()
{
    // The host in use is no longer the primary one, so a failed open can't start a lookup whose
    // answer would replace the port under test.
    DeploymentConfig::instance().setValue(QStringLiteral("database/host"),
                                          QStringLiteral("primary.example.invalid"));
    // The third character is the letter o, so the text as a whole isn't a number. The result is 0,
    // not the leading 33.
    Database db(secure(m_db.user()), secure(m_db.password()), secure(m_db.host()),
                secure(QStringLiteral("33o6")), secure(m_db.databaseName()), nullptr);
    QCOMPARE(db.database.port(), 0);
}

void TestDatabaseConnection::fromDeploymentNamesMissingKey()
{
    // An empty value counts as missing. The result is then a null pointer, and the error text
    // names the key to fill in.
    DeploymentConfig::instance().setValue(QStringLiteral("database/name"), QString());
    QString error;
    QVERIFY(!Database::fromDeployment(nullptr, &error));
    QVERIFY2(error.contains(QStringLiteral("database/name")), qPrintable(error));
}

void TestDatabaseConnection::failedConstructionKeepsConnectionValuesOutOfTheText()
{
    // Neither the primary host nor ServerToUse: no lookup, and the texts of the open check
    // and of the construction follow one another.
    DeploymentConfig::instance().setValue(QStringLiteral("database/host"),
                                          QStringLiteral("primary.example.invalid"));
    // A distinctive name, so that finding it in the error text can only mean that the schema name
    // leaked.
    const QString name = QStringLiteral("secret_schema_name");
    std::unique_ptr<Database> db = makeDatabase(QStringLiteral("127.0.0.1"), deadPort(), name);

    // The open check runs inside the constructor, so its text comes first and the constructor
    // appends its own after a single line break. The checks below pin down that order as well as
    // the wording.
    QVERIFY(db->lastError.startsWith(QStringLiteral("Database::ensureDbOpen->")));
    QVERIFY(db->lastError.contains(QStringLiteral("\nCan't open database.\n\nError is ")));
    QVERIFY(db->lastError.contains(QStringLiteral("\nHostname is (hidden)")));
    QVERIFY(db->lastError.contains(QStringLiteral("Hostname is (hidden)\nDatabase::Database->")));
    QVERIFY(db->lastError.contains(QStringLiteral("\nCan't connect to database\n  (hidden).\n")));
    QVERIFY(db->lastError.endsWith(QStringLiteral("Are you connected to the Internet?")));
    QVERIFY(!db->lastError.contains(name));
    QVERIFY(!db->lastError.contains(QStringLiteral("127.0.0.1")));
    // The user name is looked for with a closing quote, the way MySQL writes it in its messages,
    // so that the same letters within an ordinary word don't count.
    QVERIFY(!db->lastError.contains(m_db.user() + QLatin1Char('\'')));
    // A failed construction still leaves a usable object with defined members: no admin mode and
    // the neutral order condition.
    QVERIFY(!db->adminMode);
    QCOMPARE(db->orderCondition, QStringLiteral("true"));
    QCOMPARE(m_web.requestCount(), 0);
}

void TestDatabaseConnection::liveConnectionLeavesLastErrorAlone()
{
    std::unique_ptr<Database> db = makeDatabase(m_db.host(), m_db.port());
    // A successful check doesn't clear an older error, so callers must go by the return value and
    // not by whether lastError is empty.
    db->lastError = QStringLiteral("earlier failure");
    QVERIFY(db->ensureDbOpen());
    QCOMPARE(db->lastError, QStringLiteral("earlier failure"));
}

void TestDatabaseConnection::builtOnWorkerThreadServesGuiThread()
{
    // The main window builds the object on a worker thread and uses it afterwards.
    QVERIFY(m_db.execute(QStringLiteral("INSERT INTO Venue (venueDbId, name, country) VALUES (5, 'W', 'Australia')")));
    // The worker gives up ownership with release(), since the future hands out its result by copy
    // and a unique_ptr can't be copied. The raw pointer is owned again as soon as the GUI thread
    // wraps it below.
    QFuture<Database *> building = QtConcurrent::run([] {
        QString error;
        return Database::fromDeployment(nullptr, &error).release();
    });
    building.waitForFinished();
    std::unique_ptr<Database> db(building.result());
    QVERIFY(db);
    QCOMPARE(db->lastError, QString());
    // Qt ties a database connection to the thread that opened it, so a real read from this thread
    // is the proof, not just a non-null pointer. The map is keyed by venueDbId, hence the single
    // key 5.
    QMap<int, VenueRecord> venues;
    QVERIFY2(db->getVenues(venues), qPrintable(db->lastError));
    QCOMPARE(venues.keys(), QList<int>{5});
    QVERIFY(m_db.truncateAll());
}

void TestDatabaseConnection::fallsBackToLookedUpHost()
{
    // The primary host's server is down; the lookup names the live server, whose database
    // was set up before the table of write attempts.
    QVERIFY(m_db.execute(QStringLiteral("INSERT INTO Venue (venueDbId, name) VALUES (7, 'Kew & Co')")));
    QVERIFY(m_db.execute(QStringLiteral("DROP TABLE WriteAttempt")));
    // Selects the venue inserted above, whose name must then appear in the subject of the notice.
    QSettings(QStringLiteral("Vornholm"), QStringLiteral("TARN"))
        .setValue(QStringLiteral("VenueID"), 7);
    const int dead = deadPort();
    // The host in use equals the primary host, which is what permits the lookup; only the port is
    // dead.
    DeploymentConfig::instance().setValue(QStringLiteral("database/host"), m_db.host());
    // The answer has the form host:port and ends in a line break, which must not spoil the port
    // number.
    m_web.setRoute(QLatin1String(LookupPath),
                   FakeReply::ok(QStringLiteral("%1:%2\n").arg(m_db.host()).arg(m_db.port()).toUtf8()));
    // Declared before the Database that is handed its address, so it is destroyed after it.
    Kalvex::SendgridInterface mailer(QCA::SecureArray("key"), QStringLiteral("TARN Admin"),
                                     QStringLiteral("system@x.test"), QStringLiteral("System"),
                                     QStringLiteral("logs@x.test"), QStringLiteral("Logs"),
                                     QString(), QString());

    std::unique_ptr<Database> db = makeDatabase(m_db.host(), dead, QString(), &mailer);
    QCOMPARE(db->lastError, QString());
    QVERIFY(db->adminMode);
    // The connection took over the port from the answer; the dead one it was built with is gone.
    QCOMPARE(db->database.port(), m_db.port());
    QVERIFY(Database::isDbAlive(db->database));
    // The connection to the server fallen back to made the missing table.
    QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                        "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'WriteAttempt'"))
                 .toInt(),
             1);

    QList<FakeRequest> lookups;
    for (const FakeRequest &request : m_web.requests())
        if (request.path == QLatin1String(LookupPath))
            lookups.append(request);
    // One failed open leads to one lookup, a POST that carries no data.
    QCOMPARE(lookups.size(), 1);
    QCOMPARE(lookups.first().method, QByteArray("POST"));
    QVERIFY(lookups.first().body.isEmpty());

    // Exactly one notice, naming the venue; the configured host stays hidden.
    const QList<FakeRequest> emails = sentEmails();
    QCOMPARE(emails.size(), 1);
    // The mail travels as JSON inside the form field named data. The ampersand in the venue name
    // checks the escaping: sent bare, it would end the field early and the JSON would not parse.
    const QJsonObject document = QJsonDocument::fromJson(
        emails.first().form().queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded).toUtf8())
        .object();
    QVERIFY2(document.value(QStringLiteral("subject")).toString()
                 .startsWith(QStringLiteral("Error connecting to MySQL for Kew & Co")),
             qPrintable(document.value(QStringLiteral("subject")).toString()));
    // The mail text is the value of the first entry in the content array.
    const QString body = document.value(QStringLiteral("content")).toArray().first().toObject()
                             .value(QStringLiteral("value")).toString();
    QVERIFY2(body.startsWith(QStringLiteral("Error connecting to MySQL Database in Database::ensureDbOpen->")),
             qPrintable(body));
    QVERIFY(body.contains(QStringLiteral("TARNCommon::SERVER_DB_PRIMARYSERVERNAME is (hidden)<BR/>")));
    QVERIFY(body.contains(QStringLiteral("We tried connecting through (hidden)<BR/>")));
    // Both the host tried and the one looked up have this text, so neither may show in the mail.
    QVERIFY(!body.contains(m_db.host()));
    QVERIFY(!body.contains(m_db.databaseName()));

    // The reopened connection stays usable without another lookup or notice.
    const int requestsSoFar = m_web.requestCount();
    // A second lookup here would mean that the object had forgotten the port it fell back to.
    QVERIFY(db->ensureDbOpen());
    QCOMPARE(m_web.requestCount(), requestsSoFar);
    // Clears the venue row, which init() would leave for the following tests.
    QVERIFY(m_db.truncateAll());
}

void TestDatabaseConnection::rejectsUnusableLookupAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // When set, the connection is cut without a reply, and status and body of the row go unused.
    QTest::addColumn<bool>("drop");

    // A plausible body with an error status is an error page, not an answer.
    QTest::newRow("server error with host body") << 500 << QByteArray("127.0.0.1") << false;
    // From here on the status is 200, so the body alone has to give the answer away as unusable.
    QTest::newRow("html page") << 200 << QByteArray("<html><body>Not here</body></html>") << false;
    // Starts with a valid host, so a check of the beginning alone would accept it; the whole body
    // has to fit.
    QTest::newRow("sql in body") << 200 << QByteArray("127.0.0.1; DROP TABLE Venue") << false;
    QTest::newRow("empty body") << 200 << QByteArray() << false;
    // Ports end at 65535, so 99999 must be refused and not cut down to 16 bits.
    QTest::newRow("port out of range") << 200 << QByteArray("127.0.0.1:99999") << false;
    QTest::newRow("dropped connection") << 200 << QByteArray() << true;
}

void TestDatabaseConnection::rejectsUnusableLookupAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, drop);

    const int dead = deadPort();
    // Makes the host eligible for a lookup, so that each row fails because of its answer and not
    // because nobody asked.
    DeploymentConfig::instance().setValue(QStringLiteral("database/host"), m_db.host());
    FakeReply reply = drop ? FakeReply::drop() : FakeReply::withStatus(status, body);
    if (!drop && status == 200)
        reply = FakeReply::ok(body);
    m_web.setRoute(QLatin1String(LookupPath), reply);

    std::unique_ptr<Database> db = makeDatabase(m_db.host(), dead);
    // The network layer may resend a request whose connection was dropped.
    QVERIFY(m_web.requestCount() >= 1);
    // Both the text of the open check and that of the constructor are there: a refused answer ends
    // like an ordinary failed open.
    QVERIFY(db->lastError.contains(QStringLiteral("Can't open database.")));
    QVERIFY(db->lastError.contains(QStringLiteral("Can't connect to database")));
    QVERIFY(!db->adminMode);
    // The connection keeps the host and port it tried, ready for the next attempt.
    QCOMPARE(db->database.hostName(), m_db.host());
    QCOMPARE(db->database.port(), dead);
}

void TestDatabaseConnection::noLookupForAnUnrelatedHost()
{
    DeploymentConfig::instance().setValue(QStringLiteral("database/host"),
                                          QStringLiteral("primary.example.invalid"));
    // Neither the primary host nor ServerToUse, which init() cleared, matches the host in use. The
    // failed open is therefore final and no request goes out.
    std::unique_ptr<Database> db = makeDatabase(m_db.host(), deadPort());
    QVERIFY(!db->lastError.isEmpty());
    QCOMPARE(m_web.requestCount(), 0);
}

void TestDatabaseConnection::fallsBackFromServerToUseHost()
{
    // The host this computer prefers may fall back as well.
    DeploymentConfig::instance().setValue(QStringLiteral("database/host"),
                                          QStringLiteral("primary.example.invalid"));
    // Makes the host in use the preferred one, the second way to qualify for a lookup besides
    // being the primary host.
    QSettings(QStringLiteral("Vornholm"), QStringLiteral("TARN"))
        .setValue(QStringLiteral("ServerToUse"), m_db.host());
    // No line break at the end this time, so the answer is accepted with and without one.
    m_web.setRoute(QLatin1String(LookupPath),
                   FakeReply::ok(QStringLiteral("%1:%2").arg(m_db.host()).arg(m_db.port()).toUtf8()));

    std::unique_ptr<Database> db = makeDatabase(m_db.host(), deadPort());
    QCOMPARE(db->lastError, QString());
    // No mailer was passed, so the one request is the lookup itself.
    QCOMPARE(m_web.requestCount(), 1);
    // Falling back doesn't grant admin mode: the primary host still has another name.
    QVERIFY(!db->adminMode);
}

void TestDatabaseConnection::prepareSelectQueryBuildsGroupedSelect()
{
    QVERIFY(m_db.execute(QStringLiteral(
        "INSERT INTO Venue (name, country) VALUES ('A', 'Australia'), ('B', 'Australia'), "
        "('C', 'New Zealand')")));
    std::unique_ptr<Database> db = makeDatabase(m_db.host(), m_db.port());
    // The lists are, in order, columns, tables, conditions, grouping and sorting. Together they
    // ask for country and COUNT(*) from Venue where name <> ?, grouped by country, in descending
    // order.
    QSqlQuery query = Database::prepareSelectQuery(
        db->database, {QStringLiteral("country"), QStringLiteral("COUNT(*)")},
        {QStringLiteral("Venue")}, {QStringLiteral("name <> ?")}, {QStringLiteral("country")},
        {QStringLiteral("country DESC")});
    // Fills the placeholder by position, so values must be bound in the order of the conditions
    // and before exec().
    query.addBindValue(QStringLiteral("B"));
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    QVERIFY(query.next());
    // Leaving out B keeps A in Australia and C in New Zealand. Each country counts 1, where
    // Australia would show 2 if the condition were lost, and the descending sort puts New Zealand
    // first.
    QCOMPARE(query.value(0).toString(), QStringLiteral("New Zealand"));
    QCOMPARE(query.value(1).toInt(), 1);
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("Australia"));
    QCOMPARE(query.value(1).toInt(), 1);
    QVERIFY(!query.next());
    QVERIFY(m_db.truncateAll());
}

void TestDatabaseConnection::localToUtcAddsStoredOffset_data()
{
    // A QVariant, because an invalid one can stand for a setting that was never stored, which
    // differs from a stored 0.
    QTest::addColumn<QVariant>("storedOffset");
    QTest::addColumn<QDateTime>("local");
    QTest::addColumn<QDateTime>("expected");

    const QDateTime local(QDate(2024, 3, 1), QTime(9, 30));
    QTest::newRow("no setting") << QVariant() << local << local;
    // The offset is added: 09:30 plus 36000 seconds gives 19:30 on the same day.
    QTest::newRow("ten hours") << QVariant(36000) << local << local.addSecs(36000);
    // 45600 seconds are 12 hours 40 minutes, so the result crosses midnight back to 20:50 on 29
    // February.
    QTest::newRow("negative") << QVariant(-45600) << local << local.addSecs(-45600);
    QTest::newRow("invalid stays invalid") << QVariant(600) << QDateTime() << QDateTime();
}

void TestDatabaseConnection::localToUtcAddsStoredOffset()
{
    QFETCH(QVariant, storedOffset);
    QFETCH(QDateTime, local);
    QFETCH(QDateTime, expected);
    // The row without a setting writes nothing and relies on init() having cleared the settings.
    if (storedOffset.isValid())
        QSettings(QStringLiteral("Vornholm"), QStringLiteral("TARN"))
            .setValue(QStringLiteral("TimeDiff_Sec_From_UTC"), storedOffset);
    const QDateTime converted = Database::localToUtc(local);
    // Checked first so that a wrongly valid or invalid result is reported as such and not as a
    // difference between two times.
    QCOMPARE(converted.isValid(), expected.isValid());
    QCOMPARE(converted, expected);
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included at the
// end, after the declaration it refers to.
TARN_TEST_MAIN(TestDatabaseConnection)
#include "tst_databaseconnection.moc"
