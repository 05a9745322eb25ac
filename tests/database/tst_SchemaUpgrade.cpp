#include "TestDatabase.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QtCrypto>
#include <QtTest>
#include <QSqlError>
#include <QSqlQuery>

// The upgrade file of the head-office schema: a database made from an earlier schema file
// ends up with the tables, columns and keys of the current one, its rows kept, however often
// it runs.
class TestSchemaUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void upgradeGivesTheSchemaKeys_data();
    void upgradeGivesTheSchemaKeys();

private:
    static QStringList sortedRows(TestDatabase &db, const QString &sql);
    static QStringList keys(TestDatabase &db);
    static QStringList columns(TestDatabase &db);

    TestDatabase m_current;
};

const QString upgradeFile = QStringLiteral("/database/schema/headoffice-upgrade.sql");

void TestSchemaUpgrade::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_current);
}

// The first column of every row of an information_schema query on db's own tables, sorted.
QStringList TestSchemaUpgrade::sortedRows(TestDatabase &db, const QString &sql)
{
    QSqlQuery query(db.connection(QStringLiteral("schema-") + db.databaseName()));
    if (!query.exec(sql))
        qWarning() << query.lastError().text();
    QStringList list;
    while (query.next())
        list << query.value(0).toString();
    list.sort();
    return list;
}

// Every key of every table, one entry per key: "Table.key(column, column, ...)".
QStringList TestSchemaUpgrade::keys(TestDatabase &db)
{
    return sortedRows(db, QStringLiteral(
        "SELECT CONCAT(TABLE_NAME, '.', INDEX_NAME, '(', "
        "GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX SEPARATOR ', '), ')', "
        "IF(NON_UNIQUE = 0, ' unique', '')) FROM information_schema.STATISTICS "
        "WHERE TABLE_SCHEMA = DATABASE() GROUP BY TABLE_NAME, INDEX_NAME, NON_UNIQUE"));
}

// Every column of every table with its type, nullability, default and collation.
QStringList TestSchemaUpgrade::columns(TestDatabase &db)
{
    return sortedRows(db, QStringLiteral(
        "SELECT CONCAT_WS(' ', TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, "
        "IFNULL(COLUMN_DEFAULT, '(none)'), IFNULL(COLLATION_NAME, '')) FROM "
        "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()"));
}

void TestSchemaUpgrade::upgradeGivesTheSchemaKeys_data()
{
    QTest::addColumn<QString>("makeOlder");
    QTest::newRow("before the report keys")
        << QStringLiteral("ALTER TABLE `Order` DROP KEY `Order_dateTimeUTC_venue_idx`, "
                          "DROP KEY `Order_ordersToAddDbId_dateTimeUTC_idx`, "
                          "ADD KEY `Order_ordersToAddDbId_idx` (`ordersToAddDbId`)");
    QTest::newRow("before the write attempts") << QStringLiteral("DROP TABLE `WriteAttempt`");
    QTest::newRow("one key already added")
        << QStringLiteral("ALTER TABLE `Order` DROP KEY `Order_dateTimeUTC_venue_idx`");
    QTest::newRow("already up to date") << QString();
}

void TestSchemaUpgrade::upgradeGivesTheSchemaKeys()
{
    QFETCH(QString, makeOlder);
    TestDatabase older;
    QVERIFY2(older.isAvailable(), qPrintable(older.unavailableReason()));
    QString error;
    QVERIFY2(older.execute(QStringLiteral("INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, ordersToAddDbId) "
                                          "VALUES (1, 1, '2024-03-10 01:00:00', NULL), "
                                          "(2, 1, '2024-03-10 02:00:00', 7)"),
                           &error),
             qPrintable(error));
    if (!makeOlder.isEmpty()) {
        QVERIFY2(older.execute(makeOlder, &error), qPrintable(error));
        QVERIFY(keys(older) != keys(m_current));
    }

    // Twice: the second run finds everything in place and must change nothing.
    for (int run = 0; run < 2; ++run) {
        QVERIFY2(older.executeFile(TestEnvironment::sourceDir() + upgradeFile, &error), qPrintable(error));
        QCOMPARE(keys(older), keys(m_current));
        QCOMPARE(columns(older), columns(m_current));
        // Attempts noted after the first run stay.
        if (run == 0)
            QVERIFY2(older.execute(QStringLiteral("INSERT INTO `WriteAttempt` (attemptId, storedId) "
                                                  "VALUES ('kept', 7)"),
                                   &error),
                     qPrintable(error));
    }
    QCOMPARE(older.scalar(QStringLiteral("SELECT storedId FROM `WriteAttempt` WHERE attemptId = 'kept'")).toInt(), 7);
    QCOMPARE(older.scalar(QStringLiteral("SELECT COUNT(*) FROM `Order`")).toInt(), 2);
    QCOMPARE(older.scalar(QStringLiteral("SELECT orderDbId FROM `Order` WHERE ordersToAddDbId = 7")).toInt(), 2);
}

TARN_TEST_MAIN(TestSchemaUpgrade)
#include "tst_SchemaUpgrade.moc"
