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

// Every transactional write made again: a try of the same attempt after a COMMIT whose
// answer was lost (the data changes once, and the try says the change was made), the same
// request asked for again on purpose after it was stored (made again where a second run is
// the write's own way, stopped by the data's own state elsewhere), and two administrators
// (two connections, two attempts) at the same moment. (A try whose values were changed after
// the lost answer: tst_RetriesWithChangedValues.)
class TestRepeatedWrites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void repeatedWriteChangesDataOnce_data();
    void repeatedWriteChangesDataOnce();
    void retryAfterItsVenueWasDeleted_data();
    void retryAfterItsVenueWasDeleted();
    void askedAgainOnPurpose_data();
    void askedAgainOnPurpose();
    void twoAtOnceChangeDataOnce_data();
    void twoAtOnceChangeDataOnce();
    void shiftMovesEachVenueFromWhatWasSeen_data();
    void shiftMovesEachVenueFromWhatWasSeen();

private:
    // The rows after undisturbed runs of the write (each a request of its own), from its
    // starting rows, which are loaded again afterwards.
    QStringList stateAfterRuns(const TransactionalWrite &write, int runs);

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
            // Each administrator's press is an attempt of its own.
            WriteAttempt attempt;
            const WriteOutcome outcome = write.call(*db, prepared, &attempt);
            m_result.set_value(outcome.result == WriteOutcome::Result::Done ? QString()
                                                                           : outcome.text);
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

QStringList TestRepeatedWrites::stateAfterRuns(const TransactionalWrite &write, int runs)
{
    TransactionalWrites::seed(m_fixture, write);
    const QVariant prepared = write.prepareFor(*m_db);
    for (int run = 0; run < runs; ++run) {
        WriteAttempt attempt;
        const WriteOutcome outcome = write.call(*m_db, prepared, &attempt);
        if (!outcome.isStored())
            return QStringList{QStringLiteral("RUN %1 FAILED: ").arg(run + 1) + outcome.text};
    }
    const QStringList state = TransactionalWrites::snapshot(m_fixture, write);
    TransactionalWrites::seed(m_fixture, write);
    return state;
}

void TestRepeatedWrites::repeatedWriteChangesDataOnce_data()
{
    QTest::addColumn<QString>("writeName");
    QTest::addColumn<bool>("commitReachedServer");
    for (const TransactionalWrite &write : TransactionalWrites::all()) {
        QTest::addRow("%s, again after a lost COMMIT answer", qPrintable(write.name))
            << write.name << true;
        QTest::addRow("%s, again after a COMMIT that never arrived", qPrintable(write.name))
            << write.name << false;
    }
}

void TestRepeatedWrites::repeatedWriteChangesDataOnce()
{
    QFETCH(QString, writeName);
    QFETCH(bool, commitReachedServer);
    const TransactionalWrite write = TransactionalWrites::named(writeName);
    const QStringList newState = stateAfterRuns(write, 1);
    const QStringList oldState = TransactionalWrites::snapshot(m_fixture, write);
    QVERIFY(oldState != newState);

    // The caller's intention is read once, before its first try.
    const QVariant prepared = write.prepareFor(*m_db);
    WriteAttempt attempt;
    m_proxy->reset();
    m_proxy->dropAt(QStringLiteral("query: COMMIT"), 1,
                    commitReachedServer ? MysqlDropProxy::Drop::AfterAnswer
                                        : MysqlDropProxy::Drop::BeforeCommand);
    const WriteOutcome first = write.call(*m_db, prepared, &attempt);
    QVERIFY(m_proxy->hasDropped());
    QCOMPARE(first.result, WriteOutcome::Result::Unknown);
    QVERIFY2(first.text.contains(TransactionalWrites::MaySavedText), qPrintable(first.text));
    QCOMPARE(TransactionalWrites::snapshot(m_fixture, write),
             commitReachedServer ? newState : oldState);
    // A try that stored nothing may still have used up keys; the same rows loaded again let
    // the keys be those of an undisturbed run.
    if (!commitReachedServer)
        TransactionalWrites::seed(m_fixture, write);

    // The user tries again: the change is stored once, and a try that finds it stored says
    // so and changes nothing.
    m_proxy->reset();
    const WriteOutcome again = write.call(*m_db, prepared, &attempt);
    QVERIFY2(!again.text.contains(TransactionalWrites::MaySavedText), qPrintable(again.text));
    if (commitReachedServer) {
        QCOMPARE(again.result, WriteOutcome::Result::AlreadyDone);
        QVERIFY2(again.text.contains(write.alreadyDoneText), qPrintable(again.text));
    } else {
        QCOMPARE(again.result, WriteOutcome::Result::Done);
        QVERIFY2(again.text.isEmpty(), qPrintable(again.text));
    }
    QCOMPARE(again.storedId > 0, write.namesWhatItStores);
    QCOMPARE(TransactionalWrites::snapshot(m_fixture, write), newState);
    // Its outcome is known now: the attempt is over.
    QVERIFY(!attempt.isOpen());
}

