// Times the daily sales dialog on the synthetic sales of SyntheticSales.h (100 venues, N order
// lines over 2023; N from the first argument, default 1000000) and the daily sales report of a
// 2,000-row table. The database server comes from TARN_TEST_MYSQL_HOST, _PORT, _USER and
// _PASSWORD; no API server is configured, so the staff lists fail at once and add nothing.
//
//   bench_daily_sales [lines] [runs]
//
// Prints one figure per line, "name: value unit", each the median of the runs (default 3):
// the all-venue query over the year (every row read), the dialog's whole refresh, the fill
// time (refresh minus query; goal under 1 s) and the report (goal under 2 s).

#include "ClockHelpers.h"
#include "DailySalesDlg.h"
#include "DailySalesReportPrinter.h"
#include "RankedSortFilterProxyModel.h"
#include "SyntheticSales.h"
#include "TARNHtmlReportFormatter.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtCrypto>

namespace {

QDateTime localDay(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}

// A sales table of rows venues with the dialog's column layout, and its totals.
void fillReportModels(int rows, QStandardItemModel *sales, QStandardItemModel *totals)
{
    sales->setColumnCount(9);
    for (int row = 0; row < rows; ++row) {
        QList<QStandardItem *> items;
        const QVariantList values = {row, QStringLiteral("Venue %1 (v%1)").arg(row), row % 500,
                                     row % 480, row % 450, row * 12.5, row * 12.5 / 1.1,
                                     row % 90, QStringLiteral("2023-12-31T00:00:00")};
        for (const QVariant &value : values) {
            auto *item = new QStandardItem;
            item->setData(value, Qt::DisplayRole);
            items << item;
        }
        sales->appendRow(items);
    }
    totals->setColumnCount(6);
    totals->appendRow({new QStandardItem(QStringLiteral("Total")), new QStandardItem(QStringLiteral("1000")),
                       new QStandardItem(QStringLiteral("900")), new QStandardItem(QStringLiteral("25000")),
                       new QStandardItem(QStringLiteral("22727.27")), new QStandardItem(QStringLiteral("800"))});
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCA::Initializer cryptoInit;
    QApplication app(argc, argv);
    SyntheticSales::Bench bench;
    if (!SyntheticSales::setUp(QStringLiteral("daily_sales"), 1000000, &bench))
        return 1;
    const std::unique_ptr<Database> &db = bench.db;
    const int runs = bench.runs;

    double querySeconds = 0;
    bool ok = SyntheticSales::timeMedian(
        runs,
        SyntheticSales::allVenueDailySales(db.get(), toUtcDateTime(localDay(2023, 1, 1)),
                                           toUtcDateTime(localDay(2024, 1, 1).addMSecs(-1))),
        &querySeconds);
    if (ok)
        std::printf("all_venue_query_year: %.3f s\n", querySeconds);

    if (ok) {
        DailySalesDlg dialog(db.get(), QDate(2023, 1, 1), QDate(2023, 12, 31), nullptr);
        dialog.setGlobalMode(true);
        dialog.initialise(true, QStringLiteral("All venues"));
        double refreshSeconds = 0;
        ok = SyntheticSales::timeMedian(runs, [&dialog, &db]() {
            dialog.updateDailySales();
            return db->lastError;
        }, &refreshSeconds);
        if (ok) {
            std::printf("all_venue_refresh_year: %.3f s\n", refreshSeconds);
            std::printf("all_venue_fill_year: %.3f s\n", std::max(0.0, refreshSeconds - querySeconds));
        }
    }

    QStandardItemModel sales;
    QStandardItemModel totals;
    fillReportModels(2000, &sales, &totals);
    RankedSortFilterProxyModel ranked(nullptr);
    ranked.setSourceModel(&sales);
    ranked.sort(5, Qt::DescendingOrder);
    QStandardItemModel noStaff;
    QTemporaryDir dir;
    double reportSeconds = 0;
    const bool printed = SyntheticSales::timeMedian(runs, [&]() {
        TARNHtmlReportFormatter formatter(QPrinter::Portrait);
        DailySalesReportPrinter printer(&formatter);
        printer.printDailySalesReport(toUtcDateTime(localDay(2023, 1, 1)),
                                      toUtcDateTime(localDay(2024, 1, 1).addMSecs(-1)),
                                      QStringLiteral("Australia"), &ranked, &totals, &noStaff,
                                      &noStaff, &noStaff, &noStaff,
                                      dir.filePath(QStringLiteral("DailySalesReport.pdf")).toStdString());
        return QFileInfo(dir.filePath(QStringLiteral("DailySalesReport.pdf"))).size() > 0
                   ? QString()
                   : QStringLiteral("The report was not written.");
    }, &reportSeconds);
    if (printed)
        std::printf("daily_sales_report_2000_rows: %.3f s\n", reportSeconds);

    bench.db.reset();
    SyntheticSales::dropDatabase(bench.admin);
    return ok && printed ? 0 : 1;
}
