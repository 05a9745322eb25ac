// Times the party dialogs on a synthetic head-office database: the pre-bookings list of one
// venue with N pre-booked orders today (first argument, default 2000), and the guest-list
// dialog opened for finalising a party with G guests recorded (second argument, default 300).
// The database server comes from TARN_TEST_MYSQL_HOST, _PORT, _USER and _PASSWORD; the
// benchmark makes its own database there and drops it at the end.
//
//   bench_parties [orders] [guests]
//
// Prints "prebookings_list_<N>: <ms> ms" and "guest_list_<G>: <ms> ms" (dialog built and
// filled, the median of three runs).

#include "Database.h"
#include "DatabaseCharacterSet.h"
#include "DeploymentConfig.h"
#include "EditGuestListDlg.h"
#include "PreBookingsDlg.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtCrypto>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The seed statements in main() also write this venue as a literal 8, so change both together.
const int Venue = 8;

// The fallback applies only when the variable is not set; one that is set but empty gives empty
// text.
QString env(const char *name, const QString &fallback = QString())
{
    return qEnvironmentVariable(name, fallback);
}

// Reports a failure with the first 400 characters of the statement, as the seed texts are long,
// and returns false so that callers can chain calls and stop at the first error.
bool run(QSqlDatabase &connection, const QString &sql)
{
    QSqlQuery query(connection);
    if (!query.exec(sql)) {
        std::fprintf(stderr, "Statement failed: %s\n%s\n", qPrintable(query.lastError().text()),
                     qPrintable(sql.left(400)));
        return false;
    }
    return true;
}

