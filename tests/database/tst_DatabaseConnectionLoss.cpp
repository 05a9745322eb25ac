#include "DatabaseTestFixture.h"
#include "DeploymentConfig.h"
#include "MysqlDropProxy.h"
#include "TestEnvironment.h"
#include "VisibleVenues.h"

#include <QApplication>
#include <QtCrypto>
#include <QtTest>

#include <functional>

// Every write that runs in a transaction, with its connection dropped at each command it
// sends (before the command reaches the server, or after the server answered it): the
// database afterwards holds either the old rows with an error told, or the whole new change,
// never a mix; a lost answer to the COMMIT is told as an unknown outcome; and the next call
// on the same object works.
class TestDatabaseConnectionLoss : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dropAtEachCommand_data();
    void dropAtEachCommand();

private:
    // One transactional write: the rows it starts from, the rows it may change (without the
    // columns stamped with the current time), and the call, which gives its error text.
    struct Write
    {
        QString name;
        QStringList tables; // emptied before each run, so ids start again
        QString seed;
        QStringList snapshotQueries;
        std::function<QString(Database &)> call;
    };
    QList<Write> writes() const;
    Write write(const QString &name) const;
    void seed(const Write &write);
    QStringList snapshot(const Write &write);

    DatabaseTestFixture m_fixture;
    std::unique_ptr<MysqlDropProxy> m_proxy;
    std::unique_ptr<Database> m_db;
    // The rows after an undisturbed run of each write.
    QMap<QString, QStringList> m_newState;
};

Q_DECLARE_METATYPE(MysqlDropProxy::Drop)

namespace {

const QString MaySaved = QStringLiteral("may have been saved: check before trying again");

GuestListData partyGuestList()
{
    GuestListData guests;
    guests.partyProductDbId = 101;
    guests.partyProductPrice = 300;
    guests.partyGuestsIncluded = 10;
    guests.guestsRecorded = 20;
    guests.nonPartyWristbands = 2;
    guests.overAgeProductDbId = 103;
    guests.overAgeProductPrice = 15;
    guests.overAgeQuantity = 3;
    guests.underAgeProductDbId = 104;
    guests.underAgeProductPrice = 12;
    guests.cateredPartyProductDbId = 105;
    guests.cateredPartyProductPrice = 25;
    guests.cateredPartyQuantity = 2;
    guests.totalPeople = 13;
    guests.totalWristbands = 13;
    return guests;
}

} // namespace

