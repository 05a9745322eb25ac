/*
 * Gathers one row of audit figures for each venue from three sources: the head office database,
 * the bookings site and the console database. The constructor and each calendar click run
 * updateAuditSummary, which keeps the range in from and to, asks the sources in turn and fills
 * tableModel and headerModel through AuditSummaryTable. The view shows them through the proxy, and
 * printing takes that same proxy and range. A source that fails leaves a mark on the table, which
 * printing checks first; a source without deployment values is not asked, and its columns stay
 * empty.
 */
#include "AuditReportDlg.h"
#include "ui_AuditReportDlg.h"

#include "AuditReportReportPrinter.h"
#include "AuditSummaryTable.h"
#include "AutoToolTipDelegate.h"
#include "BookingsSite.h"
#include "ClockHelpers.h"
#include "Database.h"
#include "DeploymentConfig.h"
#include "FittedMessageBox.h"
#include "HierarchicalHeaderView.h"
#include "ReadFailure.h"
#include "ReadFailureGathering.h"
#include "ReportPdfOutput.h"
#include "SalesReportPeriod.h"
#include "StoredInt.h"
#include "TARNHtmlReportFormatter.h"
#include "VenuePhotosPreviewDlg.h"
#include "WindowSettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonObject>
#include <QSqlQuery>

namespace {

// The constructor restores and the destructor saves under this one name; if they differed, the
// layout would be lost between openings.
const char *const SettingsGroup = "AuditReportDlg";
// The form in which the bookings site gets its days: 5 March 2024 is sent as "05/03/2024".
const char *const DayFormat = "dd/MM/yyyy";

} // namespace

AuditReportDlg::AuditReportDlg(Database *database, const QDate &from, const QDate &to,
                               const QString &venueCondition,
                               const QMap<int, VenueRecord> &venues, const QString &country,
                               QWidget *parent)
    : QDialog(parent),
      ui(new Ui::AuditReportDlg),
      database(database),
      venueCondition(venueCondition),
      venues(venues),
      consoleDatabase(QLatin1String(TARNConsoleDB_Public::MySQLServer))
{
    ui->setupUi(this);

    ui->calendarWidgetFrom->setSelectedDate(from);
    ui->calendarWidgetTo->setSelectedDate(to);
    // No day after today can be picked. QCalendarWidget also moves a selection that lies beyond
    // the new maximum back to it, so a later end date passed in becomes today.
    ui->calendarWidgetFrom->setMaximumDate(localNow().date());
    ui->calendarWidgetTo->setMaximumDate(localNow().date());

    headerView = new HierarchicalHeaderView(Qt::Horizontal, ui->tableViewAuditResults);

    // clicked comes from the user's mouse, not from setSelectedDate, so setting the dates above
    // starts no summary.
    connect(ui->calendarWidgetFrom, &QCalendarWidget::clicked, this, &AuditReportDlg::updateAuditSummary);
    connect(ui->calendarWidgetTo, &QCalendarWidget::clicked, this, &AuditReportDlg::updateAuditSummary);

    proxy.setSourceModel(&tableModel);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Column -1 makes the filter look in all columns of a row.
    proxy.setFilterKeyColumn(-1);
    ui->tableViewAuditResults->setModel(&proxy);

    // Missing deployment values are named once, on the first summary.
    bookingHost = BookingsSite::hostForCountry(country, &bookingHostError);
    if (!bookingHostError.isEmpty())
        missingValues << bookingHostError;
    QString missing;
    // Called just for its error text here; queryBookingSites fetches the tag itself at each
    // request.
    BookingsSite::queryTag(&missing);
    if (!missing.isEmpty())
        missingValues << missing;
    missing.clear();
    DeploymentConfig::instance().requireValue(QLatin1String(TARNConsoleDB_Public::HostKey), &missing);
    // Missing values switch the console database off for the dialog's life. One that is configured
    // but not open is only logged here, and the summary still asks it for its counts.
    consoleConfigured = missing.isEmpty();
    if (!missing.isEmpty())
        missingValues << missing;
    else if (!consoleDatabase.db.isOpen())
        qDebug().noquote() << "AuditReportDlg: the console database is not open:" << consoleDatabase.lastError;

    // The first summary has to come before the column widths are restored below, because the view
    // needs its columns for widths to be applied to.
    updateAuditSummary();

    ui->tableViewAuditResults->setHorizontalHeader(headerView);
    headerView->setStretchLastSection(true);
    headerView->setSectionsClickable(true);
    headerView->setSortIndicatorShown(true);

    toolTipDelegate = new Kalvex::AutoToolTipDelegate(ui->tableViewAuditResults, true);
    ui->tableViewAuditResults->setItemDelegate(toolTipDelegate);

    setWindowTitle(QStringLiteral("%1 - %2").arg(windowTitle(), country));

    Kalvex::WindowSettings settings{QLatin1String(SettingsGroup)};
    settings.restoreWindowGeometry(this);
    settings.restoreColumnWidths(ui->tableViewAuditResults);
}

