// Times the sales report queries of Database on a synthetic head-office database: 100
// venues and N order lines spread over the year 2023 (N from the first argument, default
// 100000). The database server comes from TARN_TEST_MYSQL_HOST, _PORT, _USER and _PASSWORD;
// the benchmark makes its own database there and drops it at the end.
//
//   bench_report_queries [lines] [runs]
//
// Prints one figure per line, "name: value unit". Each query time is the median of the
// runs (default 3) and covers building, executing and reading every row of both statements.

#include "SyntheticSales.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtCrypto>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

QDateTime utc(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::UTC);
}

} // namespace

int main(int argc, char *argv[])
{
    QCA::Initializer cryptoInit;
    QCoreApplication app(argc, argv);
    // The report methods write every statement to the debug stream; keep the figures readable.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });

    const QStringList arguments = app.arguments();
    const int lines = arguments.value(1, QStringLiteral("100000")).toInt();
    const int runs = std::max(1, arguments.value(2, QStringLiteral("3")).toInt());
    if (lines < 200 || lines > 2000000) {
        std::fprintf(stderr, "Usage: bench_report_queries [lines 200..2000000] [runs]\n");
        return 2;
    }

    QSqlDatabase admin = SyntheticSales::createDatabase(QStringLiteral("reports"), lines);
    if (!admin.isValid())
        return 1;
    std::unique_ptr<Database> db = SyntheticSales::connect(admin);
    if (!db)
        return 1;

    bool ok = true;
    double seconds = 0;
    const auto allVenues = [&](const QDateTime &from, const QDateTime &to) {
        return [&db, from, to]() {
            QSqlQuery data;
            QSqlQuery totals;
            const QString result =
                db->getDailySalesQuery(from, to, true, true, true, QString(), true, data, totals);
            SyntheticSales::rowCount(data);
            SyntheticSales::rowCount(totals);
            return result;
        };
    };
    const QDateTime monthEnd = utc(2023, 7, 1).addMSecs(-1);
    const QDateTime yearEnd = utc(2024, 1, 1).addMSecs(-1);

    if ((ok = ok && SyntheticSales::timeMedian(runs, allVenues(utc(2023, 6, 1), monthEnd), &seconds)))
        std::printf("all_venue_daily_sales_month: %.3f s\n", seconds);
    if ((ok = ok && SyntheticSales::timeMedian(runs, allVenues(utc(2023, 1, 1), yearEnd), &seconds)))
        std::printf("all_venue_daily_sales_year: %.3f s\n", seconds);

    const auto comparison = [&](const QDateTime &from1, const QDateTime &to1, const QDateTime &from2,
                                const QDateTime &to2) {
        return [&db, from1, to1, from2, to2]() {
            QSqlQuery data;
            QSqlQuery totals;
            const QString result = db->getDailySalesComparisonQuery(from1, to1, from2, to2, QString(), &data, &totals);
            SyntheticSales::rowCount(data);
            SyntheticSales::rowCount(totals);
            return result;
        };
    };
    if ((ok = ok && SyntheticSales::timeMedian(runs, comparison(utc(2023, 6, 1), monthEnd, utc(2023, 5, 1), utc(2023, 6, 1).addMSecs(-1)),
                               &seconds)))
        std::printf("daily_sales_comparison_month: %.3f s\n", seconds);
    if ((ok = ok && SyntheticSales::timeMedian(runs, comparison(utc(2023, 7, 1), yearEnd, utc(2023, 1, 1), monthEnd), &seconds)))
        std::printf("daily_sales_comparison_half_years: %.3f s\n", seconds);

    db.reset();
    SyntheticSales::dropDatabase(admin);
    return ok ? 0 : 1;
}
