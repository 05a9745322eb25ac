/*
 * Checks three SQL helpers: building a SELECT from lists of parts, giving back an executed query's
 * text with its bound values written in, and reading a date and time from a database value. The
 * first and last are table-driven: each _data() function fills the rows that the slot of the same
 * name fetches. The middle one runs its queries on a real connection before asking for their text.
 * Statements are compared whole, so every blank and line break in the expected strings counts.
 */
#include "SqlHelpers.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtCrypto>
#include <QtTest>

class TestSqlHelpers : public QObject
{
    Q_OBJECT

private slots:
    void selectStatementText_data()
    {
        // Each row below streams its values in the order of these columns, and QFETCH finds them
        // by these names and types.
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QStringList>("conditions");
        QTest::addColumn<QStringList>("groupings");
        QTest::addColumn<QStringList>("orderings");
        QTest::addColumn<QString>("expected");

        QTest::newRow("two columns, one ordering")
            << QStringList{"a", "b"} << QStringList{"T"} << QStringList() << QStringList()
            << QStringList{"a DESC"}
            << QString(" SELECT a,\n     b \n  FROM T \n  ORDER BY  a DESC ");
        // Without columns the SELECT keyword is left out as well, so the text starts with the line
        // break before FROM.
        QTest::newRow("no columns starts with FROM line")
            << QStringList() << QStringList{"T"} << QStringList() << QStringList() << QStringList()
            << QString("\n  FROM T ");
        // Empty conditions are dropped before the keywords are placed: x=1 is second in the list
        // but the first one kept, so it gets WHERE, and y=? gets AND.
        QTest::newRow("empty conditions skipped")
            << QStringList{"a"} << QStringList{"T"} << QStringList{"", "x=1", "", "y=?"}
            << QStringList() << QStringList()
            << QString(" SELECT a \n  FROM T \n  WHERE  x=1 \n    AND  y=? ");
        // After the first table the list is read in threes: joined table, left key, right key. U,
        // T.id, U.tId becomes LEFT JOIN U ON T.id = U.tId. The KX_SQL_RIGHT_JOIN prefix makes the
        // join of V a right one and is not written itself.
        QTest::newRow("left and right joins")
            << QStringList{"a"}
            << QStringList{"T", "U", "T.id", "U.tId", "KX_SQL_RIGHT_JOIN V", "V.id", "U.vId"}
            << QStringList() << QStringList() << QStringList()
            << QString(" SELECT a \n  FROM T \n    LEFT JOIN U  ON T.id  = U.tId  RIGHT JOIN V "
                       " ON V.id  = U.vId ");
        // Unlike conditions, empty groupings are not skipped: the middle entry of a, "", b still
        // gets its comma, with only blanks before it.
        QTest::newRow("groupings and orderings, empty entries written")
            << QStringList{"a"} << QStringList{"T"} << QStringList() << QStringList{"a", "", "b"}
            << QStringList{"a", "b"}
            << QString(" SELECT a \n  FROM T \n  GROUP BY  a ,   ,  b \n  ORDER BY  a ,  b ");
        // Two entries follow T where a join takes three, so U does not appear in the statement at
        // all.
        QTest::newRow("incomplete join triple left out")
            << QStringList{"a"} << QStringList{"T", "U", "T.id"} << QStringList() << QStringList()
            << QStringList() << QString(" SELECT a \n  FROM T ");
    }
    void selectStatementText()
    {
        QFETCH(QStringList, columns);
        QFETCH(QStringList, tables);
        QFETCH(QStringList, conditions);
        QFETCH(QStringList, groupings);
        QFETCH(QStringList, orderings);
        QFETCH(QString, expected);
        QCOMPARE(buildSelectStatement(columns, tables, conditions, groupings, orderings), expected);
    }