AuditReportDlg::~AuditReportDlg()
{
    {
        // Column widths must be saved while the view still has its model, for without one it has
        // no columns to measure. The inner block ends the settings object before the teardown
        // starts.
        Kalvex::WindowSettings settings{QLatin1String(SettingsGroup)};
        settings.saveWindowGeometry(this);
        settings.saveColumnWidths(ui->tableViewAuditResults);
    }
    toolTipDelegate->deleteLater();
    // The view outlives the models it shows (they are members); let go of them first.
    ui->tableViewAuditResults->setModel(nullptr);
}

void AuditReportDlg::reportMissingValues()
{
    if (missingValues.isEmpty() || missingValuesReported)
        return;
    // Set before the box opens, so that a summary started while it is showing does not open a
    // second one.
    missingValuesReported = true;
    Kalvex::FittedMessageBox::warning(
        this, tr("Audit Report Incomplete"),
        tr("Some columns stay empty until these deployment values are set:\n\n%1")
            .arg(missingValues.join(QLatin1Char('\n'))));
}

// There are three outcomes. Not asked returns true with sitesAsked false and sites untouched; read
// returns true with sites filled; failed returns false after the failure has been shown. The
// caller therefore needs sitesAsked to tell the first two apart.
bool AuditReportDlg::queryBookingSites(const QString &ids, const QString &fromText,
                                       const QString &toText, QJsonObject *sites)
{
    QString errorText;
    const QString tag = BookingsSite::queryTag(&errorText);
    // Without its deployment values (named once, as missing) the site is not asked.
    if (bookingHost.isEmpty() || tag.isEmpty()) {
        sitesAsked = false;
        return true;
    }
    sitesAsked = true;
    const QByteArray reply =
        BookingsSite::postSignedRequest(bookingHost, QStringLiteral("bookings-query"), tag, ids,
                                        fromText, toText, requestTimeoutMs, &errorText);
    // The reply is parsed only after a request without error, which also keeps the request's own
    // error from being overwritten by a parsing one.
    if (errorText.isEmpty())
        *sites = BookingsSite::sitesOf(reply, &errorText);
    if (errorText.isEmpty())
        return true;
    qDebug().noquote() << "AuditReportDlg: the bookings site did not answer:" << errorText;
    // An empty column would read as no bookings at all: its cells say they were not read.
    TARNCommon::showReadFailure(this, tr("Bookings Site Not Read"), bookingsWhat(), errorText);
    return false;
}

