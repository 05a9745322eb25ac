/*
 * Reads the sales of two date ranges and shows them per venue and in total, then exports or prints
 * what was read. A refresh turns the calendars' days into four stored local times, passes them to
 * the database as UTC and hands the two resulting queries to the models. The venue table sits
 * behind a filtering and sorting proxy, while the totals table shows its model directly. Export
 * and print work from the stored times and the loaded models, so they need a successful refresh
 * first. The venue clause has to be set before the refresh that should use it.
 */
#include "DailySalesComparisonDlg.h"
#include "ui_DailySalesComparisonDlg.h"

#include "ClockHelpers.h"
#include "CsvWriter.h"
#include "CustomFormatDelegate.h"
#include "DailySalesReportPrinter.h"
#include "Database.h"
#include "PosGreenNegRedSqlQueryModel.h"
#include "RankedSortFilterProxyModel.h"
#include "ReadFailure.h"
#include "ReportPdfOutput.h"
#include "SalesReportCsv.h"
#include "SalesReportPeriod.h"
#include "TARNHtmlReportFormatter.h"
#include "ViewRowsShown.h"
#include "WindowSettings.h"

#include <QHeaderView>
#include <QSqlQuery>

namespace {
const char *const SettingsGroup = "DailySalesComparisonDlg";
// Column numbers of the query results. The venue rows have one more leading column than the
// totals, so the same figure sits one place lower in the totals: the currency columns are 5, 6 and
// 7 here but 4, 5 and 6 there.
const int SalesSignColumn = 7;
const int TotalsSignColumn = 6;
const int SalesVenueNameColumn = 1;

// Makes a new delegate on each call and gives it the parent, which then owns it. That is why the
// destructor releases the integer and currency delegates but not these.
Kalvex::CustomFormatDelegate *percentDelegate(QObject *parent)
{
    auto *delegate = new Kalvex::CustomFormatDelegate(Kalvex::CustomFormatDelegate::Percent, parent);
    delegate->numberOfDecimals = 2;
    return delegate;
}
} // namespace

DailySalesComparisonDlg::DailySalesComparisonDlg(Database *database, const QDate &startDate1,
                                                 const QDate &endDate1, const QDate &startDate2,
                                                 const QDate &endDate2,
                                                 Kalvex::SendgridInterface *emailSender,
                                                 QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DailySalesComparisonDlg)
    , database(database)
    , salesModel(new Kalvex::PosGreenNegRedSqlQueryModel(SalesSignColumn))
    , rankedProxy(new RankedSortFilterProxyModel(this))
    , totalsModel(new Kalvex::PosGreenNegRedSqlQueryModel(TotalsSignColumn))
    , emailSender(emailSender)
    , integerDelegate(new Kalvex::CustomFormatDelegate(Kalvex::CustomFormatDelegate::Integer, nullptr))
    , currencyDelegate(new Kalvex::CustomFormatDelegate(Kalvex::CustomFormatDelegate::Currency, nullptr))
{
    ui->setupUi(this);
    // Both models were created without a parent, so they are handed to the dialog here and go when
    // it does.
    salesModel->setParent(this);
    totalsModel->setParent(this);
    salesToolTipDelegate = new Kalvex::AutoToolTipDelegate(ui->tableViewDailySalesComparison, true);
    totalsToolTipDelegate = new Kalvex::AutoToolTipDelegate(ui->tableViewTotalsComparison, true);

    QTableView *sales = ui->tableViewDailySalesComparison;
    sales->setItemDelegate(salesToolTipDelegate);
    // A delegate set for a column takes precedence over the one set for the whole view, so the
    // tool tip delegate serves just the columns left over, such as the venue name.
    for (int column : {2, 3, 4})
        sales->setItemDelegateForColumn(column, integerDelegate);
    for (int column : {5, 6, 7})
        sales->setItemDelegateForColumn(column, currencyDelegate);
    sales->setItemDelegateForColumn(8, percentDelegate(this));
    rankedProxy->setSourceModel(salesModel);
    rankedProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // With -1 the filter text is looked for in all columns instead of a single one.
    rankedProxy->setFilterKeyColumn(-1);
    sales->setModel(rankedProxy);
    sales->setSortingEnabled(true);

    QTableView *totals = ui->tableViewTotalsComparison;
    totals->setItemDelegate(totalsToolTipDelegate);
    for (int column : {1, 2, 3})
        totals->setItemDelegateForColumn(column, integerDelegate);
    for (int column : {4, 5, 6})
        totals->setItemDelegateForColumn(column, currencyDelegate);
    totals->setItemDelegateForColumn(7, percentDelegate(this));
    totals->setModel(totalsModel);
    // However small the screen, both tables show several rows.
    Kalvex::ViewRowsShown::ensure(sales, Kalvex::ViewRowsShown::Several);
    Kalvex::ViewRowsShown::ensure(totals, Kalvex::ViewRowsShown::Several);
    // The sales are read at the first Refresh: empty tables before it are no report.
    for (QWidget *table : comparisonTables())
        TARNCommon::markNotReadYet(table, tr("The sales"));

    ui->calendarWidgetFrom1->setSelectedDate(startDate1);
    ui->calendarWidgetTo1->setSelectedDate(endDate1);
    ui->calendarWidgetFrom2->setSelectedDate(startDate2);
    ui->calendarWidgetTo2->setSelectedDate(endDate2);
    for (QCalendarWidget *calendar : {ui->calendarWidgetFrom1, ui->calendarWidgetTo1,
                                      ui->calendarWidgetFrom2, ui->calendarWidgetTo2}) {
        // The limit is the local day on which the dialog was built. It is set after the dates, and
        // a calendar moves a selected date beyond its maximum back to it: a range given as ending
        // tomorrow ends today.
        calendar->setMaximumDate(localNow().date());
    }
}