void TestRepeatedWrites::retryAfterItsVenueWasDeleted_data()
{
    QTest::addColumn<QString>("writeName");
    QTest::addColumn<int>("deletedVenue");
    int rows = 0;
    for (const TransactionalWrite &write : TransactionalWrites::all()) {
        for (const int venue : write.venuesItNeeds) {
            QTest::addRow("%s, venue %d deleted", qPrintable(write.name), venue) << write.name << venue;
            ++rows;
        }
    }
    // The writes that lock a venue: the submission and the two copies.
    QVERIFY(rows >= 3);
}

void TestRepeatedWrites::retryAfterItsVenueWasDeleted()
{
    QFETCH(QString, writeName);
    QFETCH(int, deletedVenue);
    const TransactionalWrite write = TransactionalWrites::named(writeName);
    const QStringList newState = stateAfterRuns(write, 1);
    const QVariant prepared = write.prepareFor(*m_db);
    WriteAttempt attempt;
    m_proxy->reset();
    m_proxy->dropAt(QStringLiteral("query: COMMIT"), 1, MysqlDropProxy::Drop::AfterAnswer);
    const WriteOutcome first = write.call(*m_db, prepared, &attempt);
    QVERIFY(m_proxy->hasDropped());
    QCOMPARE(first.result, WriteOutcome::Result::Unknown);

    // Before the user tries again, the venue goes; what the first try stored stays.
    QVERIFY(m_fixture.testDb.execute(QStringLiteral("DELETE FROM Venue WHERE venueDbId=%1").arg(deletedVenue)));
    m_proxy->reset();
    const WriteOutcome again = write.call(*m_db, prepared, &attempt);
    const QStringList stateAfterRetry = TransactionalWrites::snapshot(m_fixture, write);
    TransactionalWrites::seed(m_fixture, write); // the venue back for the rows that follow
    QCOMPARE(again.result, WriteOutcome::Result::AlreadyDone);
    QVERIFY2(again.text.contains(write.alreadyDoneText), qPrintable(again.text));
    QVERIFY2(!again.text.contains(QStringLiteral("not there")), qPrintable(again.text));
    QCOMPARE(stateAfterRetry, newState);
    QVERIFY(!attempt.isOpen());
}

void TestRepeatedWrites::askedAgainOnPurpose_data()
{
    QTest::addColumn<QString>("writeName");
    for (const TransactionalWrite &write : TransactionalWrites::all())
        QTest::newRow(qPrintable(write.name)) << write.name;
}

