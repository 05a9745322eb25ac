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
// the same lines and range (bare_aggregate_year, year_to_bare_ratio), and the comparison of
// the two half-years against a bare aggregate over each half (bare_aggregate_half_years,
// half_years_to_bare_ratio).

#include "SyntheticSales.h"

#include <QCoreApplication>
#include <QtCrypto>

#include <cstdio>
#include <functional>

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

    // A report set against bare aggregates over the same lines and ranges: the report should
    // cost no more than a small multiple of them. The two take turns, so both meet the same
    // load.
    const auto againstBare = [&](const char *reportName, const char *bareName, const char *ratioName,
                                 const std::function<QString()> &report, const std::function<QString()> &bare) {
        QList<double> medians;
        if (!(ok = ok && SyntheticSales::timeMedians(runs, {report, bare}, &medians)))
            return;
        const double reportSeconds = medians.at(0);
        const double bareSeconds = medians.at(1);
        std::printf("%s: %.3f s\n", reportName, reportSeconds);
        std::printf("%s: %.3f s\n", bareName, bareSeconds);
        std::printf("%s: %.2f times\n", ratioName, bareSeconds > 0 ? reportSeconds / bareSeconds : 0.0);
    };

    if ((ok = ok && SyntheticSales::timeMedian(runs, SyntheticSales::allVenueDailySales(db, utc(2023, 6, 1), monthEnd), &seconds)))
        std::printf("all_venue_daily_sales_month: %.3f s\n", seconds);
    againstBare("all_venue_daily_sales_year", "bare_aggregate_year", "year_to_bare_ratio",
                SyntheticSales::allVenueDailySales(db, utc(2023, 1, 1), yearEnd),
                SyntheticSales::bareAggregate(bench.admin, utc(2023, 1, 1), yearEnd));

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
    againstBare("daily_sales_comparison_half_years", "bare_aggregate_half_years", "half_years_to_bare_ratio",
                comparison(utc(2023, 7, 1), yearEnd, utc(2023, 1, 1), monthEnd),
                SyntheticSales::inTurn({SyntheticSales::bareAggregate(bench.admin, utc(2023, 7, 1), yearEnd),
                                        SyntheticSales::bareAggregate(bench.admin, utc(2023, 1, 1), monthEnd)}));

    bench.db.reset();
    SyntheticSales::dropDatabase(bench.admin);
    return ok ? 0 : 1;
}
