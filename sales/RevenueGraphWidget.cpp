#include "RevenueGraphWidget.h"
#include "ui_RevenueGraphWidget.h"

#include "ClockHelpers.h"
#include "RevenueGraphLine.h"
#include "CustomFormatDelegate.h"
#include "Database.h"
#include "LocalTimeMoments.h"
#include "ReadFailure.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPrinter>
#include <QSignalBlocker>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const qint64 SentinelDays = 1000000;
// Pending events are let through at most this often while orders are indexed and bucketed:
// often enough to keep the window painting, rarely enough to cost nothing next to the work.
const qint64 EventsIntervalMs = 20;

// Seconds from now in local time to the same wall-clock time read as UTC (36000 ten hours
// east of UTC).
qint64 localUtcOffsetSeconds()
{
    const QDateTime now = QDateTime::currentDateTime();
    return now.secsTo(QDateTime(now.date(), now.time(), Qt::UTC));
}

// 1 January of the year of the series' start, at its time of day (local time).
QDateTime seriesAnchor(const ComparisonDataSeries &series)
{
    return QDateTime(QDate(series.from.date().year(), 1, 1), series.from.time(), Qt::LocalTime);
}

int clampedToInt(qint64 value)
{
    return int(qBound<qint64>(std::numeric_limits<int>::min(), value,
                              std::numeric_limits<int>::max()));
}

qint64 elapsedClockMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

RevenueGraphWidget::RevenueGraphWidget(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::RevenueGraphWidget>())
{
    qRegisterMetaType<ComparisonDataSeries>();
    qRegisterMetaType<QList<ComparisonDataSeries>>();
    ui->setupUi(this);

    QCustomPlot *plot = ui->customPlotSales;
    connect(ui->horizontalScrollBar, &QScrollBar::valueChanged, this,
            &RevenueGraphWidget::horzScrollBarChanged);
    connect(ui->horizontalScrollBar, &QScrollBar::actionTriggered, this,
            &RevenueGraphWidget::onScrollAction);
    connect(plot->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this,
            &RevenueGraphWidget::xAxisChanged);
    connect(plot, &QCustomPlot::mouseMove, this, &RevenueGraphWidget::showValueTooltip);

    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot->axisRect(0)->setRangeDrag(Qt::Horizontal);
    plot->axisRect(0)->setRangeZoom(Qt::Horizontal);

    // The legend goes below the plot, one entry per row.
    plot->legend->setVisible(true);
    auto *legendGrid = new QCPLayoutGrid;
    plot->plotLayout()->addElement(1, 0, legendGrid);
    legendGrid->setMargins(QMargins(5, 0, 5, 5));
    legendGrid->addElement(0, 0, plot->legend);
    plot->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst, true);
    plot->legend->setWrap(1);
    plot->plotLayout()->setRowStretchFactor(1, 0.001);
    // The sales are read when the first series is plotted: an empty graph is no report.
    TARNCommon::markNotReadYet(plot, tr("The sales"));
}

RevenueGraphWidget::~RevenueGraphWidget() = default;

void RevenueGraphWidget::set_timeScale(RGW_TimeScale scale)
{
    timeScale = scale;
}

void RevenueGraphWidget::set_showXAxisLabels(bool value)
{
    showXAxisLabels = value;
}

void RevenueGraphWidget::set_showYearOnXAxisLabels(bool value)
{
    showYearOnXAxisLabels = value;
}

void RevenueGraphWidget::addDataSeries(const ComparisonDataSeries &series)
{
    dataSeries.append(series);
    if (stadiumName.isEmpty())
        stadiumName = series.label;
    else if (stadiumName != series.label)
        stadiumName = tr("Assorted");
    emit dataSeriesUpdated(dataSeries, stadiumName);
}

void RevenueGraphWidget::letEventsThrough() const
{
    const qint64 now = elapsedClockMs();
    if (now - lastEventsMs < EventsIntervalMs)
        return;
    lastEventsMs = now;
    QCoreApplication::processEvents();
}