void TestRepeatedWrites::askedAgainOnPurpose()
{
    QFETCH(QString, writeName);
    const TransactionalWrite write = TransactionalWrites::named(writeName);
    const QStringList afterOne = stateAfterRuns(write, 1);
    const QVariant prepared = write.prepareFor(*m_db);
    WriteAttempt attempt;
    const WriteOutcome first = write.call(*m_db, prepared, &attempt);
    QCOMPARE(first.result, WriteOutcome::Result::Done);
    QCOMPARE(TransactionalWrites::snapshot(m_fixture, write), afterOne);

    // The user asks for the same once more, with the first outcome known: a new request.
    const WriteOutcome again = write.call(*m_db, prepared, &attempt);
    QCOMPARE(again.result, write.againOnPurpose);
    if (write.againOnPurpose == WriteOutcome::Result::Done) {
        QVERIFY2(again.text.isEmpty(), qPrintable(again.text));
        QVERIFY(TransactionalWrites::snapshot(m_fixture, write) != afterOne);
    } else {
        QVERIFY2(again.text.contains(write.againText), qPrintable(again.text));
        QCOMPARE(TransactionalWrites::snapshot(m_fixture, write), afterOne);
    }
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
    // Two administrators are two requests: where a request asked for again is made again,
    // both are, one after the other, as if made in turn; elsewhere the data changes once.
    const bool bothMade = write.againOnPurpose == WriteOutcome::Result::Done;
    const QStringList newState = stateAfterRuns(write, bothMade ? 2 : 1);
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
    if (bothMade) {
        QCOMPARE(results, (QStringList{QString(), QString()}));
    } else {
        // One of them made the change; the other was stopped by it and said so.
        QCOMPARE(results.count(QString()), 1);
        const QString refused = results.at(0).isEmpty() ? results.at(1) : results.at(0);
        QVERIFY2(refused.contains(write.againText), qPrintable(refused));
    }
    QCOMPARE(TransactionalWrites::snapshot(m_fixture, write), newState);
}

void TestRepeatedWrites::shiftMovesEachVenueFromWhatWasSeen_data()
{
    QTest::addColumn<QString>("elsewhere");
    QTest::addColumn<int>("expectedResult");
    QTest::addColumn<QStringList>("expectedOffsets");
    // The change moves Victoria (10) and New Zealand (12) on by an hour, from the offsets
    // seen when it was asked for. What happened to them meanwhile:
    QTest::newRow("nothing") << QString() << int(WriteOutcome::Result::Done)
                             << QStringList{"1|11", "2|13", "3|0"};
    // Moved by this very change, asked for elsewhere: left alone, the rest moves.
    QTest::newRow("Victoria moved on by the hour")
        << "UPDATE Venue SET gmtOffsetHours=11 WHERE venueDbId=1" << int(WriteOutcome::Result::Done)
        << QStringList{"1|11", "2|13", "3|0"};
    // Changed otherwise: which way to go is not known, so nothing moves.
    QTest::newRow("New Zealand moved back an hour")
        << "UPDATE Venue SET gmtOffsetHours=11 WHERE venueDbId=2"
        << int(WriteOutcome::Result::Refused) << QStringList{"1|10", "2|11", "3|0"};
    QTest::newRow("New Zealand moved by half an hour")
        << "UPDATE Venue SET gmtOffsetHours=12.5 WHERE venueDbId=2"
        << int(WriteOutcome::Result::Refused) << QStringList{"1|10", "2|12.5", "3|0"};
    QTest::newRow("Victoria moved on by two hours")
        << "UPDATE Venue SET gmtOffsetHours=12 WHERE venueDbId=1"
        << int(WriteOutcome::Result::Refused) << QStringList{"1|12", "2|12", "3|0"};
}

void TestRepeatedWrites::shiftMovesEachVenueFromWhatWasSeen()
{
    QFETCH(QString, elsewhere);
    QFETCH(int, expectedResult);
    QFETCH(QStringList, expectedOffsets);
    const TransactionalWrite shift = TransactionalWrites::named(QStringLiteral("time-zone shift"));
    TransactionalWrites::seed(m_fixture, shift);
    const QVariant seen = shift.prepareFor(*m_db);
    if (!elsewhere.isEmpty())
        QVERIFY(m_fixture.testDb.execute(elsewhere));

    const WriteOutcome outcome = shift.call(*m_db, seen, nullptr);
    QCOMPARE(int(outcome.result), expectedResult);
    if (outcome.result == WriteOutcome::Result::Refused)
        QVERIFY2(outcome.text.contains(QStringLiteral("is no longer what it was")),
                 qPrintable(outcome.text));
    QCOMPARE(m_fixture.rows(QStringLiteral("SELECT venueDbId, gmtOffsetHours FROM Venue ORDER BY 1")),
             expectedOffsets);
}

TARN_TEST_MAIN(TestRepeatedWrites)
#include "tst_RepeatedWrites.moc"
