/*
 * Opens real Database connections under different deployment values and checks whether each one
 * opens, whether it is encrypted and what lastError says. init restores the basic values, a test
 * sets those it is about, and connect then builds a new Database; the values must be set first
 * because the connection is made during construction. initTestCase stops early on a server without
 * TLS and otherwise creates an account that needs a client certificate, which cleanupTestCase
 * drops.
 */
#include "Database.h"
#include "DeploymentConfig.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTcpServer>
#include <QtCrypto>
#include <QtTest>

// The head-office connection over TLS: the server's certificate checked against the CA of the
// deployment values, an optional client certificate, and the connect time-out. The test server
// of ./test.sh proves itself with a certificate from the test CA.
class TestDatabaseTls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void serverIsCheckedAgainstTheConfiguredCa_data();
    void serverIsCheckedAgainstTheConfiguredCa();
    void clientCertificateSatisfiesAnAccountThatRequiresOne();
    void unusableValuesKeepTheConnectionShut_data();
    void unusableValuesKeepTheConnectionShut();
    void silentServerTimesOut();

private:
    // The Database constructor is given its connection values as QCA secure arrays, so plain text
    // is converted here as UTF-8.
    static QCA::SecureArray secure(const QString &text) { return QCA::SecureArray(text.toUtf8()); }
    // A port of 0 stands for the test server's own port; silentServerTimesOut passes another one.
    std::unique_ptr<Database> connect(const QString &user, const QString &password, int port = 0);
    static QString caFile(const QString &name) { return TestEnvironment::testCaDir() + QLatin1Char('/') + name; }
    static void set(const QString &key, const QString &value)
    {
        DeploymentConfig::instance().setValue(key, value);
    }

    TestDatabase m_db;
    // Stays empty until initTestCase has passed its TLS checks, so cleanupTestCase can tell
    // whether there may be an account to drop.
    QString m_certUser;
};

void TestDatabaseTls::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_db);
    // The server reports YES when TLS is ready for use; any other value, or none, ends in a
    // failure or a skip below.
    const QString haveSsl = m_db.scalar(QStringLiteral("SELECT @@have_ssl")).toString();
    if (haveSsl != QLatin1String("YES")) {
        const QString missing = QStringLiteral("The test server %1 has no TLS (have_ssl: \"%2\")")
                                    .arg(TestDatabase::serverAddress(), haveSsl);
        // Where the server was started with its certificate, TLS missing is a fault.
        if (TestDatabase::serverHasTls())
            QFAIL(qPrintable(missing + QStringLiteral(", although TARN_TEST_MYSQL_TLS says it has")));
        QSKIP(qPrintable(missing + QStringLiteral("; start it with ./test.sh.")));
    }
    // An account of this process that may only sign in with a client certificate.
    m_certUser = QStringLiteral("x509_%1").arg(QCoreApplication::applicationPid());
    // The process id in the name keeps test programs running at the same time on one server from
    // sharing or dropping each other's account.
    QString error;
    QVERIFY2(m_db.execute(QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY 'pw' REQUIRE X509;\n"
                                         "GRANT SELECT ON `%2`.* TO '%1'@'127.0.0.1';\n")
                              .arg(m_certUser, m_db.databaseName()),
                          &error),
             qPrintable(error));
}