    void executedQueryTextWithTheMySqlDriver()
    {
        // The braces matter: with parentheses around QStringList() this line would declare a
        // function instead of a variable.
        TestDatabase database{QStringList()};
        TARN_REQUIRE_DATABASE(database);
        QSqlDatabase db = database.connection();
        QVERIFY(db.isOpen());

        QSqlQuery setup(db);
        QVERIFY(setup.exec(QStringLiteral("CREATE TABLE Guest (name VARCHAR(40), note VARCHAR(40), "
                                          "age INT)")));

        QSqlQuery insert(db);
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO Guest (name, note, age)\n"
                                              "VALUES (?, 'why?', ?)")));
        insert.addBindValue(QStringLiteral("O'Brien"));
        // A null QVariant of type Int, which is bound as SQL NULL and has to be written as NULL,
        // not as 0.
        insert.addBindValue(QVariant(QVariant::Int));
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        // The line break is removed with nothing in its place, so "age)" and "VALUES" run
        // together. The quote in O'Brien is doubled. The question mark inside 'why?' takes no
        // value; if it did, O'Brien would land there and the later values would shift.
        QCOMPARE(executedQueryText(insert),
                 QStringLiteral("INSERT INTO Guest (name, note, age)VALUES ('O''Brien', 'why?', NULL)"));

        QSqlQuery select(db);
        QVERIFY(select.prepare(QStringLiteral("SELECT name FROM Guest WHERE note = 'why?' AND name = ? "
                                              "AND (age IS NULL OR age > ?)")));
        select.addBindValue(QStringLiteral("O'Brien"));
        select.addBindValue(42);
        QVERIFY2(select.exec(), qPrintable(select.lastError().text()));
        // The inserted row has no age and NULL > 42 is not true, so it is found only through age
        // IS NULL. That confirms the null was stored as one.
        QVERIFY(select.next());
        QCOMPARE(select.value(0).toString(), QStringLiteral("O'Brien"));
        QCOMPARE(executedQueryText(select),
                 QStringLiteral("SELECT name FROM Guest WHERE note = 'why?' AND name = 'O''Brien' "
                                "AND (age IS NULL OR age > 42)"));

        // A literal that looks like a generated placeholder name stays as written.
        QSqlQuery timed(db);
        QVERIFY(timed.prepare(QStringLiteral("SELECT name FROM Guest WHERE '10:00:00' <> ? AND age IS NULL")));
        timed.addBindValue(QStringLiteral("x"));
        QVERIFY2(timed.exec(), qPrintable(timed.lastError().text()));
        QCOMPARE(executedQueryText(timed),
                 QStringLiteral("SELECT name FROM Guest WHERE '10:00:00' <> 'x' AND age IS NULL"));

        // A time reads as the date and time of day bound, on whichever clock it was made.
        QSqlQuery stamped(db);
        QVERIFY(stamped.prepare(QStringLiteral("SELECT name FROM Guest WHERE ? < NOW() OR ? < NOW()")));
        // Bound in UTC while the next value is in local time. Neither is converted: 02:30 UTC is
        // written as 02:30:00, without a zone suffix.
        stamped.addBindValue(QDateTime(QDate(2026, 10, 4), QTime(2, 30), Qt::UTC));
        stamped.addBindValue(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        QVERIFY2(stamped.exec(), qPrintable(stamped.lastError().text()));
        QCOMPARE(executedQueryText(stamped),
                 QStringLiteral("SELECT name FROM Guest WHERE '2026-10-04T02:30:00' < NOW() "
                                "OR '2026-03-04T05:06:07' < NOW()"));

        QSqlQuery plain(db);
        // Run without prepare() or bound values, the text comes back with only its line break
        // removed.
        QVERIFY(plain.exec(QStringLiteral("SELECT 1\nFROM DUAL")));
        QCOMPARE(executedQueryText(plain), QStringLiteral("SELECT 1FROM DUAL"));
    }

    void dateTimeFromVariant_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("mysql") << QVariant("2026-03-04 05:06:07")
                               << QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
        // The T separator is accepted as well as the blank, and the fraction .089 is kept as 89
        // milliseconds.
        QTest::newRow("sqlite") << QVariant("2026-03-04T05:06:07.089")
                                << QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
        // Could be 4 March or 3 April; the result is an invalid date and time rather than either.
        QTest::newRow("day first") << QVariant("04/03/2026 05:06") << QDateTime();
        QTest::newRow("empty") << QVariant() << QDateTime();
    }
    void dateTimeFromVariant()
    {
        QFETCH(QVariant, value);
        QFETCH(QDateTime, expected);
        const QDateTime result = Kalvex::SQL::getDateTimeFromVariant(value);
        QCOMPARE(result.isValid(), expected.isValid());
        if (expected.isValid()) {
            QCOMPARE(result, expected);
            // QDateTime's equality compares the moment, so a UTC result for the same moment would
            // pass the check above. The time spec therefore needs its own check.
            QCOMPARE(result.timeSpec(), Qt::LocalTime);
        }
    }
};

TARN_TEST_MAIN(TestSqlHelpers)
#include "tst_sqlhelpers.moc"
