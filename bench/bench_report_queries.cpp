// Times the sales report queries of Database on a synthetic head-office database: 100
// venues and N order lines spread over the year 2023 (N from the first argument, default
// 100000). The database server comes from TARN_TEST_MYSQL_HOST, _PORT, _USER and _PASSWORD;
// the benchmark makes its own database there and drops it at the end.
//
//   bench_report_queries [lines] [runs]
//
// Prints one figure per line, "name: value unit". Each query time is the median of the
// runs (default 3) and covers building, executing and reading every row of both statements.
// The year's all-venue daily sales are also set against one bare aggregate statement over
// the same lines and range (bare_aggregate_year, year_to_bare_ratio).

#include "SyntheticSales.h"

#include <QCoreApplication>
#include <QtCrypto>

#include <cstdio>

using SyntheticSales::utc;

int main(int argc, char *argv[])
{
    QCA::Initializer cryptoInit;
    QCoreApplication app(argc, argv);
    SyntheticSales::Bench bench;
    if (!SyntheticSales::setUp(QStringLiteral("reports"), 100000, &bench))
        return 1;
    Database *db = bench.db.get();
    const int runs = bench.runs;

    bool ok = true;
    double seconds = 0;
    const QDateTime monthEnd = utc(2023, 7, 1).addMSecs(-1);
    const QDateTime yearEnd = utc(2024, 1, 1).addMSecs(-1);

    if ((ok = ok && SyntheticSales::timeMedian(runs, SyntheticSales::allVenueDailySales(db, utc(2023, 6, 1), monthEnd), &seconds)))
        std::printf("all_venue_daily_sales_month: %.3f s\n", seconds);
    // The same lines and range summed by one bare statement: the year's report should cost
    // no more than a small multiple of it. The two take turns, so both meet the same load.
    QList<double> yearAndBare;
    if ((ok = ok && SyntheticSales::timeMedians(runs, {SyntheticSales::allVenueDailySales(db, utc(2023, 1, 1), yearEnd),
                                                       SyntheticSales::bareAggregate(bench.admin, utc(2023, 1, 1), yearEnd)},
                                                &yearAndBare))) {
        const double yearSeconds = yearAndBare.at(0);
        const double bareSeconds = yearAndBare.at(1);
        std::printf("all_venue_daily_sales_year: %.3f s\n", yearSeconds);
        std::printf("bare_aggregate_year: %.3f s\n", bareSeconds);
        std::printf("year_to_bare_ratio: %.2f times\n", bareSeconds > 0 ? yearSeconds / bareSeconds : 0.0);
    }

    const auto comparison = [db](const QDateTime &from1, const QDateTime &to1, const QDateTime &from2,
                                 const QDateTime &to2) {
        return [db, from1, to1, from2, to2]() {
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

    bench.db.reset();
    SyntheticSales::dropDatabase(bench.admin);
    return ok ? 0 : 1;
}
