#include "DatabaseTestFixture.h"
#include "MysqlDropProxy.h"
#include "TestEnvironment.h"
#include "TransactionalWrites.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QThread>
#include <QtCrypto>
#include <QtTest>

#include <future>
#include <memory>
#include <thread>

// Every transactional write made again with the same intention: after it succeeded, after a
// COMMIT whose answer was lost, and by two administrators (two connections) at the same
// moment. The data changes once, and the repeated write says that it was done already.
class TestRepeatedWrites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void repeatedWriteChangesDataOnce_data();
    void repeatedWriteChangesDataOnce();
    void twoAtOnceChangeDataOnce_data();
    void twoAtOnceChangeDataOnce();

private:
    // The rows after one undisturbed run of the write, from its starting rows.
    QStringList stateAfterOneRun(const TransactionalWrite &write);

    DatabaseTestFixture m_fixture;
    std::unique_ptr<MysqlDropProxy> m_proxy;
    std::unique_ptr<Database> m_db;
};

namespace {

// Far beyond what two short transactions take on a loaded machine, far below the server's
// own lock wait limit.
const int MeetingDeadlineMs = 20000;

// One administrator's Database on a thread of its own (the driver blocks while it waits
// for a lock), opened straight on the test server. It runs the write once when told to.
class Administrator
{
public:
    Administrator(const TransactionalWrite &write, const QVariant &prepared)
    {
        std::promise<QString> opened;
        std::future<QString> connectionId = opened.get_future();
        m_thread = std::thread([this, write, prepared, opened = std::move(opened)]() mutable {
            QString error;
            std::unique_ptr<Database> db = Database::fromDeployment(nullptr, &error);
            QSqlQuery id(db ? db->database : QSqlDatabase());
            if (!db || !db->lastError.isEmpty() || !id.exec(QStringLiteral("SELECT CONNECTION_ID()"))
                || !id.next()) {
                opened.set_value(QString());
                m_result.set_value(QStringLiteral("NOT CONNECTED ") + error);
                return;
            }
            opened.set_value(id.value(0).toString());
            m_go.get_future().wait();
            m_result.set_value(write.call(*db, prepared));
        });
        m_connectionId = connectionId.get();
    }
    ~Administrator()
    {
        start();
        m_thread.join();
    }

    QString connectionId() const { return m_connectionId; }
    void start()
    {
        if (!m_started)
            m_go.set_value();
        m_started = true;
    }
    std::future<QString> result() { return m_result.get_future(); }

private:
    std::thread m_thread;
    std::promise<void> m_go;
    std::promise<QString> m_result;
    QString m_connectionId;
    bool m_started = false;
};

} // namespace

void TestRepeatedWrites::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_fixture.testDb);
    // The program's connection goes through the proxy; the fixture's checks go straight.
    QString error;
    QVERIFY2(TransactionalWrites::openThroughProxy(m_fixture, m_proxy, m_db, &error),
             qPrintable(error));
    DatabaseTestFixture::setUtcOffsetSeconds(0);
}

QStringList TestRepeatedWrites::stateAfterOneRun(const TransactionalWrite &write)
{
    TransactionalWrites::seed(m_fixture, write);
    const QString error = write.call(*m_db, write.prepareFor(*m_db));
    if (!error.isEmpty())
        return QStringList{QStringLiteral("FIRST RUN FAILED: ") + error};
    const QStringList state = TransactionalWrites::snapshot(m_fixture, write);
    TransactionalWrites::seed(m_fixture, write);
    return state;
}

void TestRepeatedWrites::repeatedWriteChangesDataOnce_data()
{
    QTest::addColumn<QString>("writeName");
    QTest::addColumn<bool>("commitAnswerLost");
    for (const TransactionalWrite &write : TransactionalWrites::all()) {
        QTest::addRow("%s, twice", qPrintable(write.name)) << write.name << false;
        QTest::addRow("%s, again after a lost COMMIT answer", qPrintable(write.name))
            << write.name << true;
    }
}