DailySalesComparisonDlg::~DailySalesComparisonDlg()
{
    // The layout has to be saved while the views still exist and can be reached through ui, so
    // this comes before the deletions.
    Kalvex::WindowSettings settings(QString::fromLatin1(SettingsGroup));
    settings.saveWindowGeometry(this);
    settings.saveColumnWidths(ui->tableViewDailySalesComparison);
    settings.saveColumnWidths(ui->tableViewTotalsComparison);
    // A view does not own its delegates, and these were created without the dialog as parent, so
    // they are released here. Deferred deletion keeps them alive while the views that still point
    // to them are destroyed.
    integerDelegate->deleteLater();
    currencyDelegate->deleteLater();
    salesToolTipDelegate->deleteLater();
    totalsToolTipDelegate->deleteLater();
    delete ui;
}

void DailySalesComparisonDlg::setVenueWhereClause(const QString &venueWhereClause)
{
    // Nothing is read here: the clause takes effect at the next refresh.
    this->venueWhereClause = venueWhereClause;
}

void DailySalesComparisonDlg::setGlobalMode(bool, const QString &caption)
{
    // The caption goes into the printed report only; the CSV export does not use it.
    this->caption = caption;
    ui->tableViewDailySalesComparison->verticalHeader()->setVisible(true);
}

void DailySalesComparisonDlg::on_pushButtonRefresh_clicked()
{
    updateDailySalesComparison();
}

