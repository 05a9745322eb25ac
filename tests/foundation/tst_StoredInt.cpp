#include "StoredInt.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QtCrypto>
#include <QtTest>

// A whole number read into 32 bits out of a row is named as a fault where the server sent it
// from a 64-bit column, in a plain and in a prepared statement, and out of a query model's cell
// (directly or through a proxy), and only there; a driver that sends every whole number in 64
// bits (SQLite) is not taken at its word, nor a model that holds no statement.
class TestStoredInt : public QObject
{
    Q_OBJECT

    TestDatabase m_db{QStringList()};

    // The number read out of the one column of what select gives, and the faults it made.
    struct Read
    {
        int number = 0;
        QStringList faults;
    };
    enum class Way { Plain, Prepared, QueryModel, Proxied };
    Read readOne(const QString &select, Way way)
    {
        QSqlQuery query(m_db.connection());
        const bool ran = way == Way::Prepared ? query.prepare(select) && query.exec() : query.exec(select);
        Read read;
        if (!ran || !query.next())
            return read;
        if (way == Way::Plain || way == Way::Prepared) {
            read.number = Kalvex::StoredInt::of(query, 0);
        } else {
            QSqlQueryModel model;
            model.setQuery(query);
            QSortFilterProxyModel proxy;
            proxy.setSourceModel(&model);
            const QModelIndex cell = way == Way::Proxied ? proxy.index(0, 0) : model.index(0, 0);
            read.number = Kalvex::StoredInt::ofCell(cell);
        }
        read.faults = Kalvex::StoredInt::takeFaults();
        return read;
    }

private slots:
    void initTestCase()
    {
        TARN_REQUIRE_DATABASE(m_db);
        QVERIFY(m_db.execute(QStringLiteral(
            "CREATE TABLE Widths (tiny TINYINT, small SMALLINT, medium MEDIUMINT, plain INT(11), "
            "unsignedPlain INT UNSIGNED, wide BIGINT(20));"
            "INSERT INTO Widths VALUES (1, 2, 3, 4, 5, 6), (1, 2, 3, 4, 5, 6);")));
    }

    void widthOfTheColumn_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("fault");

        QTest::newRow("TINYINT") << QStringLiteral("SELECT tiny AS n FROM Widths LIMIT 1") << 1 << false;
        QTest::newRow("SMALLINT") << QStringLiteral("SELECT small AS n FROM Widths LIMIT 1") << 2 << false;
        QTest::newRow("MEDIUMINT") << QStringLiteral("SELECT medium AS n FROM Widths LIMIT 1") << 3 << false;
        QTest::newRow("INT") << QStringLiteral("SELECT plain AS n FROM Widths LIMIT 1") << 4 << false;
        QTest::newRow("INT UNSIGNED") << QStringLiteral("SELECT unsignedPlain AS n FROM Widths LIMIT 1") << 5 << false;
        QTest::newRow("SUM of an INT") << QStringLiteral("SELECT SUM(plain) AS n FROM Widths") << 8 << false;
        QTest::newRow("BIGINT") << QStringLiteral("SELECT wide AS n FROM Widths LIMIT 1") << 6 << true;
        QTest::newRow("NULL of a BIGINT") << QStringLiteral("SELECT NULLIF(wide, 6) AS n FROM Widths LIMIT 1") << 0
                                          << true;
        QTest::newRow("COUNT") << QStringLiteral("SELECT COUNT(*) AS n FROM Widths") << 2 << true;
    }
    void widthOfTheColumn()
    {
        QFETCH(QString, select);
        QFETCH(int, number);
        QFETCH(bool, fault);
        const QList<QPair<Way, const char *>> ways{{Way::Plain, "plain"},
                                                   {Way::Prepared, "prepared"},
                                                   {Way::QueryModel, "query model"},
                                                   {Way::Proxied, "proxy of a query model"}};
        for (const auto &[readWay, way] : ways) {
            if (fault)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^the 64-bit column n .* read into 32 bits$")));
            const Read read = readOne(select, readWay);
            QVERIFY2(read.number == number, way);
            QVERIFY2(read.faults.isEmpty() != fault,
                     qPrintable(QLatin1String(way) + QStringLiteral(": ") + read.faults.join(QStringLiteral("; "))));
            if (fault) {
                QCOMPARE(read.faults.size(), 1);
                QVERIFY2(read.faults.first().contains(QStringLiteral("column n (0)")), qPrintable(read.faults.first()));
                QVERIFY2(read.faults.first().contains(select), qPrintable(read.faults.first()));
            }
        }
    }

    // A fault is named once, however many rows read it.
    void eachFaultOnce()
    {
        QSqlQuery query(m_db.connection());
        QVERIFY(query.exec(QStringLiteral("SELECT wide FROM Widths")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^the 64-bit column wide .* read into 32 bits$")));
        int rows = 0;
        while (query.next())
            rows += Kalvex::StoredInt::of(query, 0) == 6;
        QCOMPARE(rows, 2);
        QCOMPARE(Kalvex::StoredInt::takeFaults().size(), 1);
    }

    void sqliteSendsEveryNumberWide()
    {
        const QString name = QStringLiteral("stored-int-local");
        {
            QSqlDatabase local = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            local.setDatabaseName(QStringLiteral(":memory:"));
            QVERIFY(local.open());
            QSqlQuery query(local);
            QVERIFY(query.exec(QStringLiteral("SELECT 7")));
            QVERIFY(query.next());
            QCOMPARE(query.value(0).userType(), int(QMetaType::LongLong));
            QCOMPARE(Kalvex::StoredInt::of(query, 0), 7);
        }
        QSqlDatabase::removeDatabase(name);
        QVERIFY(Kalvex::StoredInt::takeFaults().isEmpty());
    }

    // A cell the program filled itself is no column of a statement, whatever it holds.
    void cellOfAModelWithoutStatement()
    {
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), QVariant(qint64(8)));
        QCOMPARE(Kalvex::StoredInt::ofCell(model.index(0, 0)), 8);
        QVERIFY(Kalvex::StoredInt::takeFaults().isEmpty());
    }
};

TARN_TEST_MAIN(TestStoredInt)
#include "tst_StoredInt.moc"