void RevenueGraphWidget::populateSalesGraph()
{
    emit showBusyScreen(true);
    ui->customPlotSales->clearGraphs();

    QDateTime first;
    QDateTime last;
    for (const ComparisonDataSeries &series : qAsConst(dataSeries)) {
        if (!first.isValid() || (series.from.isValid() && series.from < first))
            first = series.from;
        if (!last.isValid() || (series.to.isValid() && series.to > last))
            last = series.to;
    }

    QList<OrderSummary> orders;
    if (!db || !db->getDetailedOrders(toUtcDateTime(first), toUtcDateTime(last), orders)) {
        // Nothing of an earlier read stays in the plot, not even below its mark, and the
        // empty plot says that the sales were not read: it would read as a time without sales.
        QCustomPlot *plot = ui->customPlotSales;
        plot->clearPlottables();
        plot->replot();
        emit showBusyScreen(false);
        const QString error = db ? db->lastError : tr("No database is set for the revenue graph.");
        TARNCommon::showReadFailure(this, tr("error"), tr("The sales"), error, {plot});
        return;
    }
    TARNCommon::clearNotReadMark(ui->customPlotSales);
    plotOrders(orders);
    emit showBusyScreen(false);
}

void RevenueGraphWidget::plotOrders(const QList<OrderSummary> &orders)
{
    QCustomPlot *plot = ui->customPlotSales;
    plot->clearGraphs();

    // The time-ordered index; orders at the same time are all kept.
    std::vector<IndexedOrder> index;
    index.reserve(size_t(orders.size()));
    const QDateTime now = QDateTime::currentDateTime();
    qint64 earliestMs = now.addDays(SentinelDays).toMSecsSinceEpoch();
    qint64 latestMs = now.addDays(-SentinelDays).toMSecsSinceEpoch();
    LocalTimeMoments moments;
    for (const OrderSummary &order : orders) {
        if (!order.dateTimeLocal.isValid())
            continue;
        // The graph's axis is this computer's local time: the order's time on the
        // administrator's clock is placed there by its date and time of day.
        const qint64 ms = moments.msecsSinceEpoch(order.dateTimeLocal.date(), order.dateTimeLocal.time());
        index.push_back({ms, order.orderTotal});
        earliestMs = std::min(earliestMs, ms);
        latestMs = std::max(latestMs, ms);
        letEventsThrough();
    }
    std::stable_sort(index.begin(), index.end(),
                     [](const IndexedOrder &a, const IndexedOrder &b) { return a.localMs < b.localMs; });
    QCoreApplication::processEvents();
    const bool anyOrder = !index.empty();

    // With no order there is no history to make a default series of: its ends would be the
    // sentinel times, a reversed range millions of days wide.
    if (dataSeries.isEmpty() && anyOrder) {
        ComparisonDataSeries series;
        series.colour = QColor(QStringLiteral("blue"));
        series.from = QDateTime::fromMSecsSinceEpoch(earliestMs, Qt::LocalTime);
        series.to = QDateTime::fromMSecsSinceEpoch(latestMs, Qt::LocalTime);
        series.label = db ? db->getVenueName() : QString();
        addDataSeries(series);
    }

    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setDateTimeSpec(Qt::UTC);
    switch (timeScale) {
    case RGW_Hour:
        ticker->setDateTimeFormat(showYearOnXAxisLabels ? QStringLiteral("hh:mm\ndd MMM\nyyyy")
                                                        : QStringLiteral("hh:mm\ndd MMM"));
        tooltipKeyTolerance = 600;
        break;
    case RGW_Day:
        ticker->setDateTimeFormat(showYearOnXAxisLabels ? QStringLiteral("ddd dd MMM\nyyyy")
                                                        : QStringLiteral("ddd dd MMM"));
        tooltipKeyTolerance = 36000;
        break;
    case RGW_Week:
        ticker->setDateTimeFormat(showYearOnXAxisLabels ? QStringLiteral("ddd dd MMM\nyyyy")
                                                        : QStringLiteral("ddd dd MMM"));
        tooltipKeyTolerance = 172800;
        break;
    case RGW_Month:
        ticker->setDateTimeFormat(showYearOnXAxisLabels ? QStringLiteral("MMM\nyyyy")
                                                        : QStringLiteral("MMM"));
        tooltipKeyTolerance = 1209600;
        break;
    }
    if (showXAxisLabels)
        plot->xAxis->setTicker(ticker);
    plot->xAxis->setLabel(tr("Date"));
    plot->yAxis->setLabel(tr("Value\n$"));

    double runningMinimum = 0.0;
    double runningMaximum = -1.0;
    for (const ComparisonDataSeries &series : qAsConst(dataSeries)) {
        qint64 yearOffset = 0;
        if (dataSeries.size() > 1) {
            yearOffset = seriesAnchor(series).secsTo(series.from);
            if (yearOffset == 0)
                yearOffset = 1;
        }
        const SeriesPoints points =
            bucketOrders(series, index, yearOffset, &moments, &runningMinimum, &runningMaximum);
        QCPGraph *graph = new RevenueGraphLine(plot->xAxis, plot->yAxis);
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 6));
        graph->setData(points.keys, points.values);
        graph->setPen(QPen(series.colour));
        graph->setName(QStringLiteral("%1 to %2 (%3)")
                           .arg(series.from.toString(QStringLiteral("ddd dd/MM/yyyy")),
                                series.to.toString(QStringLiteral("ddd dd/MM/yyyy")),
                                Kalvex::CustomFormatDelegate::formatCurrency(points.total, true)));
    }

    plot->xAxis->setTickLabels(showXAxisLabels);
    if (!showXAxisLabels)
        plot->xAxis->setLabel(QString());

    if (dataSeries.size() > 1) {
        setTimeRange(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch(),
                     QDateTime(QDate(1970, 12, 31), QTime(23, 59, 59), Qt::LocalTime)
                         .toSecsSinceEpoch());
    } else if (anyOrder) {
        setTimeRange(earliestMs / 1000, latestMs / 1000);
    } else if (dataSeries.size() == 1 && dataSeries.first().from.isValid()
               && dataSeries.first().to.isValid()) {
        // No order in the series: its own range keeps the empty plot where the user looks.
        setTimeRange(dataSeries.first().from.toSecsSinceEpoch(),
                     dataSeries.first().to.toSecsSinceEpoch());
    } else {
        setTimeRange(now.addDays(-1).toSecsSinceEpoch(), now.toSecsSinceEpoch());
    }

    const double margin = std::trunc(runningMaximum / 10.0);
    plot->yAxis->setRange(runningMinimum - margin, runningMaximum + margin);
    plot->replot();
}