void DailySalesComparisonDlg::updateDailySalesComparison()
{
    emit showBusyScreen(true);
    // The ranges are kept in members because export and print need them later. They are replaced
    // before the query runs, so after a failed read they already hold the new ranges while the
    // models still hold the earlier rows; the marks on the tables tell that state apart.
    startLocal1 = SalesReportPeriod::start(ui->calendarWidgetFrom1->selectedDate());
    endLocal1 = SalesReportPeriod::end(ui->calendarWidgetTo1->selectedDate());
    startLocal2 = SalesReportPeriod::start(ui->calendarWidgetFrom2->selectedDate());
    endLocal2 = SalesReportPeriod::end(ui->calendarWidgetTo2->selectedDate());

    QSqlQuery dataQuery(database->database);
    QSqlQuery totalsQuery(database->database);
    const QString readError = database->getDailySalesComparisonQuery(
        toUtcDateTime(startLocal1), toUtcDateTime(endLocal1), toUtcDateTime(startLocal2),
        toUtcDateTime(endLocal2), venueWhereClause, &dataQuery, &totalsQuery);
    // Empty tables of a failed query are no ranges without sales. A failed query has no columns
    // either: the tables keep their own.
    if (readError.isEmpty()) {
        salesModel->setQuery(dataQuery);
        totalsModel->setQuery(totalsQuery);
        TARNCommon::clearNotReadMark(ui->tableViewDailySalesComparison);
        TARNCommon::clearNotReadMark(ui->tableViewTotalsComparison);
    } else {
        TARNCommon::showReadFailure(this, tr("Error"), tr("The sales"), readError,
                                    comparisonTables());
    }

    // The columns come with the query result, so before the first successful read there is nothing
    // to hide; repeating this at each refresh covers whichever read works first.
    ui->tableViewDailySalesComparison->setColumnHidden(0, true);
    // Venue names read whole unless the user saved a width for them.
    ui->tableViewDailySalesComparison->resizeColumnToContents(SalesVenueNameColumn);
    // Every refresh puts back the layout saved when the last such dialog closed.
    Kalvex::WindowSettings settings(QString::fromLatin1(SettingsGroup));
    settings.restoreWindowGeometry(this);
    settings.restoreColumnWidths(ui->tableViewDailySalesComparison);
    settings.restoreColumnWidths(ui->tableViewTotalsComparison);
    emit showBusyScreen(false);
}

void DailySalesComparisonDlg::on_lineEditFilter_textChanged(const QString &text)
{
    // Works on the rows already loaded, without a new query, and takes wildcards such as * and ?.
    // The totals do not pass through the proxy, so they still cover the venues that the filter
    // hides.
    rankedProxy->setFilterWildcard(text);
}

QList<QWidget *> DailySalesComparisonDlg::comparisonTables() const
{
    return {ui->tableViewDailySalesComparison, ui->tableViewTotalsComparison};
}

void DailySalesComparisonDlg::on_pushButtonExportAsCSV_clicked()
{
    // Checked before the user is asked for a file name, so that nobody picks a file for a report
    // that is then refused.
    if (TARNCommon::refuseUnreadReport(this, comparisonTables()))
        return;
    const QString fileName = SalesReportCsv::askForFile(QStringLiteral("DailySalesComparisonReport"));
    // Without a file name the export ends here, before the busy screen is switched on, so there is
    // nothing to switch off again.
    if (fileName.isEmpty())
        return;
    emit showBusyScreen(true);
    // Named by the ranges that were read: the calendars may have moved since without a Refresh.
    const QStringList headLines = {
        tr("Report for comparing %1 to %2")
            .arg(startLocal1.date().toString(), endLocal1.date().toString()),
        tr("with %1 to %2").arg(startLocal2.date().toString(), endLocal2.date().toString())};
    const QStringList lines = SalesReportCsv::lines(headLines, ui->tableViewDailySalesComparison,
                                                    ui->tableViewTotalsComparison);
    emit showBusyScreen(false);
    Kalvex::CsvWriter::writeFileAndOpen(fileName, lines);
}

void DailySalesComparisonDlg::on_pushButtonPrintReport_clicked()
{
    if (TARNCommon::refuseUnreadReport(this, comparisonTables()))
        return;
    emit showBusyScreen(true);
    TARNHtmlReportFormatter formatter(QPrinter::Portrait);
    DailySalesReportPrinter printer(&formatter);
    const QString pdfPath =
        Kalvex::ReportPdfOutput::temporaryPath(QStringLiteral("DailySalesComparisonReport"));
    const bool written = Kalvex::ReportPdfOutput::printToFile(pdfPath, [&](const std::string &file) {
        // The stored ranges are converted just as for the query, so the report names the period
        // its figures came from even if the calendars have moved. The proxy is passed rather than
        // the sales model, which gives the printer the rows as filtered and sorted on screen.
        printer.printDailySalesComparisonReport(toUtcDateTime(startLocal1), toUtcDateTime(endLocal1),
                                                toUtcDateTime(startLocal2), toUtcDateTime(endLocal2),
                                                caption, rankedProxy, totalsModel, file);
    });
    // The busy screen ends before the result is opened or a failure is reported, whichever way the
    // printing went.
    emit showBusyScreen(false);
    Kalvex::ReportPdfOutput::openOrReport(pdfPath, written);
}