// IF EXISTS covers the case where the name was chosen but the account could not be created.
void TestDatabaseTls::cleanupTestCase()
{
    if (!m_certUser.isEmpty())
        m_db.execute(QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1';\n").arg(m_certUser));
}

// The deployment values are shared by the whole process. Without the clearing, a CA or time-out
// set by one row would still apply to the next; configureDeployment comes afterwards because clear
// would wipe its values.
void TestDatabaseTls::init()
{
    TestEnvironment::clearSettings();
    DeploymentConfig::instance().clear();
    m_db.configureDeployment();
    // Not the primary host, so a refused connection asks no server lookup for another host.
    set(QStringLiteral("database/host"), QStringLiteral("primary.example.invalid"));
}

std::unique_ptr<Database> TestDatabaseTls::connect(const QString &user, const QString &password,
                                                   int port)
{
    // The constructor does the connecting, so callers find the outcome in lastError and database
    // as soon as this returns.
    return std::make_unique<Database>(secure(user), secure(password), secure(m_db.host()),
                                      secure(QString::number(port ? port : m_db.port())),
                                      secure(m_db.databaseName()), nullptr);
}

void TestDatabaseTls::serverIsCheckedAgainstTheConfiguredCa_data()
{
    QTest::addColumn<QString>("ca");        // file in the test CA folder; empty for none
    QTest::addColumn<bool>("connects");
    QTest::addColumn<bool>("encrypted");
    // Without a CA the connection must still open, and the encrypted column expects no cipher;
    // naming a CA is what turns TLS on.
    QTest::newRow("no CA: as before, without TLS") << "" << true << false;
    QTest::newRow("the CA that signed the server") << "ca.crt" << true << true;
    QTest::newRow("another CA: refused") << "other-ca.crt" << false << false;
}

void TestDatabaseTls::serverIsCheckedAgainstTheConfiguredCa()
{
    QFETCH(QString, ca);
    QFETCH(bool, connects);
    QFETCH(bool, encrypted);
    if (!ca.isEmpty())
        set(QStringLiteral("database/sslCa"), caFile(ca));

    std::unique_ptr<Database> db = connect(m_db.user(), m_db.password());
    // One comparison serves both ways: the error must be empty when the connection should open and
    // filled when it should not.
    QCOMPARE(db->lastError.isEmpty(), connects);
    if (!connects) {
        QVERIFY2(db->lastError.contains(QStringLiteral("Can't open database.")), qPrintable(db->lastError));
        // The wording of a refused certificate comes from the client library, so either word in
        // any case is accepted; it shows that TLS was the cause and not, say, a wrong password.
        QVERIFY2(db->lastError.contains(QStringLiteral("SSL"), Qt::CaseInsensitive)
                     || db->lastError.contains(QStringLiteral("certificate"), Qt::CaseInsensitive),
                 qPrintable(db->lastError));
        QVERIFY(!db->database.isOpen());
        return;
    }
    // Asks the server about this very session. The second column holds the cipher's name and is
    // empty for a connection without TLS.
    QSqlQuery cipher(db->database);
    QVERIFY(cipher.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'")) && cipher.next());
    QCOMPARE(!cipher.value(1).toString().isEmpty(), encrypted);
}

void TestDatabaseTls::clientCertificateSatisfiesAnAccountThatRequiresOne()
{
    set(QStringLiteral("database/sslCa"), caFile(QStringLiteral("ca.crt")));
    // Signs in with the right password and over TLS, but without a client certificate. The second
    // attempt differs in the certificate and key alone, so those must be what the account was
    // refused for.
    std::unique_ptr<Database> without = connect(m_certUser, QStringLiteral("pw"));
    QVERIFY(!without->lastError.isEmpty());

    set(QStringLiteral("database/sslCert"), caFile(QStringLiteral("client.crt")));
    set(QStringLiteral("database/sslKey"), caFile(QStringLiteral("client.key")));
    std::unique_ptr<Database> with = connect(m_certUser, QStringLiteral("pw"));
    QVERIFY2(with->lastError.isEmpty(), qPrintable(with->lastError));
    QVERIFY(with->database.isOpen());
}

void TestDatabaseTls::unusableValuesKeepTheConnectionShut_data()
{
    // One flat list keeps rows with one, two or more values in the same column; %CA% stands for
    // the test CA folder, put in when the test runs.
    QTest::addColumn<QStringList>("keysAndValues");  // key, value, key, value...
    QTest::addColumn<QString>("message");
    QTest::newRow("missing CA file")
        << QStringList{"database/sslCa", "/nonexistent/ca.crt"}
        << "The file named by the deployment value database/sslCa cannot be read.";
    QTest::newRow("client certificate without key")
        << QStringList{"database/sslCa", "%CA%/ca.crt", "database/sslCert", "%CA%/client.crt"}
        << "The deployment values database/sslCert and database/sslKey go together: set both or neither.";
    QTest::newRow("client certificate without CA")
        << QStringList{"database/sslCert", "%CA%/client.crt", "database/sslKey", "%CA%/client.key"}
        << "The deployment values database/sslCert and database/sslKey need database/sslCa as well.";
    // The driver's connect options are separated by semicolons, so the part after this one would
    // be taken as a second SSL_CA option.
    QTest::newRow("path the driver cannot take")
        << QStringList{"database/sslCa", "%CA%/ca.crt;SSL_CA=/tmp/x"}
        << "The file named by the deployment value database/sslCa has a \";\" in its path; the database driver cannot take it.";
    QTest::newRow("time-out that is no number")
        << QStringList{"database/connectTimeoutSeconds", "soon"}
        << "The deployment value database/connectTimeoutSeconds is not a number of seconds above 0.";
    // 0 is a number, unlike "soon", but the range starts above it, so both rows expect the same
    // message.
    QTest::newRow("time-out of 0")
        << QStringList{"database/connectTimeoutSeconds", "0"}
        << "The deployment value database/connectTimeoutSeconds is not a number of seconds above 0.";
}

void TestDatabaseTls::unusableValuesKeepTheConnectionShut()
{
    QFETCH(QStringList, keysAndValues);
    QFETCH(QString, message);
    // Steps through the pairs: four entries give two passes, at i = 0 and i = 2. The test on i + 1
    // keeps a key without a value from being read past the end.
    for (int i = 0; i + 1 < keysAndValues.size(); i += 2)
        set(keysAndValues.at(i), QString(keysAndValues.at(i + 1)).replace(QStringLiteral("%CA%"),
                                                                          TestEnvironment::testCaDir()));
    std::unique_ptr<Database> db = connect(m_db.user(), m_db.password());
    QVERIFY(!db->database.isOpen());
    QVERIFY2(db->lastError.contains(QStringLiteral("Error is ") + message), qPrintable(db->lastError));
    // Still shut at the next operation's check.
    QVERIFY(!db->ensureDbOpen());
    QVERIFY(!db->database.isOpen());
}

void TestDatabaseTls::silentServerTimesOut()
{
    // A port that accepts connections but never greets: the connect gives up after the time-out.
    QTcpServer silent;
    // No port is given, so the system picks a free one. It also completes incoming connections by
    // itself while nothing here answers them, so the client is left waiting for a greeting.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    set(QStringLiteral("database/connectTimeoutSeconds"), QStringLiteral("1"));
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<Database> db = connect(m_db.user(), m_db.password(), silent.serverPort());
    QVERIFY(!db->lastError.isEmpty());
    // The time-out is 1 second; the limit of 10 leaves room for a slow machine or a repeated
    // attempt, yet still catches a connect that ignores the value and hangs.
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
}

TARN_TEST_MAIN(TestDatabaseTls)
#include "tst_DatabaseTls.moc"
