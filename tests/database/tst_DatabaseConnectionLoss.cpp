#include "DatabaseTestFixture.h"
#include "DeploymentConfig.h"
#include "MysqlDropProxy.h"
#include "TestEnvironment.h"
#include "TransactionalWrites.h"

#include <QApplication>
#include <QtCrypto>
#include <QtTest>

#include <functional>

// Every write that runs in a transaction, with its connection dropped at each command it
// sends (before the command reaches the server, or after the server answered it): the
// database afterwards holds either the old rows with an error told, or the whole new change,
// never a mix; a lost answer to the COMMIT is told as an unknown outcome; and the user's next
// try of the same attempt, on the same object, leaves the whole change stored once.
class TestDatabaseConnectionLoss : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dropAtEachCommand_data();
    void dropAtEachCommand();

private:
    using Write = TransactionalWrite;

    DatabaseTestFixture m_fixture;
    std::unique_ptr<MysqlDropProxy> m_proxy;
    std::unique_ptr<Database> m_db;
    // The rows after an undisturbed run of each write.
    QMap<QString, QStringList> m_newState;
};

Q_DECLARE_METATYPE(MysqlDropProxy::Drop)

void TestDatabaseConnectionLoss::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_fixture.testDb);
    // The program's connection goes through the proxy; the fixture's checks go straight.
    QString error;
    QVERIFY2(TransactionalWrites::openThroughProxy(m_fixture, m_proxy, m_db, &error),
             qPrintable(error));
    DatabaseTestFixture::setUtcOffsetSeconds(0);
}

void TestDatabaseConnectionLoss::dropAtEachCommand_data()
{
    QTest::addColumn<QString>("writeName");
    QTest::addColumn<QString>("commandText");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<MysqlDropProxy::Drop>("drop");

    // Each write runs once undisturbed: its commands are the drop points, its rows the new
    // state. The drop points run from the transaction's start to its commit.
    for (const Write &write : TransactionalWrites::all()) {
        TransactionalWrites::seed(m_fixture, write);
        const QVariant prepared = write.prepareFor(*m_db);
        m_proxy->reset();
        WriteAttempt attempt;
        const WriteOutcome outcome = write.call(*m_db, prepared, &attempt);
        QVERIFY2(outcome.result == WriteOutcome::Result::Done,
                 qPrintable(write.name + QStringLiteral(": ") + outcome.text));
        m_newState.insert(write.name, TransactionalWrites::snapshot(m_fixture, write));
        const QStringList commands = m_proxy->commands();
        int begin = 0;
        while (begin < commands.size()
               && !commands.at(begin).startsWith(QLatin1String("query: BEGIN"))
               && !commands.at(begin).startsWith(QLatin1String("query: START TRANSACTION")))
            ++begin;
        const int commit = commands.indexOf(QStringLiteral("query: COMMIT"));
        QVERIFY2(begin < commands.size() && commit > begin, qPrintable(commands.join(QLatin1Char('\n'))));
        for (int i = begin; i <= commit; ++i) {
            // A statement close has no answer: a drop after it is the drop before the next.
            const bool closing = commands.at(i) == QLatin1String("close statement");
            for (const auto drop : {MysqlDropProxy::Drop::BeforeCommand,
                                    MysqlDropProxy::Drop::AfterAnswer}) {
                if (closing && drop == MysqlDropProxy::Drop::AfterAnswer)
                    continue;
                const bool before = drop == MysqlDropProxy::Drop::BeforeCommand;
                // The how-manieth command of its kind it is.
                const int occurrence = commands.mid(0, i + 1).count(commands.at(i));
                QTest::addRow("%s, %s #%d %s", qPrintable(write.name),
                              before ? "before" : "after the answer to", i + 1,
                              qPrintable(commands.at(i)))
                    << write.name << commands.at(i) << occurrence << drop;
            }
        }
    }
}

void TestDatabaseConnectionLoss::dropAtEachCommand()
{
    QFETCH(QString, writeName);
    QFETCH(QString, commandText);
    QFETCH(int, occurrence);
    QFETCH(MysqlDropProxy::Drop, drop);
    const Write write = TransactionalWrites::named(writeName);
    TransactionalWrites::seed(m_fixture, write);
    const QVariant prepared = write.prepareFor(*m_db);
    const QStringList oldState = TransactionalWrites::snapshot(m_fixture, write);
    const QStringList newState = m_newState.value(writeName);
    QVERIFY(oldState != newState);

    m_proxy->reset();
    m_proxy->dropAt(commandText, occurrence, drop);
    WriteAttempt attempt;
    const WriteOutcome outcome = write.call(*m_db, prepared, &attempt);
    QVERIFY2(m_proxy->hasDropped(), qPrintable(m_proxy->commands().join(QLatin1Char('\n'))));
    const QStringList state = TransactionalWrites::snapshot(m_fixture, write);

    // Nothing is named as stored that is not known to be.
    QCOMPARE(outcome.storedId > 0, write.namesWhatItStores && outcome.isStored());
    QVERIFY(!outcome.isStored());
    if (commandText == QLatin1String("query: COMMIT")) {
        // Whether the COMMIT reached the server, the program cannot know: it says so. The
        // server stored the change exactly when it got the COMMIT.
        QCOMPARE(state, drop == MysqlDropProxy::Drop::AfterAnswer ? newState : oldState);
        QCOMPARE(outcome.result, WriteOutcome::Result::Unknown);
        QVERIFY2(outcome.text.contains(TransactionalWrites::MaySavedText), qPrintable(outcome.text));
    } else {
        // Any other drop comes before the commit: nothing of the change is stored, and the
        // failure is told (not as an unknown outcome).
        QCOMPARE(state, oldState);
        QCOMPARE(outcome.result, WriteOutcome::Result::Failed);
        QVERIFY(!outcome.text.isEmpty());
        QVERIFY2(!outcome.text.contains(TransactionalWrites::MaySavedText), qPrintable(outcome.text));
    }

    // The user tries again: the same object works, and the data holds the whole change once,
    // whether the first try had stored it or not. A try that stored nothing may still have
    // used up keys; the same rows loaded again let the keys be those of an undisturbed run.
    if (state == oldState)
        TransactionalWrites::seed(m_fixture, write);
    m_proxy->reset();
    const WriteOutcome again = write.call(*m_db, prepared, &attempt);
    QVERIFY2(again.isStored(), qPrintable(again.text));
    QCOMPARE(TransactionalWrites::snapshot(m_fixture, write), newState);
    QVERIFY(!attempt.isOpen());
}

TARN_TEST_MAIN(TestDatabaseConnectionLoss)
#include "tst_DatabaseConnectionLoss.moc"
