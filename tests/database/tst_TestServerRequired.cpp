// Tests that need the test database: with a test server configured that cannot be reached
// they fail, naming the server; they skip only where no server is configured at all. Some of
// the suite's own database tests are run with the server's port pointed at nothing.

#include "TestBudgets.h"
#include "TestEnvironment.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QtCrypto>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

enum class Server { Unreachable, NotConfigured };

// A port of this machine that refuses connections, and that no other process can take while
// this lives: a socket holds it, bound but not listening.
class RefusingPort
{
public:
    RefusingPort() : m_socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket >= 0 && ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), length) == 0
            && ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~RefusingPort()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;

    // 0 when no port could be had.
    int port() const { return m_port; }

private:
    int m_socket;
    int m_port = 0;
};

} // namespace

Q_DECLARE_METATYPE(Server)

class TestTestServerRequired : public QObject
{
    Q_OBJECT

private slots:
    void databaseTestsNeedTheConfiguredServer_data();
    void databaseTestsNeedTheConfiguredServer();
};

void TestTestServerRequired::databaseTestsNeedTheConfiguredServer_data()
{
    QTest::addColumn<QString>("program");
    // Test functions to run (all when empty).
    QTest::addColumn<QStringList>("functions");
    QTest::addColumn<Server>("server");
    // Whether a test function is to fail by name (otherwise only the process's end says so).
    QTest::addColumn<bool>("functionFails");

    const QStringList all;
    QTest::newRow("head-office database") << "tst_databasevenues" << all << Server::Unreachable << true;
    QTest::newRow("database fixture") << "tst_DatabaseOrders" << all << Server::Unreachable << true;
    QTest::newRow("sales fixture") << "tst_dailysalesdlg" << all << Server::Unreachable << true;
    QTest::newRow("console database in one test function")
        << "tst_ManageConsolePullDownImage" << QStringList {"pullDownImage"} << Server::Unreachable
        << true;
    // Test functions that need no database pass, but the process still fails.
    QTest::newRow("passing functions beside a missing database")
        << "tst_ManageConsolePullDownImage" << QStringList {"statementPerKind", "unknownKindBuildsNothing"}
        << Server::Unreachable << false;
    QTest::newRow("no server configured") << "tst_databasevenues" << all << Server::NotConfigured
                                          << false;
    QTest::newRow("no server configured, fixture") << "tst_dailysalesdlg" << all
                                                   << Server::NotConfigured << false;
}

void TestTestServerRequired::databaseTestsNeedTheConfiguredServer()
{
    QFETCH(QString, program);
    QFETCH(QStringList, functions);
    QFETCH(Server, server);
    QFETCH(bool, functionFails);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"TARN_TEST_MYSQL_HOST", "TARN_TEST_MYSQL_PORT", "TARN_TEST_MYSQL_USER",
                             "TARN_TEST_MYSQL_PASSWORD", "TARN_TEST_MYSQL_TLS"})
        environment.remove(QString::fromLatin1(name));
    QString address;
    // Held until the child has ended.
    RefusingPort refusing;
    if (server == Server::Unreachable) {
        const int port = refusing.port();
        QVERIFY2(port > 0, "no free port on this machine");
        address = QStringLiteral("127.0.0.1:%1").arg(port);
        environment.insert(QStringLiteral("TARN_TEST_MYSQL_HOST"), QStringLiteral("127.0.0.1"));
        environment.insert(QStringLiteral("TARN_TEST_MYSQL_PORT"), QString::number(port));
        environment.insert(QStringLiteral("TARN_TEST_MYSQL_USER"), QStringLiteral("tarn"));
        environment.insert(QStringLiteral("TARN_TEST_MYSQL_PASSWORD"), QStringLiteral("tarn"));
    }

    QProcess test;
    test.setProcessEnvironment(environment);
    test.setProcessChannelMode(QProcess::MergedChannels);
    test.start(QStringLiteral(TARN_TEST_PROGRAMS_DIR "/") + program, functions);
    QVERIFY2(test.waitForStarted(), qPrintable(test.errorString()));
    if (!test.waitForFinished(TestBudgets::AnsweredCallMs * 3)) {
        test.kill();
        test.waitForFinished();
        QFAIL(qPrintable(program + QStringLiteral(" did not end: ")
                         + QString::fromLocal8Bit(test.readAll())));
    }
    const QString output = QString::fromLocal8Bit(test.readAll());
    const QString shown = program + QStringLiteral(" said:\n") + output;
    QCOMPARE(test.exitStatus(), QProcess::NormalExit);

    if (server == Server::NotConfigured) {
        QVERIFY2(test.exitCode() == 0, qPrintable(shown));
        QVERIFY2(output.contains(QStringLiteral("SKIP")), qPrintable(shown));
        QVERIFY2(output.contains(QStringLiteral("No test MariaDB server is configured")),
                 qPrintable(shown));
        return;
    }
    QVERIFY2(test.exitCode() != 0, qPrintable(shown));
    QVERIFY2(!output.contains(QStringLiteral("SKIP")), qPrintable(shown));
    // The server tried is named, both by the failing function and at the process's end.
    const QString unreachable = QStringLiteral("Test database server %1: cannot be reached").arg(address);
    QVERIFY2(output.contains(QStringLiteral("FAIL: ") + unreachable), qPrintable(shown));
    const bool failedByName = output.contains(QRegularExpression(
        QStringLiteral("FAIL!  : \\w+::\\w+\\([^)]*\\) ") + QRegularExpression::escape(unreachable)));
    QVERIFY2(failedByName == functionFails, qPrintable(shown));
    if (!functionFails)
        QVERIFY2(output.contains(QStringLiteral("Totals: ")) && output.contains(QStringLiteral(" 0 failed")),
                 qPrintable(shown));
}

TARN_TEST_MAIN(TestTestServerRequired)
#include "tst_TestServerRequired.moc"
