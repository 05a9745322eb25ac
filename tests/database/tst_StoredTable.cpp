/*
 * Checks reading a whole table, comparing two reads of it and putting a read back, against a real
 * database server. One database with its Item table is made once, and its two rows are filled in
 * anew before each test function and each data row. The put-back tests read the table, change it,
 * restore it and read it again. The comparison tests pass two sets of statements through storedBy,
 * which puts the table back after each, so both runs start from the same rows.
 */
#include "StoredTable.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"

#include <QtCrypto>
#include <QtTest>

#include <memory>

// A table read whole, as the demo's write walk reads what a write stored: put back, it is as it
// was read, byte for byte, whatever was added, changed or removed; and what two runs of a
// write stored compares equal only when they stored the same, whatever ids the table made for
// them and whatever times of their own they stored.
class TestStoredTable : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> database;

    // What a run of statements stored, beside the table before it.
    QStringList storedBy(const QString &statements)
    {
        // Taken before the statements run, so that a time they store with UTC_TIMESTAMP() is not
        // earlier than this one, while a fixed date such as 2001-01-01 is.
        const QString since = StoredTable::serverTimeNow(*database);
        // Must be read before the statements run: it is both what the result is compared with and
        // what the table is put back to.
        const StoredTable before(*database, QStringLiteral("Item"));
        QString error;
        if (!database->execute(statements, &error))
            return {QStringLiteral("failed: ") + error};
        // The comparison has to come before putBack, as a read made after it would show none of
        // the run's changes.
        const QStringList stored = StoredTable(*database, QStringLiteral("Item")).comparedWith(before, since);
        if (!before.putBack(&error))
            return {QStringLiteral("not put back: ") + error};
        return stored;
    }