// Sorts three times and takes the middle one, so a single slow run does not count: 120, 95 and 100
// ms give 100. The index 1 is tied to the three runs. Objects local to the work are destroyed
// inside the timed stretch.
double medianMs(const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCA::Initializer cryptoInit;
    QApplication app(argc, argv);
    // Debug messages are dropped and the rest go to the error stream, so standard output holds
    // only the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });

    const QStringList arguments = app.arguments();
    const int orders = arguments.value(1, QStringLiteral("2000")).toInt();
    const int guests = arguments.value(2, QStringLiteral("300")).toInt();
    // Text that is not a number reads as 0. That is refused for the orders but is a valid guest
    // count, for a party with no guests recorded.
    if (orders < 1 || orders > 1000000 || guests < 0 || guests > 100000) {
        std::fprintf(stderr, "Usage: bench_parties [orders 1..1000000] [guests 0..100000]\n");
        return 2;
    }
    if (env("TARN_TEST_MYSQL_HOST").isEmpty()) {
        std::fprintf(stderr, "Set TARN_TEST_MYSQL_HOST, _PORT, _USER and _PASSWORD to a MariaDB server.\n");
        return 2;
    }
    // Settings go to Qt's test location, so the user's own are neither read nor changed;
    // local time is UTC here.
    QStandardPaths::setTestModeEnabled(true);
    // The temporary object writes the value out when it is destroyed at the end of the statement,
    // so settings objects opened later can read it.
    QSettings(QStringLiteral("Vornholm"), QStringLiteral("TARN")).setValue(QStringLiteral("TimeDiff_Sec_From_UTC"), 0);

    const QString databaseName = QStringLiteral("tarn_bench_parties");
    // A named connection does not become Qt's default connection. It makes, fills and drops the
    // database, apart from the one the dialogs use.
    QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("bench-admin"));
    admin.setHostName(env("TARN_TEST_MYSQL_HOST"));
    admin.setPort(env("TARN_TEST_MYSQL_PORT", QStringLiteral("3306")).toInt());
    admin.setUserName(env("TARN_TEST_MYSQL_USER"));
    admin.setPassword(env("TARN_TEST_MYSQL_PASSWORD"));
    QString openError;
    if (!DatabaseCharacterSet::open(admin, &openError)) {
        std::fprintf(stderr, "Cannot reach the server: %s\n", qPrintable(openError));
        return 1;
    }
    // The schema is found from the path of this source file, so the benchmark can start in any
    // working directory as long as the source tree is still where it was compiled.
    QFile schema(QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                 + QStringLiteral("/../database/schema/headoffice.sql"));
    if (!schema.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Cannot read the schema\n");
        return 1;
    }
    // A database left by a run that stopped early is dropped first. USE then applies to this
    // connection, so the unqualified table names in the schema and the seed land in the new
    // database.
    if (!run(admin, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(databaseName))
        || !run(admin, QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(databaseName))
        || !run(admin, QStringLiteral("USE `%1`").arg(databaseName)))
        return 1;
    {
        QSqlQuery load(admin);
        if (!load.exec(QString::fromUtf8(schema.readAll()))) {
            std::fprintf(stderr, "Loading the schema failed: %s\n", qPrintable(load.lastError().text()));
            return 1;
        }
        // The schema is sent as one text of many statements. Each result has to be stepped through
        // before the connection accepts another statement; otherwise the server's client library
        // reports commands out of sync.
        while (load.nextResult()) {
        }
    }

    // Orders today between 08:00 and 20:00 UTC, every tenth a finalised party; one more order
    // is the party whose guest list is opened.
    const qint64 partyOrder = orders + 1;
    // The rows come from MariaDB's sequence tables, seq_1_to_N, so one statement makes all orders.
    // With 2000 orders, order 1 falls at 08:00:21 (43200 DIV 2000 = 21 seconds), order 1000 at
    // 14:00 and order 2000 at 20:00. Every tenth order has a Party Pack line, the others an Entry
    // line. The big party is dated tomorrow, which keeps it out of today's orders, and its number,
    // orders + 1, is free. The venue precedes its products, and orders precede their lines.
    const QStringList seed{
        QStringLiteral("INSERT INTO Venue (venueDbId, name) VALUES (%1, 'Bench')").arg(Venue),
        QStringLiteral("INSERT INTO Product (venueProductDbId, venueDbId, name, numberOfPeople, "
                       "numberOfWristbands, price, active, partyItemStatus) VALUES "
                       "(201, 8, 'Party Pack', 10, 10, 300, 1, 'PartyItem'), "
                       "(202, 8, 'Extra Adult', 1, 1, 20, 1, 'OverAgeItem'), "
                       "(203, 8, 'Extra Child', 1, 1, 15, 1, 'UnderAgeItem'), "
                       "(206, 8, 'Entry', 1, 1, 25, 1, 'NonPartyItem')"),
        QStringLiteral("INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, preBooked, "
                       "preBookedIsFinalised, messagePrinted) SELECT seq, 8, "
                       "TIMESTAMP(UTC_DATE(), '08:00:00') + INTERVAL (seq * 43200 DIV %1) SECOND, 1, "
                       "seq MOD 10 = 0, CONCAT('Booking ', seq) FROM seq_1_to_%1").arg(orders),
        QStringLiteral("INSERT INTO OrderProduct (orderDbId, venueDbId, venueProductDbId, price, "
                       "numberOfWristbands, numberOfPeople) SELECT seq, 8, IF(seq MOD 10 = 0, 201, 206), "
                       "IF(seq MOD 10 = 0, 300, 25), IF(seq MOD 10 = 0, 10, 2), IF(seq MOD 10 = 0, 10, 3) "
                       "FROM seq_1_to_%1").arg(orders),
        QStringLiteral("INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, preBooked, messagePrinted) "
                       "VALUES (%1, 8, TIMESTAMP(UTC_DATE() + INTERVAL 1 DAY, '12:00:00'), 1, 'Big party')").arg(partyOrder),
        QStringLiteral("INSERT INTO OrderProduct (orderDbId, venueDbId, venueProductDbId, price, "
                       "numberOfWristbands, numberOfPeople) VALUES (%1, 8, 201, 300, 10, 10)").arg(partyOrder),
        QStringLiteral("INSERT INTO GuestListData (orderDbId, venueDbId, guestsRecorded) VALUES (%1, 8, %2)")
            .arg(partyOrder).arg(guests)};
    for (const QString &statement : seed) {
        if (!run(admin, statement))
            return 1;
    }

    // The dialogs work on a Database built from the deployment settings, so these point it at the
    // same server and login, with the new database as its name.
    DeploymentConfig &config = DeploymentConfig::instance();
    config.setValue(QStringLiteral("database/host"), admin.hostName());
    config.setValue(QStringLiteral("database/port"), QString::number(admin.port()));
    config.setValue(QStringLiteral("database/name"), databaseName);
    config.setValue(QStringLiteral("database/user"), admin.userName());
    config.setValue(QStringLiteral("database/password"), admin.password());
    QString error;
    std::unique_ptr<Database> db = Database::fromDeployment(nullptr, &error);
    // The venue is set only if the database was opened, and the message below reads its last error
    // only in that case.
    if (!db || !db->setVenueId(Venue)) {
        std::fprintf(stderr, "Database not opened: %s %s\n", qPrintable(error),
                     db ? qPrintable(db->lastError) : "");
        return 1;
    }

    int listedRows = 0;
    // Each run builds, fills and destroys a new dialog. The row count is kept from the last run
    // for the check below.
    const double listMs = medianMs([&] {
        PreBookingsDlg list(db.get(), nullptr);
        listedRows = list.findChild<QAbstractItemView *>()->model()->rowCount();
    });
    int recorded = 0;
    const double guestMs = medianMs([&] {
        EditGuestListDlg guestList(db.get(), nullptr, partyOrder, QStringLiteral("Big party"), true);
        recorded = guestList.guestListData().guestsRecorded;
    });
    // Two listed rows are expected for each order, so 2000 orders give 4000. A mismatch is only
    // reported: the figures are still printed and the exit code stays 0.
    if (listedRows != 2 * orders || recorded != guests)
        std::fprintf(stderr, "Unexpected data: %d rows listed, %d guests read\n", listedRows, recorded);
    std::printf("prebookings_list_%d: %.0f ms\n", orders, listMs);
    std::printf("guest_list_%d: %.0f ms\n", guests, guestMs);

    // The dialogs' database object is released before the admin connection drops the database
    // under it.
    db.reset();
    run(admin, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(databaseName));
    return 0;
}
