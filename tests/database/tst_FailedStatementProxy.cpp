#include "MysqlDropProxy.h"
#include "TestBudgets.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtCrypto>
#include <QtTest>

#include <memory>

namespace {

const MysqlDropProxy::ServerError TableGone{1146, "42S02", QStringLiteral("The proxy made this statement fail.")};

// A statement as a row of the tests below runs it: prepared with a value, or sent as it is.
bool run(QSqlQuery &query, const QString &statement, const QVariant &value = QVariant())
{
    if (!value.isValid())
        return query.exec(statement);
    return query.prepare(statement) && (query.addBindValue(value), query.exec());
}

} // namespace

// The proxy that answers a chosen statement with the server's error, as the demo's read test
// uses it to fail one read at a time: the client hears the error in the server's own protocol
// (its code and words), the statement never reaches the server, only the chosen occurrence
// fails, and the connection goes on working; answered with the server's OK, the client takes
// it as done. It notes every statement whole, a prepared one's text with each run of it, the
// values each run carried, and the connection it came on. It also plays a server that tracks
// no session settings, and one that hangs, whose hang it ends at the test's bound where the
// client does not give up.
class TestFailedStatementProxy : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<MysqlDropProxy> proxy;
    QSqlDatabase throughProxy;

    static bool isInsert(const MysqlDropProxy::Command &command)
    {
        return command.statement.startsWith(QLatin1String("INSERT")) && command.description != QLatin1String("close statement")
               && !command.description.startsWith(QLatin1String("prepare"));
    }

