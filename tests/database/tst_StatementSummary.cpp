/*
 * Feeds SQL texts to StatementSummary and compares its short text and its flags with what each row
 * expects. Qt Test runs summaries() once per row of summaries_data(), and each run builds a new
 * summary from the statement alone, so no row depends on another and no database is opened.
 */
#include "StatementSummary.h"
#include "TestEnvironment.h"

#include <QtCrypto>
#include <QtTest>

// Statements told at a glance, as the demo's read test names the reads it fails and tells
// reads from writes: the kind, the table written and the tables read, whatever values,
// conditions, functions and literals the statement holds.
class TestStatementSummary : public QObject
{
    Q_OBJECT

private slots:
    void summaries_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("query");
        // Not the opposite of "query": the temporary table and START TRANSACTION rows expect false
        // for both.
        QTest::addColumn<bool>("changesRows");

        QTest::newRow("a select with a join")
            << "SELECT v.name, o.price FROM Venue v LEFT JOIN `Order` o ON o.venueDbId = v.venueDbId WHERE v.venueDbId = ?"
            << "SELECT FROM Venue, Order" << true << false;
        QTest::newRow("a database's name is left out, the server's own is kept")
            << "SELECT * FROM `tarn_demo`.`Venue` JOIN information_schema.TABLES t ON 1"
            << "SELECT FROM Venue, information_schema.TABLES" << true << false;
        // Of the three FROMs here only the last is followed by a table, so the text names Order
        // alone, without its backquotes.
        QTest::newRow("FROM in a function names no table")
            << "SELECT EXTRACT(YEAR FROM dateTimeUTC), TRIM(LEADING ' ' FROM name) FROM `Order`"
            << "SELECT FROM Order" << true << false;
        // Tables are listed in the order they appear in the statement, so Staff_1 from the select
        // list comes before Venue.
        QTest::newRow("a subquery's tables count, a derived table's name does not")
            << "SELECT COALESCE((SELECT MAX(x) FROM Staff_1), 0) FROM (SELECT * FROM Venue) AS v"
            << "SELECT FROM Staff_1, Venue" << true << false;
        // The closing line break ends the "--" comment; double quotes hold a literal here, unlike
        // backquotes.
        QTest::newRow("literals and comments are no tables")
            << "SELECT 'FROM Fake' AS a /* FROM Other */, \"x FROM y\" FROM Product -- FROM Gone\n"
            << "SELECT FROM Product" << true << false;
        // The expression's own name counts as a table read, and is listed once although two FROMs
        // name it.
        QTest::newRow("a common table expression")
            << "WITH RECURSIVE week(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM week WHERE n < 6) SELECT n FROM week"
            << "SELECT FROM week" << true << false;
        QTest::newRow("a statement without a table") << "SELECT 1" << "SELECT" << true << false;
        QTest::newRow("an insert") << "INSERT INTO WriteAttempt (id) VALUES (?)" << "INSERT INTO WriteAttempt" << false << true;
        // IGNORE is dropped, and the table written comes before those read.
        QTest::newRow("an insert from a select")
            << "INSERT IGNORE INTO Total (a) SELECT SUM(price) FROM OrderLine" << "INSERT INTO Total SELECT FROM OrderLine"
            << false << true;
        QTest::newRow("an update") << "UPDATE Venue SET gmtOffsetHours = ? WHERE region = ?" << "UPDATE Venue" << false << true;
        QTest::newRow("a delete") << "DELETE FROM WriteAttempt WHERE attemptedDateTimeUTC < ?" << "DELETE FROM WriteAttempt"
                                  << false << true;
        QTest::newRow("a replace") << "REPLACE INTO Setting (name) VALUES ('a')" << "REPLACE INTO Setting" << false << true;
        // Filling a temporary table does not count as changing rows, though the statement writes
        // what it selects.
        QTest::newRow("a temporary table filled")
            << "CREATE TEMPORARY TABLE Lines AS SELECT o.venueDbId FROM `Order` o JOIN OrderProduct p ON 1"
            << "CREATE TEMPORARY TABLE Lines SELECT FROM Order, OrderProduct" << false << false;
        QTest::newRow("a transaction's start") << "START TRANSACTION" << "START" << false << false;
    }

    void summaries()
    {
        QFETCH(QString, statement);
        QFETCH(QString, text);
        QFETCH(bool, query);
        QFETCH(bool, changesRows);
        const StatementSummary summary(statement);
        QCOMPARE(summary.text(), text);
        QCOMPARE(summary.isQuery(), query);
        QCOMPARE(summary.changesRows(), changesRows);
        // Expected value comes from the statement's own first words, so a new row needs no column
        // for it but must spell them in capitals.
        QCOMPARE(summary.createsTemporaryTable(), statement.startsWith(QLatin1String("CREATE TEMPORARY")));
    }
};

TARN_TEST_MAIN(TestStatementSummary)

#include "tst_StatementSummary.moc"
