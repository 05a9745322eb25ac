#pragma once

#include "ComparisonDataSeries.h"
#include "OrderSummary.h"
#include "RGW_TimeScale.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

#include <memory>
#include <vector>

class Database;
class LocalTimeMoments;
class QCPPainter;
class QCPRange;
class QMouseEvent;
class QPrinter;

namespace Ui {
class RevenueGraphWidget;
}

// Plots the current venue's revenue over time, one line graph per data series, summed into
// hour, day, week or month buckets of local time; several series are laid over one year.
class RevenueGraphWidget : public QWidget
{
    Q_OBJECT

public:
    explicit RevenueGraphWidget(QWidget *parent = nullptr);
    ~RevenueGraphWidget() override;

    // Appends a series and tells the owners (dataSeriesUpdated); does not re-plot.
    void addDataSeries(const ComparisonDataSeries &series);
    // The plot as a picture of the given size, cut to the plot's own proportions.
    QPixmap renderToPixmap(double width, double height);
    // Redraws every series from orders already fetched (populateSalesGraph fetches them).
    void plotOrders(const QList<OrderSummary> &orders);
    // The plot, which a failed fetch marks not read (a report of it is then refused).
    QWidget *salesPlot() const;

    Database *db = nullptr;
    RGW_TimeScale timeScale = RGW_Hour;
    double tooltipKeyTolerance = 600;
    QList<ComparisonDataSeries> dataSeries;
    bool showXAxisLabels = false;
    bool showYearOnXAxisLabels = false;
    QString stadiumName;

public slots:
    void set_timeScale(RGW_TimeScale scale);
    void set_showXAxisLabels(bool value);
    void set_showYearOnXAxisLabels(bool value);
    void populateSalesGraph();
    void renderPlot(QPrinter *printer);

signals:
    void showBusyScreen(bool doShow);
    void dataSeriesUpdated(QList<ComparisonDataSeries> allDataSeries, QString stadiumName);

private slots:
    void horzScrollBarChanged(int value);
    void xAxisChanged(const QCPRange &range);
    void showValueTooltip(QMouseEvent *event);

private:
    // One order of the time-ordered index: its local time in milliseconds and its total.
    struct IndexedOrder
    {
        qint64 localMs;
        double total;
    };
    struct SeriesPoints
    {
        QVector<double> keys;
        QVector<double> values;
        double total = 0.0;
    };

    // Where a bucket starts: its local date and time of day, and the moment.
    struct BucketStart
    {
        QDate date;
        QTime time;
        qint64 ms;
    };

    QDateTime nextBucketStart(const QDateTime &bucketStart) const;
    BucketStart nextBucketStart(const BucketStart &start, LocalTimeMoments *moments) const;
    SeriesPoints bucketOrders(const ComparisonDataSeries &series,
                              const std::vector<IndexedOrder> &index, qint64 yearOffset,
                              LocalTimeMoments *moments, double *runningMinimum,
                              double *runningMaximum) const;
    // Lets pending events through, but no more often than every few milliseconds.
    void letEventsThrough() const;
    void scaledPaint(QCPPainter *painter, double width, double height);
    void setTimeRange(qint64 lower, qint64 upper);
    void onScrollAction(int action);

    std::unique_ptr<Ui::RevenueGraphWidget> ui;
    mutable qint64 lastEventsMs = 0;
};