void TestRepeatedWrites::repeatedWriteChangesDataOnce()
{
    QFETCH(QString, writeName);
    QFETCH(bool, commitAnswerLost);
    const TransactionalWrite write = TransactionalWrites::named(writeName);
    const QStringList newState = stateAfterOneRun(write);
    const QStringList oldState = TransactionalWrites::snapshot(m_fixture, write);
    QVERIFY(oldState != newState);

    // The caller's intention is read once, before its first attempt.
    const QVariant prepared = write.prepareFor(*m_db);
    m_proxy->reset();
    if (commitAnswerLost)
        m_proxy->dropAt(QStringLiteral("query: COMMIT"), 1, MysqlDropProxy::Drop::AfterAnswer);
    const QString first = write.call(*m_db, prepared);
    if (commitAnswerLost) {
        QVERIFY(m_proxy->hasDropped());
        QVERIFY2(first.contains(TransactionalWrites::MaySavedText), qPrintable(first));
    } else {
        QVERIFY2(first.isEmpty(), qPrintable(first));
    }
    QCOMPARE(TransactionalWrites::snapshot(m_fixture, write), newState);

    // The same change again: refused as done already, and nothing changes.
    m_proxy->reset();
    const QString again = write.call(*m_db, prepared);
    QVERIFY2(again.contains(write.alreadyDoneText), qPrintable(again));
    QVERIFY(m_db->writeAlreadyDone);
    QVERIFY2(!again.contains(TransactionalWrites::MaySavedText), qPrintable(again));
    QCOMPARE(TransactionalWrites::snapshot(m_fixture, write), newState);
}

void TestRepeatedWrites::twoAtOnceChangeDataOnce_data()
{
    QTest::addColumn<QString>("writeName");
    for (const TransactionalWrite &write : TransactionalWrites::all())
        QTest::newRow(qPrintable(write.name)) << write.name;
}

void TestRepeatedWrites::twoAtOnceChangeDataOnce()
{
    QFETCH(QString, writeName);
    const TransactionalWrite write = TransactionalWrites::named(writeName);
    const QStringList newState = stateAfterOneRun(write);
    // Both administrators opened their windows before either pressed the button.
    const QVariant prepared = write.prepareFor(*m_db);

    // Another session holds what both writes wait for, so that both are under way before
    // either gets it.
    QSqlDatabase holder = m_fixture.testDb.connection(QStringLiteral("lock-holder"));
    QVERIFY(holder.transaction());
    QSqlQuery hold(holder);
    QVERIFY2(hold.exec(write.lockStatement), qPrintable(hold.lastError().text()));

    Administrator first(write, prepared);
    Administrator second(write, prepared);
    QVERIFY(!first.connectionId().isEmpty() && !second.connectionId().isEmpty());
    std::future<QString> firstResult = first.result();
    std::future<QString> secondResult = second.result();
    first.start();
    second.start();

    // Each write now waits for the lock, or has finished without it.
    const QString waiting = QStringLiteral(
        "SELECT COUNT(*) FROM information_schema.INNODB_TRX WHERE trx_state='LOCK WAIT' AND "
        "trx_mysql_thread_id IN (%1, %2)")
                                .arg(first.connectionId(), second.connectionId());
    const auto finished = [](std::future<QString> &result) {
        return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    QElapsedTimer meeting;
    meeting.start();
    while (m_fixture.testDb.scalar(waiting).toInt() + int(finished(firstResult))
               + int(finished(secondResult))
           < 2) {
        if (meeting.elapsed() > MeetingDeadlineMs) {
            const QStringList sessions = m_fixture.rows(
                QStringLiteral("SELECT ID, COMMAND, STATE, INFO FROM information_schema.PROCESSLIST "
                               "WHERE ID IN (%1, %2)")
                    .arg(first.connectionId(), second.connectionId()));
            holder.rollback();
            QFAIL(qPrintable(QStringLiteral("the two writes neither waited for the lock nor "
                                            "finished within 20 seconds: ")
                             + sessions.join(QStringLiteral("; "))));
        }
        // The server refreshes its list of transactions only when nobody has read it for a
        // tenth of a second.
        QThread::msleep(250);
    }
    QVERIFY(holder.commit());

    for (std::future<QString> *result : {&firstResult, &secondResult}) {
        QVERIFY2(result->wait_for(std::chrono::milliseconds(MeetingDeadlineMs))
                     == std::future_status::ready,
                 "a write did not end within 20 seconds of the lock's release");
    }
    const QStringList results{firstResult.get(), secondResult.get()};
    // One of them made the change; the other found it made and said so.
    QCOMPARE(results.count(QString()), 1);
    const QString refused = results.at(0).isEmpty() ? results.at(1) : results.at(0);
    QVERIFY2(refused.contains(write.alreadyDoneText), qPrintable(refused));
    QCOMPARE(TransactionalWrites::snapshot(m_fixture, write), newState);
}

TARN_TEST_MAIN(TestRepeatedWrites)
#include "tst_RepeatedWrites.moc"
