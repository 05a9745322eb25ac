#pragma once

// The synthetic head-office sales that the sales benchmarks share: 100 venues and N order
// lines spread over the year 2023, made in a database of their own on the server named by
// TARN_TEST_MYSQL_HOST, _PORT, _USER and _PASSWORD, and dropped again at the end.

#include "Database.h"
#include "DatabaseCharacterSet.h"
#include "DeploymentConfig.h"
#include "TestEnvironment.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace SyntheticSales {

inline QString env(const char *name, const QString &fallback = QString())
{
    return qEnvironmentVariable(name, fallback);
}

inline QString schemaPath()
{
    // The source folder as the build knows it: __FILE__ may be relative to the compiler's
    // folder when the build goes through a compiler cache.
    return TestEnvironment::sourceDir() + QStringLiteral("/database/schema/headoffice.sql");
}

inline bool run(QSqlDatabase &connection, const QString &sql)
{
    QSqlQuery query(connection);
    if (!query.exec(sql)) {
        std::fprintf(stderr, "Statement failed: %s\n%s\n", qPrintable(query.lastError().text()),
                     qPrintable(sql.left(400)));
        return false;
    }
    return true;
}

// The synthetic sales: orders spread evenly over 2023, two lines each, eight products per
// venue (deposits, voids and a party among them), one booking of the bookings site in 20
// orders and some of those stored twice, some removed, replaced and postponed orders, a
// printer reading per venue and day, and passport sign-ups.
inline QStringList seedStatements(int lines)
{
    const int orders = lines / 2;
    const QString yearSeconds = QStringLiteral("31536000");
    return {
        QStringLiteral("INSERT INTO Venue (venueDbId, name, userId, country, region, taxRate, gmtOffsetHours, "
                       "venueLastSuccessfulSynchronisedDateTimeUTC) "
                       "SELECT seq, CONCAT('Venue ', seq), CONCAT('v', seq), IF(seq % 10 < 7, 'Australia', 'New Zealand'), "
                       "'Region', IF(seq % 10 < 7, 10, 15), IF(seq % 10 < 7, 10, 13), '2023-12-31 00:00:00' "
                       "FROM seq_1_to_100"),
        QStringLiteral("INSERT INTO Product (venueProductDbId, venueDbId, name, numberOfPeople, numberOfWristbands, "
                       "price, active, partyItemStatus, productCommissionRate) "
                       "SELECT (v.seq - 1) * 8 + p.seq, v.seq, ELT(p.seq, 'Jump Pass', 'Supervising Adult', "
                       "'Toddler Pass', 'Socks', 'Drink', 'Deposit Paid', 'Void', 'Party Package'), "
                       "ELT(p.seq, 1, 0, 1, 0, 0, 0, -1, 10), ELT(p.seq, 1, 1, 1, 0, 0, 0, -1, 10), "
                       "ELT(p.seq, 22, 5.5, 15, 4, 3.5, 55, -22, 330), 1, "
                       "IF(p.seq = 8, 'PartyItem', 'NonPartyItem'), 10 FROM seq_1_to_100 v, seq_1_to_8 p"),
        QStringLiteral("INSERT INTO OrdersToAdd (ordersToAddDbId, venueDbId, bookingReferenceText, "
                       "dateTimeOrderReceivedUTC) SELECT seq, 1 + (seq * 20) % 100, CONCAT('BK-', seq), "
                       "'2023-01-01' + INTERVAL FLOOR(seq * 20 * (%1 / %2)) SECOND FROM seq_1_to_%3")
            .arg(yearSeconds).arg(orders).arg(std::max(1, orders / 20)),
        QStringLiteral("INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, messagePrinted, postponeInvoice, "
                       "removedByCustomer, ordersToAddDbId) "
                       "SELECT seq, 1 + seq % 100, '2023-01-01' + INTERVAL FLOOR(seq * (%1 / %2)) SECOND, "
                       "IF(seq % 7 = 0, CONCAT('Message ', seq), NULL), seq % 50 = 0, seq % 97 = 0, "
                       "CASE WHEN seq % 20 = 0 THEN seq DIV 20 WHEN seq % 200 = 1 AND seq > 1 THEN (seq - 1) DIV 20 "
                       "ELSE NULL END FROM seq_1_to_%2")
            .arg(yearSeconds).arg(orders),
        QStringLiteral("UPDATE `Order` SET replacedByOrderDbId = orderDbId + 1 WHERE orderDbId % 101 = 0 "
                       "AND orderDbId < %1")
            .arg(orders),
        QStringLiteral("INSERT INTO OrderProduct (orderDbId, venueDbId, venueProductDbId, numberOfPeople, "
                       "numberOfWristbands, price, returningCustomer) "
                       "SELECT s.o, 1 + s.o % 100, p.venueProductDbId, p.numberOfPeople, p.numberOfWristbands, "
                       "p.price, s.seq % 3 = 0 FROM (SELECT seq, (seq + 1) DIV 2 AS o, 1 + (seq * 7 + seq DIV 3) % 8 AS k "
                       "FROM seq_1_to_%1) s JOIN Product p ON p.venueProductDbId = (s.o % 100) * 8 + s.k")
            .arg(orders * 2),
        QStringLiteral("INSERT INTO NumBandsPrintedFromPrinter (venueDbId, dateTimeUTC, inchesPrinted) "
                       "SELECT v.seq, '2023-01-01 12:00:00' + INTERVAL d.seq DAY, d.seq * 400 + v.seq "
                       "FROM seq_1_to_100 v, seq_0_to_364 d"),
        QStringLiteral("INSERT INTO PassportUsers (venueDbId, createdDateTimeUTC) SELECT 1 + seq % 100, "
                       "'2023-01-01' + INTERVAL FLOOR(seq * (%1 / %2)) SECOND FROM seq_1_to_%2")
            .arg(yearSeconds).arg(std::max(1, lines / 100)),
        QStringLiteral("ANALYZE TABLE Venue, Product, `Order`, OrderProduct, OrdersToAdd, "
                       "NumBandsPrintedFromPrinter, PassportUsers")};
}

