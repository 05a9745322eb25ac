/*
 * Shows product sales between two calendar days as bars, and hands revenue over time to an
 * embedded graph. The constructor and a click on a calendar date both end in drawProductsGraph(),
 * which reads the days from the calendars, stores the local range, queries it in UTC and rebuilds
 * the plot. The radio buttons go through showRevenueBy(). Busy signals from the graph and from the
 * dialogs opened here are passed on through this dialog's own showBusyScreen.
 */
#include "SalesHistoryDlg.h"
#include "ui_SalesHistoryDlg.h"

#include "ClockHelpers.h"
#include "CustomBars.h"
#include "CustomFormatDelegate.h"
#include "Database.h"
#include "ReadFailure.h"
#include "RevenueComparisonDlg.h"
#include "SalesReportPeriod.h"
#include "TransactionHistoryDlg.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace {

// Labels stand this far (in value units) above the top of their bar.
const double LabelLift = 200;

// Columns of the daily sales data query that the products graph reads.
const int ProductColumn = 1;
// QSqlQuery counts columns from 0, so 5 is the sixth column of the select list; a change of order
// there must be matched here.
const int TotalPriceColumn = 5;
const int TotalPriceExGstColumn = 6;

} // namespace

SalesHistoryDlg::SalesHistoryDlg(Database *database, const QDate &from, const QDate &to,
                                 QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::SalesHistoryDlg>())
    , database(database)
{
    ui->setupUi(this);

    const auto scaleButton = [this](QRadioButton *button, RGW_TimeScale scale) {
        connect(button, &QRadioButton::clicked, this, [this, scale] { showRevenueBy(scale); });
    };
    scaleButton(ui->radioButtonSalesByHour, RGW_Hour);
    scaleButton(ui->radioButtonSalesByDay, RGW_Day);
    scaleButton(ui->radioButtonSalesByWeek, RGW_Week);
    scaleButton(ui->radioButtonSalesByMonth, RGW_Month);

    connect(ui->calendarWidgetFrom, &QCalendarWidget::clicked, this,
            &SalesHistoryDlg::populateProductsGraph);
    connect(ui->calendarWidgetTo, &QCalendarWidget::clicked, this,
            &SalesHistoryDlg::populateProductsGraph);
    connect(ui->revenueGraphWidget, &RevenueGraphWidget::showBusyScreen, this,
            &SalesHistoryDlg::showBusyScreen);

    ui->calendarWidgetFrom->setSelectedDate(from);
    ui->calendarWidgetTo->setSelectedDate(to);
    // A day after today holds no sales; such a To is pulled back to today.
    ui->calendarWidgetFrom->setMaximumDate(localNow().date());
    ui->calendarWidgetTo->setMaximumDate(localNow().date());

    ui->revenueGraphWidget->db = database;
    // The revenue runs over time: without its dates the graph cannot be read.
    ui->revenueGraphWidget->set_showXAxisLabels(true);
    // Hidden until setVenueTitle() gives the dialog a venue.
    ui->pushButtonViewComparisonGraphs->hide();

    populateProductsGraph();
}

SalesHistoryDlg::~SalesHistoryDlg() = default;

void SalesHistoryDlg::setVenueTitle(const QString &venueName)
{
    // The name is appended to the present title, so a second call would add a second name.
    setWindowTitle(QStringLiteral("%1 - %2").arg(windowTitle(), venueName));
    ui->pushButtonViewComparisonGraphs->show();
}

void SalesHistoryDlg::populateProductsGraph()
{
    // The first graph, drawn while the dialog opens, shows no busy screen; a click does.
    drawProductsGraph(sender() != nullptr);
}

