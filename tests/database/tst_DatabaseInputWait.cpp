#include "ConsoleTestDatabase.h"
#include "DatabaseTestFixture.h"
#include "GuestListData.h"
#include "QtAppTestMain.h"
#include "TARNConsoleDB_Public.h"
#include "TestBudgets.h"
#include "UserDuringWork.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

enum class SlowOperation { GmtShift, GuestListSave, ConsoleSerialLookup };

// How long the server takes over the slow statement, in seconds as SLEEP takes them. The input
// planned for the statement's time comes a second after it begins, and the input planned for
// after it two seconds after it ends: margins that the program's own work around the statement
// keeps on a busy machine (at a load of 50 that work took more than the 0.8 s left before).
const char *const ServerTime = "3";
// The command's plain work before it reaches the database.
const int PlainWorkMs = 300;
const qint64 GuestListOrder = 7;

} // namespace

Q_DECLARE_METATYPE(SlowOperation)

// Input while a command waits on a real, slow statement of the head-office or the console
// database. What the user typed during the command's plain work before the statement comes
// in after it and is kept; what was typed, tapped or committed by an input method while the
// server worked is dropped.
class TestDatabaseInputWait : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void inputDuringASlowStatementIsDropped_data();
    void inputDuringASlowStatementIsDropped();

private:
    // Makes the operation's statement slow on the server and returns the operation, which
    // tells whether it did its work.
    std::function<bool()> slowOperation(SlowOperation which);

    DatabaseTestFixture m_fixture;
    std::unique_ptr<ConsoleTestDatabase> m_consoleDb;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TARNConsoleDB_Public> m_console;
};

void TestDatabaseInputWait::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_fixture.testDb);
    m_consoleDb = std::make_unique<ConsoleTestDatabase>();
    QVERIFY2(m_consoleDb->isAvailable(), qPrintable(m_consoleDb->unavailableReason()));
    m_db = m_fixture.open();
    QVERIFY(m_db && m_db->lastError.isEmpty());
    m_consoleDb->configureConsoleDeployment();
    m_console = std::make_unique<TARNConsoleDB_Public>(
        QLatin1String(TARNConsoleDB_Public::MySQLServer));
    QVERIFY2(m_console->db.isOpen(), qPrintable(m_console->lastError));

    QString error;
    QVERIFY2(m_fixture.testDb.execute(
                 QStringLiteral("INSERT INTO Venue (venueDbId, name, userId, country, region, "
                                "gmtOffsetHours) VALUES (1, 'Canberra', 'u1', 'Australia', "
                                "'ACT', 10);\n"
                                "INSERT INTO GuestListData (orderDbId, venueDbId, guestsRecorded) "
                                "VALUES (%1, %2, 0);")
                     .arg(GuestListOrder)
                     .arg(m_db->venueId),
                 &error),
             qPrintable(error));
    QVERIFY2(m_consoleDb->execute(QStringLiteral("INSERT INTO StadiumEquipment (stadiumId, "
                                                 "serialNumber) VALUES (3, 'S-100');"),
                                  &error),
             qPrintable(error));
}

void TestDatabaseInputWait::cleanup()
{
    m_fixture.testDb.execute(QStringLiteral("DROP TRIGGER IF EXISTS tst_slow_statement"));
    if (m_consoleDb->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.VIEWS "
                                           "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = "
                                           "'StadiumEquipment'"))
            .toInt()
        > 0) {
        m_consoleDb->execute(QStringLiteral("DROP VIEW StadiumEquipment;\n"
                                            "RENAME TABLE StadiumEquipment_rows TO "
                                            "StadiumEquipment;"));
    }
}