inline int rowCount(QSqlQuery &query)
{
    int rows = 0;
    while (query.next())
        ++rows;
    return rows;
}

// Median seconds of each call over runs rounds; false when a call reports an error. Within a
// round the calls take turns, so that a change in the load of a shared machine falls on all
// of them alike rather than on whichever was timed while it lasted.
inline bool timeMedians(int runs, const QList<std::function<QString()>> &calls, QList<double> *seconds)
{
    QList<QList<double>> times;
    for (int c = 0; c < calls.size(); ++c)
        times << QList<double>();
    for (int i = 0; i < runs; ++i) {
        for (int c = 0; c < calls.size(); ++c) {
            QElapsedTimer timer;
            timer.start();
            const QString error = calls.at(c)();
            times[c] << timer.nsecsElapsed() / 1e9;
            if (!error.isEmpty()) {
                std::fprintf(stderr, "%s\n", qPrintable(error.left(2000)));
                return false;
            }
        }
    }
    seconds->clear();
    for (QList<double> &callTimes : times) {
        std::sort(callTimes.begin(), callTimes.end());
        *seconds << callTimes.at(callTimes.size() / 2);
    }
    return true;
}

// Median seconds of runs calls; false when a call reports an error.
inline bool timeMedian(int runs, const std::function<QString()> &call, double *seconds)
{
    QList<double> medians;
    if (!timeMedians(runs, {call}, &medians))
        return false;
    *seconds = medians.first();
    return true;
}

// The server's admin connection with a fresh database "tarn_bench_<name>_<lines>" made, its
// schema loaded and the synthetic sales seeded; prints the seed figures. An invalid connection
// (the reason on stderr) when that fails.
inline QSqlDatabase createDatabase(const QString &name, int lines)
{
    if (env("TARN_TEST_MYSQL_HOST").isEmpty()) {
        std::fprintf(stderr, "Set TARN_TEST_MYSQL_HOST, _PORT, _USER and _PASSWORD to a MariaDB server.\n");
        return QSqlDatabase();
    }
    const QString databaseName = QStringLiteral("tarn_bench_%1_%2").arg(name).arg(lines);
    QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("bench-admin"));
    admin.setHostName(env("TARN_TEST_MYSQL_HOST"));
    admin.setPort(env("TARN_TEST_MYSQL_PORT", QStringLiteral("3306")).toInt());
    admin.setUserName(env("TARN_TEST_MYSQL_USER"));
    admin.setPassword(env("TARN_TEST_MYSQL_PASSWORD"));
    admin.setDatabaseName(QString());
    QString openError;
    if (!DatabaseCharacterSet::open(admin, &openError)) {
        std::fprintf(stderr, "Cannot reach the server: %s\n", qPrintable(openError));
        return QSqlDatabase();
    }
    QFile schema(schemaPath());
    if (!schema.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Cannot read %s\n", qPrintable(schemaPath()));
        return QSqlDatabase();
    }
    QElapsedTimer seedTimer;
    seedTimer.start();
    if (!run(admin, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(databaseName))
        || !run(admin, QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(databaseName))
        || !run(admin, QStringLiteral("USE `%1`").arg(databaseName))) {
        return QSqlDatabase();
    }
    {
        QSqlQuery load(admin);
        if (!load.exec(QString::fromUtf8(schema.readAll()))) {
            std::fprintf(stderr, "Loading the schema failed: %s\n", qPrintable(load.lastError().text()));
            return QSqlDatabase();
        }
        while (load.nextResult()) {
        }
    }
    for (const QString &statement : seedStatements(lines)) {
        if (!run(admin, statement))
            return QSqlDatabase();
    }
    admin.setDatabaseName(databaseName);
    std::printf("order_lines: %d lines\n", lines);
    std::printf("seed_time: %.1f s\n", seedTimer.nsecsElapsed() / 1e9);
    return admin;
}