QList<TestDatabaseConnectionLoss::Write> TestDatabaseConnectionLoss::writes() const
{
    const QString productColumns = QStringLiteral(
        "SELECT venueProductDbId, venueDbId, name, sortOrder, numberOfPeople, numberOfWristbands, "
        "price, active, oldVenueProductDbId, colourCode, extraTextForWristband FROM Product "
        "ORDER BY venueProductDbId");
    const QString products = QStringLiteral(
        "INSERT INTO Product (venueProductDbId, venueDbId, name, sortOrder, numberOfPeople, "
        "numberOfWristbands, price, dateTimeUTCAdded, active, colourCode) VALUES "
        "(1, 11, 'Entry', 1, 1, 1, 15.5, '2020-01-01 00:00:00', 1, '255:0:0'), "
        "(2, 11, 'Party', 2, 10, 10, 250, '2020-01-01 00:00:00', 1, '0:255:0'), "
        "(3, 22, 'Old entry', 1, 1, 1, 10, '2019-01-01 00:00:00', 1, '9:9:9');\n");

    QList<Write> list;
    list << Write{
        QStringLiteral("party finalisation"),
        {QStringLiteral("`Order`"), QStringLiteral("OrderProduct"),
         QStringLiteral("GuestListData"), QStringLiteral("NoShow")},
        QStringLiteral(R"SQL(
INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, messagePrinted, preBooked,
    preBookedIsFinalised, numWristbandsPrinted, passportStamped, numToysRedeemed, postponeInvoice,
    ordersToAddDbId) VALUES (500, 8, '2024-05-04 01:00:00', 'Happy 7th Sam', 1, 0, 0, 1, 2, 1, 77);
INSERT INTO OrderProduct (orderDbId, venueDbId, venueProductDbId, numberOfPeople,
    numberOfWristbands, price, returningCustomer) VALUES
  (500, 8, 101, 10, 10, 300, 1), (500, 8, 102, 2, 2, 20, 0), (500, 8, 106, 0, 0, -100, 0);
INSERT INTO GuestListData (orderDbId, venueDbId, guestsRecorded, overAgeQuantity,
    underAgeQuantity, cateredPartyQuantity) VALUES (500, 8, 11, 0, 0, 0)
)SQL"),
        {QStringLiteral("SELECT orderDbId, venueDbId, dateTimeUTC, messagePrinted, preBooked, "
                        "preBookedIsFinalised, numWristbandsPrinted, removedByCustomer, "
                        "reasonRemoved, replacedByOrderDbId FROM `Order` ORDER BY orderDbId"),
         QStringLiteral("SELECT orderDbId, venueProductDbId, numberOfPeople, numberOfWristbands, "
                        "price FROM OrderProduct ORDER BY orderProductDbId"),
         QStringLiteral("SELECT * FROM GuestListData ORDER BY 1"),
         QStringLiteral("SELECT * FROM NoShow ORDER BY 1")},
        [](Database &db) {
            db.venueId = 8;
            qint64 newOrder = 0;
            const QString error = db.finaliseGuestListData(500, partyGuestList(), 4, newOrder);
            // An id is handed out exactly when the finalisation is known to be stored.
            if (error.isEmpty() != (newOrder > 0))
                return QStringLiteral("WRONG ID %1 for the outcome: %2").arg(newOrder).arg(error);
            return error;
        }};
    list << Write{
        QStringLiteral("compliance submission"),
        {QStringLiteral("ComplianceSubmission"), QStringLiteral("ComplianceSubmissionResponse")},
        QString(),
        {QStringLiteral("SELECT complianceSubmissionDbId, venueDbId, managerOnDuty, "
                        "tarnConsoleStateAtSubmission, additionalComments FROM "
                        "ComplianceSubmission ORDER BY 1"),
         QStringLiteral("SELECT * FROM ComplianceSubmissionResponse ORDER BY 1")},
        [](Database &db) {
            db.venueId = 8;
            ComplianceSubmissionRecord submission;
            submission.managerOnDuty = QStringLiteral("Ana");
            submission.tarnConsoleStateAtSubmission = QStringLiteral("Completed");
            submission.additionalComments = QStringLiteral("All fine");
            submission.updatedDateTimeUTC = QDateTime(QDate(2024, 5, 4), QTime(9, 0), Qt::UTC);
            submission.responses = {{1, QStringLiteral("Yes"), QString()},
                                    {2, QStringLiteral("No"), QStringLiteral("Bo")}};
            int id = -1;
            const bool stored = db.submitCompliance(submission, id);
            if (stored != (id > 0))
                return QStringLiteral("WRONG ID %1 for the outcome: %2").arg(id).arg(db.lastError);
            return stored ? QString() : db.lastError;
        }};
    list << Write{QStringLiteral("product edit"), {QStringLiteral("Product")}, products, {productColumns}, [](Database &db) {
                      db.venueId = 11;
                      return db.updateProductDetails(1, QStringLiteral("Entry+"),
                                                     QStringLiteral("1:2:3"), 17, 1, 1,
                                                     QStringLiteral("Socks"))
                          ? QString()
                          : db.lastError;
                  }};
    list << Write{QStringLiteral("time-zone shift"), {QStringLiteral("Venue")},
                  QStringLiteral("INSERT INTO Venue (venueDbId, name, country, region, "
                                 "gmtOffsetHours) VALUES (1, 'A', 'Australia', 'Victoria', 10), "
                                 "(2, 'B', 'New Zealand', '', 12), (3, 'C', 'Test', 'Nowhere', 0)"),
                  {QStringLiteral("SELECT venueDbId, gmtOffsetHours FROM Venue ORDER BY 1")},
                  [](Database &db) {
                      QMap<int, VenueRecord> every;
                      for (int id : {1, 2, 3})
                          every[id].venueDbId = id;
                      return db.adjustGmtOffsetForRegionsAndCountries(
                                 {QStringLiteral("Victoria")}, {QStringLiteral("New Zealand")}, 1,
                                 VisibleVenues(every))
                          ? QString()
                          : db.lastError;
                  }};
    list << Write{QStringLiteral("product copy"), {QStringLiteral("Product")}, products, {productColumns}, [](Database &db) {
                      db.copyVenueProducts(11, 22);
                      return db.lastError;
                  }};
    list << Write{QStringLiteral("checklist copy"), {QStringLiteral("VenueComplianceQuestion")},
                  QStringLiteral("INSERT INTO VenueComplianceQuestion (venueDbId, "
                                 "complianceQuestionDbId, sortOrder, enabled) VALUES "
                                 "(11, 101, 1, 1), (11, 102, 2, 1), (22, 201, 1, 1)"),
                  {QStringLiteral("SELECT * FROM VenueComplianceQuestion ORDER BY 1")},
                  [](Database &db) {
                      db.copyVenueCompliance(11, 22);
                      return db.lastError;
                  }};
    return list;
}