std::function<bool()> TestDatabaseInputWait::slowOperation(SlowOperation which)
{
    // A trigger that sleeps holds up the write; a view over a sleeping derived table holds up
    // the read.
    const QString slowUpdate = QStringLiteral("CREATE TRIGGER tst_slow_statement BEFORE UPDATE "
                                              "ON %1 FOR EACH ROW SET NEW.%2 = NEW.%2 + "
                                              "SLEEP(%3)");
    const QString server = QLatin1String(ServerTime);
    TestDatabase *database = &m_fixture.testDb;
    QString slowing;
    std::function<bool()> operation;
    switch (which) {
    case SlowOperation::GmtShift:
        slowing = slowUpdate.arg(QStringLiteral("Venue"), QStringLiteral("gmtOffsetHours"), server);
        // An operation that makes sure its connection is open first.
        operation = [this] {
            return m_db->adjustGmtOffsetForRegions({QStringLiteral("ACT")}, 1);
        };
        break;
    case SlowOperation::GuestListSave:
        slowing = slowUpdate.arg(QStringLiteral("GuestListData"), QStringLiteral("guestsRecorded"),
                                 server);
        // An operation that runs its statement without reconnecting first.
        operation = [this] {
            GuestListData guestList;
            guestList.guestsRecorded = 5;
            return m_db->saveGuestListData(GuestListOrder, guestList).isEmpty();
        };
        break;
    case SlowOperation::ConsoleSerialLookup:
        database = m_consoleDb.get();
        slowing = QStringLiteral("RENAME TABLE StadiumEquipment TO StadiumEquipment_rows;\n"
                                 "CREATE VIEW StadiumEquipment AS SELECT held.* FROM "
                                 "StadiumEquipment_rows AS held, (SELECT SLEEP(%1) AS pause) AS "
                                 "slow;")
                      .arg(server);
        // A statement on the console connection.
        operation = [this] {
            return m_console->findEquipmentBySerialNumber(QStringLiteral("S-100"))
                   == QSet<int>{3};
        };
        break;
    }
    QString error;
    if (!database->execute(slowing, &error)) {
        qWarning().noquote() << "The statement could not be made slow:" << error;
        return [] { return false; };
    }
    return operation;
}

void TestDatabaseInputWait::inputDuringASlowStatementIsDropped_data()
{
    QTest::addColumn<SlowOperation>("operation");
    QTest::addColumn<bool>("byClick");
    QTest::newRow("head office, connection checked, by click") << SlowOperation::GmtShift << true;
    QTest::newRow("head office, connection checked, by timer") << SlowOperation::GmtShift << false;
    QTest::newRow("head office, no reconnect, by click") << SlowOperation::GuestListSave << true;
    QTest::newRow("console connection, by click") << SlowOperation::ConsoleSerialLookup << true;
    QTest::newRow("console connection, by timer") << SlowOperation::ConsoleSerialLookup << false;
}

void TestDatabaseInputWait::inputDuringASlowStatementIsDropped()
{
    QFETCH(SlowOperation, operation);
    QFETCH(bool, byClick);

    const std::function<bool()> operate = slowOperation(operation);
    QDialog window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    auto *button = new QPushButton(QStringLiteral("Go"), &window);
    // Clicking it leaves the keyboard with the field.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    layout->addWidget(field);
    layout->addWidget(button);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    UserDuringWork::click(field);
    QVERIFY(field->hasFocus());

    // Planned from the moment the command starts; the statement reaches the server after
    // the plain work and takes ServerTime there.
    UserDuringWork user;
    user.keyAt(100, Qt::Key_A, QStringLiteral("a"));
    user.keyAt(150, Qt::Key_B, QStringLiteral("b"));
    user.keyAt(1300, Qt::Key_C, QStringLiteral("c"));
    user.tapAt(1350, button);
    user.commitTextAt(1400, field, QStringLiteral("日本"));
    user.keyAt(5300, Qt::Key_D, QStringLiteral("d"));
    user.commitTextAt(5700, field, QStringLiteral("é"));
    int runs = 0;
    bool done = false;
    const auto command = [&] {
        if (++runs > 1)
            return;
        user.play();
        QThread::msleep(PlainWorkMs);
        done = operate();
    };
    connect(button, &QPushButton::clicked, &window, command);
    if (byClick)
        UserDuringWork::click(button);
    else
        QTimer::singleShot(0, &window, command);
    QTRY_VERIFY2_WITH_TIMEOUT(runs > 0, "the command did not start", TestBudgets::ComingMs);
    QVERIFY2(user.finishPlaying(), "the input was not taken");
    QVERIFY2(done, "the operation failed");
    QCOMPARE(field->text(), QStringLiteral("abdé"));
    QCOMPARE(runs, 1);
}

TARN_QTAPP_TEST_MAIN(TestDatabaseInputWait)
#include "tst_DatabaseInputWait.moc"