void AuditReportDlg::updateAuditSummary()
{
    // The audit figures and the bookings site may both fail: one box tells both.
    TARNCommon::ReadFailureGathering failures(this);
    emit showBusyScreen(true);
    reportMissingValues();

    // The members keep the whole range from the start of the first day to the end of the last, so
    // a later print covers what the table shows. The database gets it in UTC, the console database
    // in local time and the bookings site as day texts.
    from = SalesReportPeriod::start(ui->calendarWidgetFrom->selectedDate());
    to = SalesReportPeriod::end(ui->calendarWidgetTo->selectedDate());

    // Without a database there is no error either: the query stays empty, next() returns false at
    // once and the table gets no rows.
    QSqlQuery query;
    const QString queryError =
        database ? database->getAuditSummaryQuery(toUtcDateTime(from), toUtcDateTime(to),
                                                  venueCondition, &query)
                 : QString();
    // The reads block this thread, so pending events are handled between them to keep the window
    // painted.
    QCoreApplication::processEvents();

    const QString fromText = from.toString(QLatin1String(DayFormat));
    const QString toText = to.toString(QLatin1String(DayFormat));

    // One pass prepares the venues for each source. The two maps have different keys: venuesById
    // uses the venue's venueDbId, bookingSiteIds the key that the venue has in venues.
    QStringList siteIds;
    QList<int> venueIds;
    QMap<int, VenueRecord> venuesById;
    QMap<int, int> bookingSiteIds;
    for (auto venue = venues.cbegin(); venue != venues.cend(); ++venue) {
        siteIds << QString::number(venue->bookingSiteUniqueId);
        venueIds << venue->venueDbId;
        venuesById.insert(venue->venueDbId, venue.value());
        bookingSiteIds.insert(venue.key(), venue->bookingSiteUniqueId);
    }
    QCoreApplication::processEvents();

    // Without the console database's deployment values (named once, as missing) its columns
    // stay empty; a console database that was asked and failed says its counts were not read.
    std::optional<QMap<int, StaffSignonCounts>> staffCounts;
    QString staffError;
    if (!consoleConfigured) {
        // An empty map means that there is nothing to show, whereas an unset optional means that
        // the counts could not be read. The table and the marks below depend on this difference.
        staffCounts.emplace();
    } else {
        const QMap<int, StaffSignonCounts> counts =
            consoleDatabase.getStaffSignonCounts(venueIds, from, to, &staffError, venuesById);
        if (staffError.isEmpty())
            staffCounts = counts;
        else
            TARNCommon::showReadFailure(this, tr("Staff Sign-ons Not Read"), staffWhat(),
                                        staffError);
    }

    QCoreApplication::processEvents();
    QJsonObject sites;
    const bool sitesRead =
        queryBookingSites(siteIds.join(QLatin1Char(',')), fromText, toText, &sites);

    // The calls on the table have a fixed order: begin with the side sources, then one addRow for
    // each venue row, then finish, after which the header model goes to the proxy.
    AuditSummaryTable table(&tableModel, &headerModel);
    table.begin(sitesRead ? std::optional<QJsonObject>(sites) : std::nullopt, bookingSiteIds,
                staffCounts);
    // A site that was not asked has also returned true with an empty object, so the table is told
    // separately to leave those cells blank.
    if (!sitesAsked)
        table.leaveBookingSitesEmpty();
    QCoreApplication::processEvents();
    while (query.next()) {
        QCoreApplication::processEvents();
        table.addRow(Kalvex::StoredInt::of(query, 0), query.value(1).toString(), query.value(2).toString(),
                     query.value(3), query.value(4));
    }
    table.finish();
    proxy.setHorizontalHeaderModel(&headerModel);
    // The site can answer as a whole and still fail for single venues; those become known only
    // once the table is built.
    if (!table.bookingSitesNotRead().isEmpty())
        TARNCommon::showReadFailure(this, tr("Bookings Site Not Read"), bookingsWhat(),
                                    tr("Not every venue could be read:\n%1").arg(table.bookingSitesNotRead().join(QLatin1Char('\n'))));

    // An empty table of a failed query is no range without sales. Cells that say "Not read"
    // (the bookings site's, the staff counts) make the table no report either.
    if (queryError.isEmpty()) {
        // The old mark is cleared first, then each side source that failed marks its part again. A
        // failed audit query instead marks the whole table as not read.
        TARNCommon::clearNotReadMark(ui->tableViewAuditResults);
        if (!sitesRead || !table.bookingSitesNotRead().isEmpty())
            TARNCommon::markPartNotRead(ui->tableViewAuditResults, bookingsWhat());
        if (!staffCounts)
            TARNCommon::markPartNotRead(ui->tableViewAuditResults, staffWhat());
    } else
        TARNCommon::showReadFailure(this, tr("Error"), tr("The audit figures"), queryError,
                                    {ui->tableViewAuditResults});

    emit showBusyScreen(false);
}

// Both the failure box and the mark on the table use this text, so they name the same cells in the
// same words.
QString AuditReportDlg::bookingsWhat()
{
    return tr("The parties of the Booking System column");
}

QString AuditReportDlg::staffWhat()
{
    return tr("The staff signed in");
}

void AuditReportDlg::on_lineEditFilter_textChanged(const QString &text)
{
    // The text is a wildcard pattern in which * and ? stand for other characters; an empty text
    // shows all rows again.
    proxy.setFilterWildcard(text);
}

void AuditReportDlg::on_pushButtonPrintReport_clicked()
{
    // Looks at the marks that updateAuditSummary left on this table, so incomplete figures do not
    // become a report.
    if (TARNCommon::refuseUnreadReport(this, {ui->tableViewAuditResults}))
        return;
    emit showBusyScreen(true);
    TARNHtmlReportFormatter formatter(QPrinter::Portrait);
    AuditReportReportPrinter printer(&formatter);
    const QString pdfPath = Kalvex::ReportPdfOutput::temporaryPath(QStringLiteral("AuditReport"));
    const bool written = Kalvex::ReportPdfOutput::printToFile(pdfPath, [&](const std::string &fileName) {
        // The proxy is passed and not tableModel, so the report has the rows that the filter lets
        // through, in the order shown.
        printer.printReport(toUtcDateTime(from), toUtcDateTime(to), &proxy, fileName);
    });
    emit showBusyScreen(false);
    Kalvex::ReportPdfOutput::openOrReport(pdfPath, written);
}

void AuditReportDlg::on_pushButtonViewSetupPhotos_clicked()
{
    // Takes all venues of the report, whatever the filter hides.
    VenuePhotosPreviewDlg photos(venues.keys(), nullptr);
    photos.exec();
}