void RevenueGraphWidget::setTimeRange(qint64 lower, qint64 upper)
{
    // The scroll bar counts in int seconds; a reversed or empty range would be refused.
    int low = clampedToInt(std::min(lower, upper));
    int high = clampedToInt(std::max(lower, upper));
    if (low == high) {
        if (high < std::numeric_limits<int>::max())
            ++high;
        else
            --low;
    }
    // The scroll bar's range first: set after the axis, the axis's centre would be clamped to
    // the old range on its way through the scroll bar and move the axis away.
    ui->horizontalScrollBar->setRange(low, high);
    ui->customPlotSales->xAxis->setRange(low, high);
}

QDateTime RevenueGraphWidget::nextBucketStart(const QDateTime &bucketStart) const
{
    switch (timeScale) {
    case RGW_Hour:
        return bucketStart.addSecs(3600);
    case RGW_Day:
        return bucketStart.addDays(1);
    case RGW_Week:
        return bucketStart.addDays(7);
    case RGW_Month:
        return bucketStart.addMonths(1);
    }
    return bucketStart.addDays(1);
}

RevenueGraphWidget::BucketStart RevenueGraphWidget::nextBucketStart(const BucketStart &start,
                                                                    LocalTimeMoments *moments) const
{
    // Hours are whole hours of elapsed time. Days, weeks and months follow the local
    // calendar: on days of one offset the next start is the same time of day on the next
    // bucket's first day; where the offset changes, local time is worked out as QDateTime
    // does it.
    if (timeScale == RGW_Hour)
        return {start.date, start.time, start.ms + 3600 * 1000};
    QDate nextDate;
    switch (timeScale) {
    case RGW_Week:
        nextDate = start.date.addDays(7);
        break;
    case RGW_Month:
        nextDate = start.date.addMonths(1);
        break;
    default:
        nextDate = start.date.addDays(1);
        break;
    }
    if (moments->isWholeDay(start.date) && moments->isWholeDay(nextDate)) {
        return {nextDate, start.time, moments->msecsSinceEpoch(nextDate, start.time)};
    }
    const QDateTime next = nextBucketStart(QDateTime::fromMSecsSinceEpoch(start.ms, Qt::LocalTime));
    return {next.date(), next.time(), next.toMSecsSinceEpoch()};
}

