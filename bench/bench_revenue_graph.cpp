// Buckets and replots the revenue graph after its fetch: S series of Y years of daily
// points (default 10 series of three years, about 11,000 points, from O orders a day), then
// renders the plot at the revenue report's A4 landscape picture size.
// Usage: bench_revenue_graph [series [years [ordersPerDay]]] (default 10 3 20).

#include "OrderSummary.h"
#include "RevenueGraphWidget.h"
#include "TARNHtmlReportFormatter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seriesCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;
    const int years = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    const int ordersPerDay = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 20;
    QTextStream out(stdout);

    // Orders every day over the years before the first series' end.
    const QDate lastDay(2024, 12, 31);
    const QDate firstDay = lastDay.addYears(-years).addDays(1);
    QList<OrderSummary> orders;
    qint64 id = 1;
    for (QDate day = firstDay; day <= lastDay; day = day.addDays(1)) {
        for (int i = 0; i < ordersPerDay; ++i) {
            OrderSummary order;
            order.orderDbId = id++;
            order.setDateTimeUTC(QDateTime(day, QTime(9, 0).addSecs(i * 1200)), 0);
            order.orderTotal = 10.0 + (id * 7919 % 500) / 10.0;
            orders.append(order);
        }
    }

    RevenueGraphWidget graph;
    graph.resize(1200, 700);
    graph.show();
    graph.timeScale = RGW_Day;
    for (int s = 0; s < seriesCount; ++s) {
        graph.addDataSeries(ComparisonDataSeries{QColor::fromHsv((s * 36) % 360, 255, 200),
                                                 QDateTime(firstDay, QTime(0, 0)),
                                                 QDateTime(lastDay, QTime(23, 59, 59)),
                                                 QStringLiteral("Bench Venue")});
    }

    QElapsedTimer timer;
    timer.start();
    graph.plotOrders(orders);
    const qint64 plotMs = timer.elapsed();

    TARNHtmlReportFormatter formatter(QPrinter::Landscape);
    timer.restart();
    const QPixmap picture = graph.renderToPixmap(formatter.deviceWidth(), formatter.deviceHeight() * 0.8);
    const qint64 renderMs = timer.elapsed();

    out << "orders: " << orders.size() << " orders\n";
    out << "series: " << seriesCount << " series\n";
    out << "points: " << seriesCount * firstDay.daysTo(lastDay.addDays(1)) << " points\n";
    out << "bucket_and_replot: " << plotMs << " ms\n";
    out << "render_to_pixmap: " << renderMs << " ms\n";
    out << "picture: " << picture.width() << "x" << picture.height() << " pixels\n";
    return 0;
}