void SalesHistoryDlg::drawProductsGraph(bool withBusyScreen)
{
    if (withBusyScreen)
        emit showBusyScreen(true);

    // Must come before To is read below: with From on 10 March and To on 5 March, the raised
    // minimum moves To to 10 March, so the range does not run backwards.
    ui->calendarWidgetTo->setMinimumDate(ui->calendarWidgetFrom->selectedDate());
    QCustomPlot *plot = ui->customPlotProducts;
    // The plot owns its labels and bars. Clearing deletes them; otherwise each redraw would pile
    // onto the last.
    plot->clearItems();
    plot->clearPlottables();
    QCoreApplication::processEvents();

    auto *bars = new CustomBars(plot->xAxis, plot->yAxis);
    bars->setName(tr("Products"));

    // Kept in local time for the range getters; only the query gets the bounds converted to UTC.
    productsRangeStart = SalesReportPeriod::start(ui->calendarWidgetFrom->selectedDate());
    productsRangeEnd = SalesReportPeriod::end(ui->calendarWidgetTo->selectedDate());
    QCoreApplication::processEvents();

    QSqlQuery dataQuery;
    QSqlQuery totalsQuery;
    // Every product line stays in (no totals needed): deposits and voids are bars too.
    const QString error = database->getDailySalesQuery(toUtcDateTime(productsRangeStart),
                                                       toUtcDateTime(productsRangeEnd), false,
                                                       true, &dataQuery, &totalsQuery);
    QCoreApplication::processEvents();

    QVector<double> keys;
    QVector<double> values;
    double largestValue = 0;
    QSharedPointer<QCPAxisTickerText> ticker(new QCPAxisTickerText);
    int key = 1;
    while (dataQuery.next()) {
        QCoreApplication::processEvents();
        const double value = dataQuery.value(TotalPriceColumn).toDouble();
        largestValue = std::max(largestValue, std::fabs(value));
        values.append(value);
        keys.append(key);
        ticker->addTick(key, dataQuery.value(ProductColumn).toString());

        auto *label = new QCPItemText(plot);
        if (value < 0)
            label->setColor(Qt::red);
        label->setText(tr("%1\n%2").arg(
            Kalvex::CustomFormatDelegate::formatCurrency(value, true),
            Kalvex::CustomFormatDelegate::formatCurrency(
                dataQuery.value(TotalPriceExGstColumn).toDouble(), true)));
        // The label of the largest value sits exactly at the top of the value axis, 1700 for a
        // value of 1500, so clipping would cut it.
        label->setClipToAxisRect(false);
        // The height ignores the sign: a value of -300 puts its label at 500, and the red text
        // marks it as negative.
        label->position->setCoords(key, std::fabs(value) + LabelLift);
        ++key;
    }

    plot->xAxis->setTicker(ticker);
    plot->xAxis->setTickLabelRotation(60);
    plot->xAxis->setTickLength(0, 0);
    plot->xAxis->grid()->setVisible(false);
    // Keys start at 1, so three products at 1, 2 and 3 on an axis from 0 to 4 leave one unit free
    // at each end.
    plot->xAxis->setRange(0, keys.size() + 1);
    plot->yAxis->setRange(0, largestValue + LabelLift);
    bars->setData(keys, values, false);
    plot->replot();

    if (withBusyScreen)
        emit showBusyScreen(false);
    // An empty graph would read as a range without sales; a failed query is said as such.
    if (error.isEmpty()) {
        // Removes the mark that an earlier failed read may have left on the plot.
        TARNCommon::clearNotReadMark(plot);
        return;
    }
    TARNCommon::showReadFailure(this, tr("Error"), tr("The product sales"), error, {plot});
}

void SalesHistoryDlg::showRevenueBy(RGW_TimeScale scale)
{
    ui->revenueGraphWidget->set_timeScale(scale);
    ui->revenueGraphWidget->populateSalesGraph();
}

void SalesHistoryDlg::on_pushButtonShowRevenueFigures_clicked()
{
    ui->stackedWidgetRevenueGraph->setCurrentIndex(1);
    ui->radioButtonSalesByHour->setChecked(true);
    // Checking the button in code emits no clicked signal, so the hourly graph has to be asked for
    // here.
    showRevenueBy(RGW_Hour);
}

void SalesHistoryDlg::on_pushButtonViewComparisonGraphs_clicked()
{
    RevenueComparisonDlg dialog(database, nullptr);
    connect(&dialog, &RevenueComparisonDlg::showBusyScreen, this, &SalesHistoryDlg::showBusyScreen);
    dialog.exec();
}

void SalesHistoryDlg::on_pushButtonViewTransactionHistory_clicked()
{
    emit showBusyScreen(true);
    TransactionHistoryDlg dialog(database, ui->calendarWidgetFrom->selectedDate(),
                                 ui->calendarWidgetTo->selectedDate(), nullptr);
    connect(&dialog, &TransactionHistoryDlg::showBusyScreen, this, &SalesHistoryDlg::showBusyScreen);
    // Turned off before exec(), which returns only when the dialog closes; the busy screen covers
    // just its construction.
    emit showBusyScreen(false);
    dialog.exec();
}