TestDatabaseConnectionLoss::Write TestDatabaseConnectionLoss::write(const QString &name) const
{
    for (const Write &candidate : writes()) {
        if (candidate.name == name)
            return candidate;
    }
    return Write();
}

void TestDatabaseConnectionLoss::seed(const Write &write)
{
    QString error;
    QString sql;
    for (const QString &table : write.tables)
        sql += QStringLiteral("TRUNCATE %1;\n").arg(table);
    QVERIFY2(m_fixture.testDb.execute(sql + write.seed, &error), qPrintable(error));
}

QStringList TestDatabaseConnectionLoss::snapshot(const Write &write)
{
    QStringList rows;
    for (const QString &query : write.snapshotQueries)
        rows << query << m_fixture.rows(query);
    return rows;
}

void TestDatabaseConnectionLoss::initTestCase()
{
    if (!m_fixture.testDb.isAvailable())
        QSKIP(qPrintable(m_fixture.testDb.skipReason()));
    m_proxy = std::make_unique<MysqlDropProxy>(m_fixture.testDb.host(), m_fixture.testDb.port());
    QVERIFY(m_proxy->isListening());
    // The program's connection goes through the proxy; the fixture's checks go straight.
    m_fixture.testDb.configureDeployment();
    DeploymentConfig::instance().setValue(QStringLiteral("database/host"),
                                          QStringLiteral("127.0.0.1"));
    DeploymentConfig::instance().setValue(QStringLiteral("database/port"),
                                          QString::number(m_proxy->port()));
    QString error;
    m_db = Database::fromDeployment(nullptr, &error);
    QVERIFY2(m_db && m_db->lastError.isEmpty(), qPrintable(error));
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
    for (const Write &write : writes()) {
        seed(write);
        m_proxy->reset();
        const QString error = write.call(*m_db);
        QVERIFY2(error.isEmpty(), qPrintable(write.name + QStringLiteral(": ") + error));
        m_newState.insert(write.name, snapshot(write));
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
    const Write write = this->write(writeName);
    seed(write);
    const QStringList oldState = snapshot(write);
    const QStringList newState = m_newState.value(writeName);
    QVERIFY(oldState != newState);

    m_proxy->reset();
    m_proxy->dropAt(commandText, occurrence, drop);
    const QString error = write.call(*m_db);
    QVERIFY2(m_proxy->hasDropped(), qPrintable(m_proxy->commands().join(QLatin1Char('\n'))));
    const QStringList state = snapshot(write);

    QVERIFY2(!error.startsWith(QLatin1String("WRONG ID")), qPrintable(error));
    if (commandText == QLatin1String("query: COMMIT")) {
        // Whether the COMMIT reached the server, the program cannot know: it says so. The
        // server stored the change exactly when it got the COMMIT.
        QCOMPARE(state, drop == MysqlDropProxy::Drop::AfterAnswer ? newState : oldState);
        QVERIFY2(error.contains(MaySaved), qPrintable(error));
    } else {
        // Any other drop comes before the commit: nothing of the change is stored, and the
        // failure is told (not as an unknown outcome).
        QCOMPARE(state, oldState);
        QVERIFY(!error.isEmpty());
        QVERIFY2(!error.contains(MaySaved), qPrintable(error));
    }

    // The next call on the same object works and stores the whole change.
    m_proxy->reset();
    seed(write);
    const QString again = write.call(*m_db);
    QVERIFY2(again.isEmpty(), qPrintable(again));
    QCOMPARE(snapshot(write), newState);
}

TARN_TEST_MAIN(TestDatabaseConnectionLoss)
#include "tst_DatabaseConnectionLoss.moc"
