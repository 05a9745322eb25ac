// Buckets and replots the revenue graph after its fetch: S series of Y years of daily
// points (default 10 series of three years, about 11,000 points, from O orders a day), and
// the same series over three times the years, taking turns; then renders the plot at the
// revenue report's A4 landscape picture size.
// Usage: bench_revenue_graph [series [years [ordersPerDay [runs]]]] (default 10 3 20 3).

#include "OrderSummary.h"
#include "RevenueGraphWidget.h"
#include "TARNHtmlReportFormatter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

const QDate LastDay(2024, 12, 31);

// Orders every day over the years before the last day.
QList<OrderSummary> ordersOver(int years, int ordersPerDay)
{
    const QDate firstDay = LastDay.addYears(-years).addDays(1);
    QList<OrderSummary> orders;
    qint64 id = 1;
    for (QDate day = firstDay; day <= LastDay; day = day.addDays(1)) {
        for (int i = 0; i < ordersPerDay; ++i) {
            OrderSummary order;
            order.orderDbId = id++;
            order.setDateTimeUTC(QDateTime(day, QTime(9, 0).addSecs(i * 1200)), 0);
            order.orderTotal = 10.0 + (id * 7919 % 500) / 10.0;
            orders.append(order);
        }
    }
    return orders;
}

// A shown graph with the series over the years, as the dialogs hold it when its orders come.
struct BenchGraph
{
    BenchGraph(int seriesCount, int years)
    {
        const QDate firstDay = LastDay.addYears(-years).addDays(1);
        graph.resize(1200, 700);
        graph.show();
        graph.timeScale = RGW_Day;
        for (int s = 0; s < seriesCount; ++s) {
            graph.addDataSeries(ComparisonDataSeries{QColor::fromHsv((s * 36) % 360, 255, 200),
                                                     QDateTime(firstDay, QTime(0, 0)),
                                                     QDateTime(LastDay, QTime(23, 59, 59)),
                                                     QStringLiteral("Bench Venue")});
        }
        // Its first layout and paint are not part of the plot.
        QCoreApplication::processEvents();
    }
    RevenueGraphWidget graph;
};

qint64 timedPlot(BenchGraph *bench, const QList<OrderSummary> &orders)
{
    QElapsedTimer timer;
    timer.start();
    bench->graph.plotOrders(orders);
    return timer.elapsed();
}

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seriesCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;
    const int years = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    const int ordersPerDay = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 20;
    const int runs = std::max(1, argc > 4 ? QString::fromLocal8Bit(argv[4]).toInt() : 3);
    QTextStream out(stdout);

    const QList<OrderSummary> orders = ordersOver(years, ordersPerDay);
    const QList<OrderSummary> tripleOrders = ordersOver(3 * years, ordersPerDay);
    BenchGraph single(seriesCount, years);
    BenchGraph triple(seriesCount, 3 * years);

    // The two sizes take turns, so both meet the same load.
    std::vector<qint64> singleMs;
    std::vector<qint64> tripleMs;
    for (int run = 0; run < runs; ++run) {
        singleMs.push_back(timedPlot(&single, orders));
        tripleMs.push_back(timedPlot(&triple, tripleOrders));
    }
    const qint64 plotMs = median(singleMs);
    const qint64 triplePlotMs = median(tripleMs);

    TARNHtmlReportFormatter formatter(QPrinter::Landscape);
    QElapsedTimer timer;
    timer.start();
    const QPixmap picture =
        single.graph.renderToPixmap(formatter.deviceWidth(), formatter.deviceHeight() * 0.8);
    const qint64 renderMs = timer.elapsed();

    const qint64 days = LastDay.addYears(-years).daysTo(LastDay);
    out << "orders: " << orders.size() << " orders\n";
    out << "series: " << seriesCount << " series\n";
    out << "points: " << seriesCount * days << " points\n";
    out << "bucket_and_replot: " << plotMs << " ms\n";
    out << "bucket_and_replot_triple_years: " << triplePlotMs << " ms\n";
    out << "triple_to_single_ratio: " << QString::number(plotMs > 0 ? double(triplePlotMs) / plotMs : 0.0, 'f', 2)
        << " times\n";
    out << "render_to_pixmap: " << renderMs << " ms\n";
    out << "picture: " << picture.width() << "x" << picture.height() << " pixels\n";
    return 0;
}