private slots:
    void initTestCase()
    {
        database = std::make_unique<TestDatabase>(QStringList());
        TARN_REQUIRE_DATABASE(*database);
        QVERIFY(database->execute(QStringLiteral("CREATE TABLE Note (id INT PRIMARY KEY, text VARCHAR(40))")));
        proxy = std::make_unique<MysqlDropProxy>(database->host(), database->port());
        QVERIFY(proxy->isListening());
        throughProxy = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("through-proxy"));
        throughProxy.setHostName(QStringLiteral("127.0.0.1"));
        throughProxy.setPort(proxy->port());
        throughProxy.setUserName(database->user());
        throughProxy.setPassword(database->password());
        throughProxy.setDatabaseName(database->databaseName());
        QVERIFY2(throughProxy.open(), qPrintable(throughProxy.lastError().text()));
    }

    void cleanupTestCase()
    {
        throughProxy = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("through-proxy"));
        proxy.reset();
        database.reset();
    }

    // The chosen occurrence of an INSERT fails: the client hears the server's error, the row
    // is not stored, and the INSERTs before and after it are.
    // Answered with the server's OK instead, the client hears no error, and still nothing is
    // stored.
    void chosenOccurrenceFails_data()
    {
        QTest::addColumn<bool>("prepared");
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<bool>("answeredOk");
        QTest::newRow("prepared, the first") << true << 1 << false;
        QTest::newRow("prepared, the second") << true << 2 << false;
        QTest::newRow("sent as it is, the second") << false << 2 << false;
        QTest::newRow("sent as it is, the third") << false << 3 << false;
        QTest::newRow("prepared, the first, answered OK") << true << 1 << true;
        QTest::newRow("sent as it is, the second, answered OK") << false << 2 << true;
    }

    void chosenOccurrenceFails()
    {
        QFETCH(bool, prepared);
        QFETCH(int, occurrence);
        QFETCH(bool, answeredOk);
        QVERIFY(database->execute(QStringLiteral("DELETE FROM Note")));
        proxy->reset();
        if (answeredOk)
            proxy->answerOkAt(&TestFailedStatementProxy::isInsert, occurrence);
        else
            proxy->failAt(&TestFailedStatementProxy::isInsert, occurrence, TableGone);
        QStringList errors;
        for (int id = 1; id <= 3; ++id) {
            QSqlQuery query(throughProxy);
            const bool ran = prepared ? run(query, QStringLiteral("INSERT INTO Note (id, text) VALUES (%1, ?)").arg(id),
                                            QStringLiteral("note %1").arg(id))
                                      : run(query, QStringLiteral("INSERT INTO Note (id, text) VALUES (%1, 'note')").arg(id));
            errors << (ran ? QString() : QStringLiteral("%1 %2").arg(query.lastError().nativeErrorCode(), query.lastError().databaseText()));
        }
        QVERIFY(proxy->hasFailed());
        for (int id = 1; id <= 3; ++id) {
            const bool failed = id == occurrence;
            QCOMPARE(errors.at(id - 1), failed && !answeredOk ? QStringLiteral("1146 The proxy made this statement fail.")
                                                              : QString());
            QCOMPARE(database->scalar(QStringLiteral("SELECT COUNT(*) FROM Note WHERE id = %1").arg(id)).toInt(), failed ? 0 : 1);
        }
        // The connection goes on.
        QSqlQuery after(throughProxy);
        QVERIFY2(after.exec(QStringLiteral("SELECT COUNT(*) FROM Note")) && after.next(), qPrintable(after.lastError().text()));
        QCOMPARE(after.value(0).toInt(), 2);
        const QList<MysqlDropProxy::Command> log = proxy->commandLog();
        QCOMPARE(std::count_if(log.cbegin(), log.cend(), [](const MysqlDropProxy::Command &command) { return command.failed; }), 1);
    }

    // The chosen occurrence of a read is answered as a read that finds nothing: its columns
    // and no row, whether the client keeps the rows of a prepared statement or of one sent as
    // it is, wide or narrow; the reads before and after it find their rows, on the same
    // connection, and the server still holds the rows.
    void chosenReadFindsNothing_data()
    {
        QTest::addColumn<bool>("prepared");
        QTest::addColumn<QString>("columns");
        QTest::newRow("prepared, one column") << true << "text";
        QTest::newRow("prepared, every column") << true << "*";
        QTest::newRow("sent as it is, one column") << false << "text";
        QTest::newRow("sent as it is, every column") << false << "*";
    }

    void chosenReadFindsNothing()
    {
        QFETCH(bool, prepared);
        QFETCH(QString, columns);
        QVERIFY(database->execute(QStringLiteral("DELETE FROM Note")));
        for (int id = 1; id <= 3; ++id)
            QVERIFY(database->execute(QStringLiteral("INSERT INTO Note (id, text) VALUES (%1, 'note %1')").arg(id)));
        proxy->reset();
        proxy->answerEmptyAt([](const MysqlDropProxy::Command &command) {
            return command.statement.startsWith(QLatin1String("SELECT")) && command.description != QLatin1String("close statement")
                   && !command.description.startsWith(QLatin1String("prepare"));
        }, 2);
        QStringList found;
        for (int id = 1; id <= 3; ++id) {
            QSqlQuery query(throughProxy);
            const QString select = QStringLiteral("SELECT %1 FROM Note WHERE id %2").arg(columns);
            QVERIFY2(prepared ? run(query, select.arg(QStringLiteral("= ?")), id) : run(query, select.arg(QStringLiteral("= %1").arg(id))),
                     qPrintable(query.lastError().text()));
            QVERIFY(query.record().indexOf(QStringLiteral("text")) >= 0);
            QStringList texts;
            while (query.next())
                texts << query.value(QStringLiteral("text")).toString();
            QVERIFY2(query.lastError().type() == QSqlError::NoError, qPrintable(query.lastError().text()));
            found << texts.join(QLatin1Char(','));
        }
        QCOMPARE(found, (QStringList{QStringLiteral("note 1"), QString(), QStringLiteral("note 3")}));
        QCOMPARE(database->scalar(QStringLiteral("SELECT COUNT(*) FROM Note")).toInt(), 3);
        const QList<MysqlDropProxy::Command> log = proxy->commandLog();
        QCOMPARE(std::count_if(log.cbegin(), log.cend(), [](const MysqlDropProxy::Command &command) { return command.failed; }), 1);
    }

    // A prepared statement's runs carry its text and their own values; a statement sent as it
    // is, its text whole.
    void statementsAreNotedWhole()
    {
        proxy->reset();
        const QString select = QStringLiteral("SELECT id, text FROM Note WHERE id = ? AND text <> '%1'")
                                   .arg(QString(100, QLatin1Char('x')));
        QSqlQuery prepared(throughProxy);
        QVERIFY(prepared.prepare(select));
        prepared.addBindValue(1);
        QVERIFY(prepared.exec());
        prepared.addBindValue(2);
        QVERIFY(prepared.exec());
        QSqlQuery plain(throughProxy);
        QVERIFY(plain.exec(QStringLiteral("SELECT COUNT(*) FROM Note")));
        QList<MysqlDropProxy::Command> runs;
        for (const MysqlDropProxy::Command &command : proxy->commandLog())
            if (command.description == QLatin1String("execute") || command.description.startsWith(QLatin1String("query:")))
                runs << command;
        QCOMPARE(runs.size(), 3);
        QCOMPARE(runs.at(0).statement, select);
        QCOMPARE(runs.at(1).statement, select);
        QVERIFY(runs.at(0).values != runs.at(1).values);
        QCOMPARE(runs.at(2).statement, QStringLiteral("SELECT COUNT(*) FROM Note"));
        QVERIFY(runs.at(2).values.isEmpty());
        QVERIFY(runs.at(0).at > 0 && runs.at(0).at <= runs.at(1).at && runs.at(1).at <= runs.at(2).at);
        // The statements of one session carry its connection's number, another session's its own.
        {
            QSqlDatabase other = QSqlDatabase::cloneDatabase(throughProxy, QStringLiteral("through-proxy-other"));
            QVERIFY2(other.open(), qPrintable(other.lastError().text()));
            QSqlQuery elsewhere(other);
            QVERIFY(elsewhere.exec(QStringLiteral("SELECT text FROM Note")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("through-proxy-other"));
        MysqlDropProxy::Command last;
        for (const MysqlDropProxy::Command &command : proxy->commandLog())
            if (command.statement == QLatin1String("SELECT text FROM Note"))
                last = command;
        QVERIFY(runs.at(0).connection > 0);
        QCOMPARE(runs.at(1).connection, runs.at(0).connection);
        QCOMPARE(runs.at(2).connection, runs.at(0).connection);
        QVERIFY(last.connection > runs.at(0).connection);
    }

    // A server that tracks the session's settings tells the client library the character set
    // that a statement set, and the library sets it again on the session it opens anew after
    // a lost connection; one that tracks none does not, and the new session speaks what the
    // library was given before.
    void sessionSettingKeptOnReconnectOnlyWhereTracked_data()
    {
        QTest::addColumn<bool>("tracked");
        QTest::newRow("tracked") << true;
        QTest::newRow("not tracked") << false;
    }

    void sessionSettingKeptOnReconnectOnlyWhereTracked()
    {
        QFETCH(bool, tracked);
        MysqlDropProxy server(database->host(), database->port());
        QVERIFY(server.isListening());
        if (!tracked)
            server.leaveOutSessionTracking();
        const QString name = QStringLiteral("reconnecting");
        {
            // The client library as it is, with Qt's driver opening the connection.
            QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
            connection.setHostName(QStringLiteral("127.0.0.1"));
            connection.setPort(server.port());
            connection.setUserName(database->user());
            connection.setPassword(database->password());
            connection.setConnectOptions(QStringLiteral("MYSQL_OPT_RECONNECT=1"));
            QVERIFY2(connection.open(), qPrintable(connection.lastError().text()));
            QSqlQuery query(connection);
            const auto spoken = [&query] {
                return query.exec(QStringLiteral("SELECT @@character_set_client")) && query.next()
                           ? query.value(0).toString()
                           : query.lastError().text();
            };
            const QString given = spoken();
            QVERIFY2(given != QLatin1String("utf8mb4"), qPrintable(given));
            QVERIFY2(query.exec(QStringLiteral("SET NAMES utf8mb4")), qPrintable(query.lastError().text()));
            QVERIFY2(query.exec(QStringLiteral("SELECT CONNECTION_ID()")) && query.next(),
                     qPrintable(query.lastError().text()));
            QVERIFY(database->execute(QStringLiteral("KILL %1").arg(query.value(0).toLongLong())));
            // The close reaches the client through the proxy a moment later: a statement sent
            // before it arrives finds the connection lost, and the library opens a new session
            // for the next one.
            QString after = spoken();
            if (after.contains(QLatin1String("Lost connection")))
                after = spoken();
            QCOMPARE(after, tracked ? QStringLiteral("utf8mb4") : given);
        }
        QSqlDatabase::removeDatabase(name);
    }

    // A server that falls silent on a statement, or stops taking what is sent, holds the
    // client until the client gives up at its own time-out; where the client does not, the
    // proxy ends the hang at the test's bound and says so, so that a test of a missing time-out
    // ends with its own message.
    void hangEndsAtTheClientsTimeOutOrTheBound_data()
    {
        QTest::addColumn<bool>("silent");       // else the server stops taking
        QTest::addColumn<int>("clientSeconds"); // the client's read and write time-out
        QTest::addColumn<int>("boundMs");       // the proxy's bound on the hang
        QTest::addColumn<bool>("endedAtBound");
        const int late = TestBudgets::HangEndMs / 1000;
        QTest::newRow("silent, the client gives up") << true << 1 << TestBudgets::HangEndMs << false;
        QTest::newRow("silent, the proxy ends it") << true << late << 1500 << true;
        QTest::newRow("not taking, the client gives up") << false << 1 << TestBudgets::HangEndMs << false;
        QTest::newRow("not taking, the proxy ends it") << false << late << 1500 << true;
    }

    void hangEndsAtTheClientsTimeOutOrTheBound()
    {
        QFETCH(bool, silent);
        QFETCH(int, clientSeconds);
        QFETCH(int, boundMs);
        QFETCH(bool, endedAtBound);
        MysqlDropProxy server(database->host(), database->port());
        QVERIFY(server.isListening());
        const QString name = QStringLiteral("hanging");
        {
            QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
            connection.setHostName(QStringLiteral("127.0.0.1"));
            connection.setPort(server.port());
            connection.setUserName(database->user());
            connection.setPassword(database->password());
            connection.setConnectOptions(
                QStringLiteral("MYSQL_OPT_READ_TIMEOUT=%1;MYSQL_OPT_WRITE_TIMEOUT=%1").arg(clientSeconds));
            QVERIFY2(connection.open(), qPrintable(connection.lastError().text()));
            QSqlQuery query(connection);
            QString statement = QStringLiteral("SELECT 1");
            // The bound counts from the command at which the server hangs.
            QElapsedTimer clock;
            clock.start();
            if (silent) {
                server.silenceAt([](const MysqlDropProxy::Command &command) {
                    return MysqlDropProxy::runs(command, QStringLiteral("SELECT 1"));
                }, 1, boundMs);
            } else {
                server.stopTakingAt([](const MysqlDropProxy::Command &command) {
                    return MysqlDropProxy::runs(command, QStringLiteral("SELECT 2"));
                }, 1, boundMs);
                QVERIFY2(query.exec(QStringLiteral("SELECT 2")), qPrintable(query.lastError().text()));
                QVERIFY(server.hasStoppedTaking());
                // Longer than the buffers between the client and the server hold.
                statement = QStringLiteral("SELECT LENGTH('%1')").arg(QString(64 * 1024 * 1024, QLatin1Char('x')));
            }
            const bool done = query.exec(statement);
            const qint64 waited = clock.elapsed();
            QVERIFY2(!done, "the statement on the hanging server was told as done");
            QVERIFY2(server.hasEndedAtBound() == endedAtBound,
                     qPrintable(QStringLiteral("the proxy %1 the hang at its bound of %2 ms; the client's time-out "
                                               "is %3 s, the statement ended after %4 ms: %5")
                                    .arg(endedAtBound ? "did not end" : "ended")
                                    .arg(boundMs)
                                    .arg(clientSeconds)
                                    .arg(waited)
                                    .arg(query.lastError().text())));
            QVERIFY2(waited >= qMin<qint64>(boundMs, clientSeconds * 1000) - 100, qPrintable(QString::number(waited)));
        }
        QSqlDatabase::removeDatabase(name);
    }
};

TARN_TEST_MAIN(TestFailedStatementProxy)

#include "tst_FailedStatementProxy.moc"