private slots:
    void initTestCase()
    {
        database = std::make_unique<TestDatabase>(QStringList());
        TARN_REQUIRE_DATABASE(*database);
        // The note column needs utf8mb4, since the balloon and the rare ideograph that init stores
        // each take four bytes in UTF-8.
        QVERIFY(database->execute(QStringLiteral(
            "CREATE TABLE Item (id INT NOT NULL AUTO_INCREMENT, name VARCHAR(40) NOT NULL, price DOUBLE NULL, "
            "changed DATETIME NULL, note TEXT NULL, PRIMARY KEY (id)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4")));
    }

    void init()
    {
        // DELETE leaves the AUTO_INCREMENT counter where it was, so the two rows get new ids each
        // time and no test can count on particular ones.
        QVERIFY(database->execute(QStringLiteral("DELETE FROM Item")));
        // Between them the rows give price, changed and note one value and one NULL each. The note
        // is stored as O'Neil's with both quotes, one written doubled and one after a backslash,
        // so putting it back has to escape quotes as well as keep four-byte characters.
        QVERIFY(database->execute(QStringLiteral(
            "INSERT INTO Item (name, price, changed, note) VALUES ('slide', 7.5, '2020-05-06 10:30:45', NULL), "
            "('castle', NULL, NULL, 'O''Neil\\'s 🎈 𠮷 note')")));
    }

    void putBackUndoesEveryChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a row added") << "INSERT INTO Item (name) VALUES ('extra')";
        QTest::newRow("a row changed") << "UPDATE Item SET price = 8, note = 'changed' WHERE name = 'slide'";
        QTest::newRow("a row removed") << "DELETE FROM Item WHERE name = 'castle'";
        // Only slide's row changes here, as castle has no time to begin with.
        QTest::newRow("a value made no value") << "UPDATE Item SET changed = NULL";
        QTest::newRow("every row gone") << "DELETE FROM Item";
    }

    void putBackUndoesEveryChange()
    {
        QFETCH(QString, change);
        const StoredTable before(*database, QStringLiteral("Item"));
        QVERIFY2(before.isRead(), qPrintable(before.error()));
        QCOMPARE(before.rows().size(), 2);
        QString error;
        QVERIFY2(database->execute(change, &error), qPrintable(error));
        // Makes sure the statement did change the table; otherwise the put-back would have nothing
        // to undo and the test would pass for no reason.
        QVERIFY(StoredTable(*database, QStringLiteral("Item")).rows() != before.rows());
        QVERIFY2(before.putBack(&error), qPrintable(error));
        const StoredTable after(*database, QStringLiteral("Item"));
        QVERIFY2(after.isRead(), qPrintable(after.error()));
        QCOMPARE(after.rows(), before.rows());
    }

    // Tables of two databases read side by side (the head office's and the console's, as the
    // write walk reads them): each read is of its own database, and each is put back there.
    void tablesOfTwoDatabases()
    {
        TestDatabase other(QStringList{});
        TARN_REQUIRE_DATABASE(other);
        QVERIFY(other.execute(QStringLiteral("CREATE TABLE Part (id INT NOT NULL, name VARCHAR(40) NOT NULL, PRIMARY KEY (id)) "
                                             "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;\nINSERT INTO Part VALUES (1, 'blower')")));
        // Both tables are read before either is put back, so the two reads exist at the same time
        // on different databases.
        const StoredTable items(*database, QStringLiteral("Item"));
        QVERIFY2(items.isRead(), qPrintable(items.error()));
        const StoredTable parts(other, QStringLiteral("Part"));
        QVERIFY2(parts.isRead(), qPrintable(parts.error()));
        QCOMPARE(parts.rows().size(), 1);
        QVERIFY(other.execute(QStringLiteral("DELETE FROM Part")));
        QString error;
        QVERIFY2(parts.putBack(&error), qPrintable(error));
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM Part")).toInt(), 1);
        // Putting Part back in the other database must leave Item here as it was.
        QCOMPARE(StoredTable(*database, QStringLiteral("Item")).rows(), items.rows());
    }

    void runsCompareByWhatTheyStored_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("otherRun");
        QTest::addColumn<bool>("same");
        // The second run uses up an id on the row it deletes, so its 'new' row gets a later id
        // than the first run's would from the same start.
        QTest::newRow("a row added under another id")
            << "INSERT INTO Item (name) VALUES ('new')"
            << "INSERT INTO Item (name) VALUES ('gone');\nDELETE FROM Item WHERE name = 'gone';\nINSERT INTO Item (name) VALUES ('new')"
            << true;
        // DATETIME without a fraction holds whole seconds, so a sleep of 1.1 seconds makes sure
        // the two runs store different times.
        QTest::newRow("the time of the run stored")
            << "UPDATE Item SET changed = UTC_TIMESTAMP() WHERE name = 'castle'"
            << "DO SLEEP(1.1);\nUPDATE Item SET changed = UTC_TIMESTAMP() WHERE name = 'castle'" << true;
        QTest::newRow("a row added twice")
            << "INSERT INTO Item (name) VALUES ('new')" << "INSERT INTO Item (name) VALUES ('new'), ('new')" << false;
        QTest::newRow("another value stored")
            << "UPDATE Item SET price = 2 WHERE name = 'castle'" << "UPDATE Item SET price = 3 WHERE name = 'castle'" << false;
        QTest::newRow("a time from before the runs stored")
            << "UPDATE Item SET changed = '2001-01-01 00:00:00'" << "UPDATE Item SET changed = '2001-01-02 00:00:00'" << false;
        QTest::newRow("a row stored under a given id")
            << "INSERT INTO Item (id, name) VALUES (100, 'new')" << "INSERT INTO Item (id, name) VALUES (101, 'new')" << true;
        // Both runs store the same new name, but in different existing rows, and that must count
        // as a difference.
        QTest::newRow("a row stored under the id of one there")
            << "UPDATE Item SET name = 'renamed' WHERE name = 'slide'"
            << "UPDATE Item SET name = 'renamed' WHERE name = 'castle'" << false;
    }

    void runsCompareByWhatTheyStored()
    {
        QFETCH(QString, run);
        QFETCH(QString, otherRun);
        QFETCH(bool, same);
        const QStringList stored = storedBy(run);
        const QStringList otherStored = storedBy(otherRun);
        // Checked before the comparison because two runs that failed with the same text would
        // compare equal. A run that stored nothing gives an empty list, for which value(0) is an
        // empty string and passes.
        QVERIFY2(!stored.value(0).startsWith(QLatin1String("failed")) && !stored.value(0).startsWith(QLatin1String("not put")),
                 qPrintable(stored.value(0)));
        QVERIFY2(!otherStored.value(0).startsWith(QLatin1String("failed")) && !otherStored.value(0).startsWith(QLatin1String("not put")),
                 qPrintable(otherStored.value(0)));
        QVERIFY2((stored == otherStored) == same,
                 qPrintable(StoredTable::differences(stored, otherStored).join(QLatin1Char('\n'))));
    }
};

TARN_TEST_MAIN(TestStoredTable)

#include "tst_StoredTable.moc"
