/*
 * Collects revenue series through the selector dialog, hands them to the graph widget and has them
 * plotted once the selection round is over. The graph widget holds the list of series; each
 * addition makes it emit dataSeriesUpdated, which rebuilds the colour key and the window title
 * here. Adding a series does not plot it: populateSalesGraph does, so the bucket size and label
 * settings have to reach the graph before that call. The date of the first order is read once, in
 * the constructor, and sets the first year the selector offers.
 */
#include "RevenueComparisonDlg.h"
#include "ui_RevenueComparisonDlg.h"

#include "Database.h"
#include "ReadFailure.h"
#include "RevenueComparisonDateColourSelectorDlg.h"
#include "RevenueGraphWidget.h"
#include "RevenueReportPrinter.h"
#include "ReportPdfOutput.h"
#include "TARNHtmlReportFormatter.h"

#include <QLabel>
#include <QVBoxLayout>

RevenueComparisonDlg::RevenueComparisonDlg(Database *database, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint
                          | Qt::WindowTitleHint),
      ui(std::make_unique<Ui::RevenueComparisonDlg>()), db(database)
{
    QList<QColor> &colours = sharedColours();
    // The first dialog fills the shared list and later ones find it filled. Until a dialog has
    // been constructed, seriesColours returns an empty list.
    if (colours.isEmpty())
        colours = {QColor(QStringLiteral("blue")),     QColor(QStringLiteral("red")),
                   QColor(QStringLiteral("darkGreen")), QColor(QStringLiteral("magenta")),
                   QColor(Qt::darkYellow),              QColor(QStringLiteral("darkGray")),
                   QColor(QStringLiteral("black"))};
    ui->setupUi(this);

    RevenueGraphWidget *graph = ui->revenueGraphWidget;
    const auto scaleButton = [this, graph](QRadioButton *button, RGW_TimeScale scale) {
        // The connection is to clicked, which setChecked does not emit, so checking a button from
        // code neither changes the bucket size nor replots.
        connect(button, &QRadioButton::clicked, this, [graph, scale]() {
            graph->timeScale = scale;
            // Plotting without a series would make the graph add a default one over all the orders
            // it read, so a click then only stores the bucket size.
            if (!graph->dataSeries.isEmpty())
                graph->populateSalesGraph();
        });
    };
    scaleButton(ui->radioButtonSalesByHour, RGW_Hour);
    scaleButton(ui->radioButtonSalesByDay, RGW_Day);
    scaleButton(ui->radioButtonSalesByWeek, RGW_Week);
    scaleButton(ui->radioButtonSalesByMonth, RGW_Month);
    connect(ui->checkBoxShowXAxisLabels, &QCheckBox::toggled, graph,
            &RevenueGraphWidget::set_showXAxisLabels);
    connect(ui->checkBoxShowYearOnXAxisLabels, &QCheckBox::toggled, graph,
            &RevenueGraphWidget::set_showYearOnXAxisLabels);
    connect(graph, &RevenueGraphWidget::showBusyScreen, this, &RevenueComparisonDlg::showBusyScreen);
    connect(graph, &RevenueGraphWidget::dataSeriesUpdated, this,
            &RevenueComparisonDlg::updateSeriesKey);

    graph->db = db;
    if (db) {
        // Failure is recognised by lastError alone, so an error left by an earlier call must be
        // cleared first.
        db->lastError.clear();
        firstOrderDate = db->getFirstOrderDate();
        // Without it the year list would offer the current year alone, as if the venue had
        // no earlier orders.
        if (!db->lastError.isEmpty()) {
            yearsNotRead = true;
            TARNCommon::showReadFailure(this, tr("Years Not Read"), yearsWhat(), db->lastError);
        }
    }
}

QString RevenueComparisonDlg::yearsWhat()
{
    return tr("The years with orders");
}

RevenueComparisonDlg::~RevenueComparisonDlg() = default;

QList<QColor> &RevenueComparisonDlg::sharedColours()
{
    static QList<QColor> colours;
    return colours;
}

const QList<QColor> &RevenueComparisonDlg::seriesColours()
{
    return sharedColours();
}

void RevenueComparisonDlg::selectAndAddDataSeries(bool yearMode, int rangeKind)
{
    RevenueGraphWidget *graph = ui->revenueGraphWidget;
    for (;;) {
        // The number of series already added picks the colour: with two in the graph, the third is
        // offered darkGreen. From the eighth on the offered colour is invalid.
        const int count = graph->dataSeries.size();
        const QColor offered = count < sharedColours().size() ? sharedColours().at(count) : QColor();
        // Without a first order date the list offers the current year only: a null date's
        // year 0 would offer two thousand years that hold no orders, and year 0 no dates.
        const int firstYear = firstOrderDate.isValid() ? firstOrderDate.year()
                                                       : QDate::currentDate().year();
        RevenueComparisonDateColourSelectorDlg selector(offered, firstYear, nullptr);
        if (yearsNotRead)
            selector.markYearsNotRead(yearsWhat());
        if (yearMode)
            selector.selectRange(rangeKind);
        // Cancelling ends the round but keeps the series added in earlier passes, which is why the
        // callers compare the number of series instead of expecting a result.
        if (selector.exec() != QDialog::Accepted)
            return;

        ComparisonDataSeries series;
        series.colour = selector.colour;
        series.from = selector.fromDateTime();
        series.to = selector.toDateTime();
        // The graph builds its title name from these labels and switches to "Assorted" when they
        // differ.
        series.label = db ? db->getVenueName() : QString();
        graph->addDataSeries(series);
        if (!selector.saveAndAddAnother)
            return;
        // In year mode the next selector opens with the same kind of range checked, so adding the
        // same quarter of several years only needs a new year each time.
        rangeKind = selector.rangeType();
    }
}