// The program's Database on that database (its deployment values pointed there); null with
// the reason on stderr when it does not connect.
inline std::unique_ptr<Database> connect(const QSqlDatabase &admin)
{
    DeploymentConfig &config = DeploymentConfig::instance();
    config.setValue(QStringLiteral("database/host"), admin.hostName());
    config.setValue(QStringLiteral("database/port"), QString::number(admin.port()));
    config.setValue(QStringLiteral("database/name"), admin.databaseName());
    config.setValue(QStringLiteral("database/user"), admin.userName());
    config.setValue(QStringLiteral("database/password"), admin.password());
    QString error;
    std::unique_ptr<Database> db = Database::fromDeployment(nullptr, &error);
    if (!db || !db->lastError.isEmpty()) {
        std::fprintf(stderr, "Database: %s\n", qPrintable(db ? db->lastError : error));
        return nullptr;
    }
    return db;
}

// The report methods write every statement to the debug stream; keeps the figures readable.
inline void hideDebugOutput()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
}

// A sales benchmark's database, its program connection, and its arguments.
struct Bench
{
    QSqlDatabase admin;
    std::unique_ptr<Database> db;
    int lines = 0;
    int runs = 3;
};

// Reads "[lines] [runs]" from the program's arguments, makes and seeds the database and
// connects the program's Database to it. False (the reason on stderr) when any step fails.
inline bool setUp(const QString &name, int defaultLines, Bench *bench)
{
    hideDebugOutput();
    const QStringList arguments = QCoreApplication::arguments();
    bench->lines = arguments.value(1, QString::number(defaultLines)).toInt();
    bench->runs = std::max(1, arguments.value(2, QStringLiteral("3")).toInt());
    if (bench->lines < 200 || bench->lines > 2000000) {
        std::fprintf(stderr, "Usage: %s [lines 200..2000000] [runs]\n",
                     qPrintable(QFileInfo(arguments.value(0)).fileName()));
        return false;
    }
    bench->admin = createDatabase(name, bench->lines);
    if (!bench->admin.isValid())
        return false;
    bench->db = connect(bench->admin);
    return bench->db != nullptr;
}

// The midnight that starts the UTC day.
inline QDateTime utc(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::UTC);
}

// One call of the all-venue daily sales over the range, every row of both statements read.
inline std::function<QString()> allVenueDailySales(Database *db, const QDateTime &fromUtc,
                                                    const QDateTime &toUtc)
{
    return [db, fromUtc, toUtc]() {
        QSqlQuery data;
        QSqlQuery totals;
        const QString error =
            db->getDailySalesQuery(fromUtc, toUtc, true, true, true, QString(), true, data, totals);
        rowCount(data);
        rowCount(totals);
        return error;
    };
}

// The floor any all-venue sales report stands on: one bare statement that sums every order
// line of the range per venue, read to the end.
inline std::function<QString()> bareAggregate(const QSqlDatabase &connection,
                                              const QDateTime &fromUtc, const QDateTime &toUtc)
{
    return [connection, fromUtc, toUtc]() {
        QSqlQuery query(connection);
        query.prepare(QStringLiteral(
            "SELECT o.venueDbId, SUM(op.numberOfWristbands), SUM(op.numberOfPeople), "
            "SUM(op.price), COUNT(*) FROM `Order` o JOIN OrderProduct op ON op.orderDbId = "
            "o.orderDbId WHERE o.dateTimeUTC BETWEEN ? AND ? GROUP BY o.venueDbId"));
        query.addBindValue(fromUtc);
        query.addBindValue(toUtc);
        if (!query.exec())
            return query.lastError().text();
        rowCount(query);
        return QString();
    };
}

// The calls one after the other, stopping at the first that fails: one timed call of work
// that takes several statements.
inline std::function<QString()> inTurn(const QList<std::function<QString()>> &calls)
{
    return [calls]() {
        for (const auto &call : calls) {
            const QString error = call();
            if (!error.isEmpty())
                return error;
        }
        return QString();
    };
}

// Drops the benchmark's database.
inline void dropDatabase(QSqlDatabase &admin)
{
    run(admin, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(admin.databaseName()));
}

} // namespace SyntheticSales