RevenueGraphWidget::SeriesPoints
RevenueGraphWidget::bucketOrders(const ComparisonDataSeries &series,
                                 const std::vector<IndexedOrder> &index, qint64 yearOffset,
                                 LocalTimeMoments *moments, double *runningMinimum,
                                 double *runningMaximum) const
{
    SeriesPoints points;
    const qint64 offsetSeconds = localUtcOffsetSeconds();
    const qint64 keyBase = yearOffset > 0 ? series.from.toSecsSinceEpoch() - yearOffset : 0;

    // Buckets run from midnight of the series' first day, each ending a millisecond before
    // the next one starts.
    const QDateTime firstStart(series.from.date(), QTime(0, 0), Qt::LocalTime);
    const QDateTime secondStart = nextBucketStart(firstStart);
    BucketStart start{firstStart.date(), firstStart.time(), firstStart.toMSecsSinceEpoch()};
    BucketStart next{secondStart.date(), secondStart.time(), secondStart.toMSecsSinceEpoch()};
    double sum = 0.0;
    const auto closeBucket = [&]() {
        points.keys.append(double(start.ms / 1000 + offsetSeconds - keyBase));
        points.values.append(sum);
        if (sum > *runningMaximum)
            *runningMaximum = sum;
        if (sum < *runningMinimum)
            *runningMinimum = sum;
    };

    const qint64 fromMs = series.from.toMSecsSinceEpoch();
    const qint64 toSeconds = series.to.toSecsSinceEpoch();
    auto order = std::lower_bound(index.begin(), index.end(), fromMs,
                                  [](const IndexedOrder &o, qint64 ms) { return o.localMs < ms; });
    if (series.from.isValid() && series.to.isValid()) {
        for (; order != index.end() && order->localMs / 1000 <= toSeconds; ++order) {
            letEventsThrough();
            while (next.ms <= order->localMs) {
                closeBucket();
                start = next;
                next = nextBucketStart(start, moments);
                sum = 0.0;
            }
            sum += order->total;
            points.total += order->total;
        }
    }
    closeBucket();
    return points;
}

void RevenueGraphWidget::horzScrollBarChanged(int value)
{
    QCPAxis *axis = ui->customPlotSales->xAxis;
    if (std::abs(axis->range().center() - value) > 0.01) {
        axis->setRange(value, axis->range().size(), Qt::AlignCenter);
        ui->customPlotSales->replot();
    }
}

void RevenueGraphWidget::xAxisChanged(const QCPRange &range)
{
    // The scroll bar follows the axis without moving it back: its rounded centre would shift
    // the axis by half a second on every change.
    const QSignalBlocker quiet(ui->horizontalScrollBar);
    ui->horizontalScrollBar->setValue(clampedToInt(qRound64(range.center())));
    ui->horizontalScrollBar->setPageStep(clampedToInt(qRound64(range.size())));
}

void RevenueGraphWidget::onScrollAction(int action)
{
    int step = 1;
    switch (timeScale) {
    case RGW_Hour:
        step = 3600;
        break;
    case RGW_Day:
        step = 86400;
        break;
    case RGW_Week:
        step = 604800;
        break;
    case RGW_Month:
        step = 2419200;
        break;
    }
    QScrollBar *bar = ui->horizontalScrollBar;
    if (action == QAbstractSlider::SliderSingleStepAdd)
        bar->setSliderPosition(clampedToInt(qint64(bar->sliderPosition()) + step));
    else if (action == QAbstractSlider::SliderSingleStepSub)
        bar->setSliderPosition(clampedToInt(qint64(bar->sliderPosition()) - step));
}