void RevenueComparisonDlg::on_pushButtonAddDataSeries_clicked()
{
    const int before = ui->revenueGraphWidget->dataSeries.size();
    selectAndAddDataSeries(false, 0);
    // Plots once for the whole round, and not at all if the first selector was cancelled.
    if (ui->revenueGraphWidget->dataSeries.size() > before)
        ui->revenueGraphWidget->populateSalesGraph();
}

void RevenueComparisonDlg::on_pushButtonYearlyComparisons_clicked()
{
    RevenueGraphWidget *graph = ui->revenueGraphWidget;
    const int before = graph->dataSeries.size();
    selectAndAddDataSeries(true, 0);
    if (graph->dataSeries.size() <= before)
        return;
    ui->radioButtonSalesByMonth->setChecked(true);
    // Checking the button from code does not emit clicked, so the bucket size is set here by hand.
    graph->timeScale = RGW_Month;
    // Each change reaches the graph through toggled, so it ends with labels on and the year
    // off whatever it held before.
    ui->checkBoxShowXAxisLabels->setChecked(true);
    ui->checkBoxShowXAxisLabels->setChecked(false);
    ui->checkBoxShowXAxisLabels->setChecked(true);
    ui->checkBoxShowYearOnXAxisLabels->setChecked(false);
    ui->checkBoxShowYearOnXAxisLabels->setChecked(true);
    ui->checkBoxShowYearOnXAxisLabels->setChecked(false);
    // Comes last so that one plot picks up the month buckets and both label settings.
    graph->populateSalesGraph();
}

void RevenueComparisonDlg::on_pushButtonReplot_clicked()
{
    // This reads the orders from the database again, so it also picks up sales made since the last
    // plot.
    ui->revenueGraphWidget->populateSalesGraph();
}

void RevenueComparisonDlg::updateSeriesKey(const QList<ComparisonDataSeries> &allDataSeries,
                                           const QString &stadiumName)
{
    // A widget that already has a layout does not accept another, so the old one must be deleted
    // before the new key is set.
    if (QLayout *old = ui->groupBoxKey->layout()) {
        while (QLayoutItem *item = old->takeAt(0)) {
            // A layout item does not own its widget, so the label is deleted separately; otherwise
            // the old labels would stay in the group box.
            delete item->widget();
            delete item;
        }
        delete old;
    }
    auto *layout = new QVBoxLayout;
    for (const ComparisonDataSeries &series : allDataSeries) {
        auto *label = new QLabel(tr("%1 to %2").arg(series.from.toString(QStringLiteral("ddd dd/MM/yyyy")),
                                                   series.to.toString(QStringLiteral("ddd dd/MM/yyyy"))),
                                 ui->groupBoxKey);
        label->setWordWrap(true);
        // The text takes the colour of the series' line, which is what links a key entry to its
        // graph.
        label->setStyleSheet(QStringLiteral("QLabel {color: %1}").arg(series.colour.name()));
        layout->addWidget(label);
    }
    ui->groupBoxKey->setLayout(layout);
    setWindowTitle(stadiumName.isEmpty() ? tr("Revenue Comparison")
                                         : tr("Revenue Comparison") + QStringLiteral(" - %1").arg(stadiumName));
}

// A graph that was never plotted and one whose last read failed both carry a not-read mark, and a
// successful read removes it.
void RevenueComparisonDlg::on_pushButtonPrint_clicked()
{
    // The graph is printed as it stands; printing does not re-plot.
    if (TARNCommon::refuseUnreadReport(this, {ui->revenueGraphWidget->salesPlot()}))
        return;
    emit showBusyScreen(true);
    // Declared before the printer that is given its address, so it is destroyed after it.
    TARNHtmlReportFormatter formatter(QPrinter::Landscape);
    RevenueReportPrinter printer(&formatter);
    const QString fileName = Kalvex::ReportPdfOutput::temporaryPath(QStringLiteral("RevenueReport"));
    const bool written = Kalvex::ReportPdfOutput::printToFile(
        fileName, [&](const std::string &path) { printer.printReport(ui->revenueGraphWidget, path); });
    // The busy screen is taken down whether or not the file was written, before the result is
    // opened or reported.
    emit showBusyScreen(false);
    Kalvex::ReportPdfOutput::openOrReport(fileName, written, this);
}
