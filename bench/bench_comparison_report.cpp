// Times the daily sales comparison report of N coloured rows (N from the first argument,
// default 2000) printed to a PDF file; goal under 2 s for 2,000 rows. Needs no database.
//
//   bench_comparison_report [rows] [runs]
//
// Prints one figure per line, "name: value unit", the median of the runs (default 3).

#include "ClockHelpers.h"
#include "ReportBenchArguments.h"
#include "ReportBenchRuns.h"
#include "DailySalesReportPrinter.h"
#include "RankedSortFilterProxyModel.h"
#include "TARNHtmlReportFormatter.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtCrypto>


namespace {

// Rows of the comparison layout whose price difference is positive, negative or zero in
// turn, so every colour of the report is drawn.
void fillModels(int rows, QStandardItemModel *comparison, QStandardItemModel *totals)
{
    comparison->setColumnCount(9);
    for (int row = 0; row < rows; ++row) {
        const double price1 = 1000 + row;
        const double price2 = price1 - (row % 3 - 1) * 100.0;
        const QVariantList values = {row, QStringLiteral("Venue %1 (v%1)").arg(row), 50 + row % 7,
                                     50, row % 7, price1, price2, price1 - price2,
                                     (price1 - price2) / price2 * 100};
        QList<QStandardItem *> items;
        for (const QVariant &value : values) {
            auto *item = new QStandardItem;
            item->setData(value, Qt::DisplayRole);
            items << item;
        }
        const double difference = price1 - price2;
        if (difference != 0)
            items.at(1)->setData(QColor(difference > 0 ? Qt::darkGreen : Qt::red), Qt::ForegroundRole);
        comparison->appendRow(items);
    }
    totals->setColumnCount(8);
    QList<QStandardItem *> total;
    for (const QVariant &value : QVariantList{QStringLiteral("Total"), 100, 90, 10, 5000.0, 4500.0, 500.0, 11.11})
        total << new QStandardItem(value.toString());
    total.at(1)->setData(QColor(Qt::darkGreen), Qt::ForegroundRole);
    totals->appendRow(total);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCA::Initializer cryptoInit;
    QApplication app(argc, argv);
    int rows = 0;
    int runs = 0;
    if (!ReportBenchArguments::read(app.arguments(), "bench_comparison_report", &rows, &runs))
        return 2;

    QStandardItemModel comparison;
    QStandardItemModel totals;
    fillModels(rows, &comparison, &totals);
    RankedSortFilterProxyModel ranked(nullptr);
    ranked.setSourceModel(&comparison);
    ranked.sort(7, Qt::DescendingOrder);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DailySalesComparisonReport.pdf"));
    const QDateTime end = QDateTime::currentDateTime();
    return ReportBenchRuns::timeMedian("comparison_report", rows, runs, path, [&] {
        TARNHtmlReportFormatter formatter(QPrinter::Portrait);
        DailySalesReportPrinter printer(&formatter);
        printer.printDailySalesComparisonReport(toUtcDateTime(end.addDays(-30)), toUtcDateTime(end),
                                                toUtcDateTime(end.addDays(-395)),
                                                toUtcDateTime(end.addDays(-365)),
                                                QStringLiteral("Australia"), &ranked, &totals,
                                                path.toStdString());
    });
}