void RevenueGraphWidget::showValueTooltip(QMouseEvent *event)
{
    QCustomPlot *plot = ui->customPlotSales;
    const double x = std::trunc(plot->xAxis->pixelToCoord(event->pos().x()));
    const double y = std::trunc(plot->yAxis->pixelToCoord(event->pos().y()));

    // Only graphs that have their series are read: graph i belongs to series i.
    const int graphs = std::min(plot->graphCount(), dataSeries.size());
    if (graphs == 0) {
        setToolTip(QString());
        return;
    }

    int bestGraph = -1;
    double bestKey = 0.0;
    double bestValue = 0.0;
    double bestDistance = 0.0;
    for (int i = 0; i < graphs; ++i) {
        const QSharedPointer<QCPGraphDataContainer> data = plot->graph(i)->data();
        if (data->isEmpty())
            continue;
        const auto later = data->findBegin(x, false);
        const auto distanceOf = [x, y](QCPGraphDataContainer::const_iterator point) {
            return std::sqrt((y - point->value) * (y - point->value)
                             + (x - point->key) * (x - point->key));
        };
        QCPGraphDataContainer::const_iterator candidate = data->constEnd();
        if (later != data->constEnd())
            candidate = later;
        if (later != data->constBegin()) {
            const auto earlier = later - 1;
            if (candidate == data->constEnd() || distanceOf(candidate) > distanceOf(earlier))
                candidate = earlier;
        }
        if (candidate == data->constEnd())
            continue;
        const double distance = distanceOf(candidate);
        if (bestGraph < 0 || distance < bestDistance) {
            bestGraph = i;
            bestKey = candidate->key;
            bestValue = candidate->value;
            bestDistance = distance;
        }
    }
    if (bestGraph < 0) {
        setToolTip(QString());
        return;
    }
    if (std::abs(bestKey - x) >= tooltipKeyTolerance
        || std::abs(bestValue - y) >= plot->yAxis->range().size() / 10.0)
        return;

    const ComparisonDataSeries &series = dataSeries.at(bestGraph);
    qint64 seconds = qint64(bestKey) - localUtcOffsetSeconds();
    if (dataSeries.size() > 1)
        seconds += seriesAnchor(series).toSecsSinceEpoch();
    const QDateTime when = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
    QString format;
    switch (timeScale) {
    case RGW_Hour:
        format = tr("hh:mm dd/MM/yyyy");
        break;
    case RGW_Month:
        format = tr("MM/yyyy");
        break;
    default:
        format = tr("dd/MM/yyyy");
        break;
    }

    QPalette palette = QToolTip::palette();
    palette.setBrush(QPalette::All, QPalette::ToolTipText, QBrush(series.colour, Qt::SolidPattern));
    QToolTip::setPalette(palette);
    setToolTip(QStringLiteral("%1\n%2").arg(
        when.toString(format), Kalvex::CustomFormatDelegate::formatCurrency(bestValue, true)));
}

void RevenueGraphWidget::scaledPaint(QCPPainter *painter, double width, double height)
{
    QCustomPlot *plot = ui->customPlotSales;
    const QRect viewport = plot->viewport();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->scale(width / viewport.width(), height / viewport.height());
    plot->toPainter(painter, viewport.width(), viewport.height());
}

QWidget *RevenueGraphWidget::salesPlot() const
{
    return ui->customPlotSales;
}

QPixmap RevenueGraphWidget::renderToPixmap(double width, double height)
{
    const int pixelWidth = int(width);
    const int pixelHeight = int(height);
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return QPixmap();
    QPixmap pixmap(pixelWidth, pixelHeight);
    pixmap.fill(Qt::white);
    const QRect viewport = ui->customPlotSales->viewport();
    // A plot that has never been laid out has nothing to scale from: a blank picture.
    if (viewport.width() <= 0 || viewport.height() <= 0)
        return pixmap;
    {
        QCPPainter painter(&pixmap);
        scaledPaint(&painter, width, height);
    }
    const int keptHeight = int(viewport.height() * width / viewport.width());
    return pixmap.copy(0, 0, pixelWidth, std::min(keptHeight, pixelHeight));
}

void RevenueGraphWidget::renderPlot(QPrinter *printer)
{
    printer->setPageSize(QPageSize(QPageSize::A4));
    const QRect viewport = ui->customPlotSales->viewport();
    if (viewport.width() <= 0 || viewport.height() <= 0)
        return;
    QCPPainter painter(printer);
    const QRectF page = printer->pageRect(QPrinter::DevicePixel);
    scaledPaint(&painter, page.width(), page.height());
}
