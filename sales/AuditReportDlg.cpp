#include "AuditReportDlg.h"
#include "ui_AuditReportDlg.h"

#include "AuditReportReportPrinter.h"
#include "AuditSummaryTable.h"
#include "AutoToolTipDelegate.h"
#include "BookingsSite.h"
#include "BusyScreen.h"
#include "ClockHelpers.h"
#include "Database.h"
#include "DeploymentConfig.h"
#include "HierarchicalHeaderView.h"
#include "ReportPdfOutput.h"
#include "SalesReportPeriod.h"
#include "TARNHtmlReportFormatter.h"
#include "VenuePhotosPreviewDlg.h"
#include "WindowSettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonObject>
#include <QMessageBox>
#include <QSqlQuery>

namespace {

const char *const SettingsGroup = "AuditReportDlg";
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
    ui->calendarWidgetFrom->setMaximumDate(localNow().date());
    ui->calendarWidgetTo->setMaximumDate(localNow().date());

    headerView = new HierarchicalHeaderView(Qt::Horizontal, ui->tableViewAuditResults);

    connect(ui->calendarWidgetFrom, &QCalendarWidget::clicked, this, &AuditReportDlg::updateAuditSummary);
    connect(ui->calendarWidgetTo, &QCalendarWidget::clicked, this, &AuditReportDlg::updateAuditSummary);

    proxy.setSourceModel(&tableModel);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setFilterKeyColumn(-1);
    ui->tableViewAuditResults->setModel(&proxy);

    // Missing deployment values are named once, on the first summary.
    bookingHost = BookingsSite::hostForCountry(country, &bookingHostError);
    if (!bookingHostError.isEmpty())
        missingValues << bookingHostError;
    QString missing;
    BookingsSite::queryTag(&missing);
    if (!missing.isEmpty())
        missingValues << missing;
    missing.clear();
    DeploymentConfig::instance().requireValue(QLatin1String(TARNConsoleDB_Public::HostKey), &missing);
    if (!missing.isEmpty())
        missingValues << missing;
    else if (!consoleDatabase.db.isOpen())
        qDebug().noquote() << "AuditReportDlg: the console database is not open:" << consoleDatabase.lastError;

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
    missingValuesReported = true;
    TARNCommon::messageBoxOverBusyScreen(
        QMessageBox::Warning, this, tr("Audit Report Incomplete"),
        tr("Some columns stay empty until these deployment values are set:\n\n%1")
            .arg(missingValues.join(QLatin1Char('\n'))));
}

QJsonObject AuditReportDlg::queryBookingSites(const QString &ids, const QString &fromText,
                                              const QString &toText)
{
    QString errorText;
    const QString tag = BookingsSite::queryTag(&errorText);
    if (bookingHost.isEmpty() || tag.isEmpty())
        return QJsonObject();
    const QByteArray reply =
        BookingsSite::postSignedRequest(bookingHost, QStringLiteral("bookings-query"), tag, ids,
                                        fromText, toText, requestTimeoutMs, &errorText);
    QJsonObject sites;
    if (errorText.isEmpty())
        sites = BookingsSite::sitesOf(reply, &errorText);
    if (!errorText.isEmpty()) {
        qDebug().noquote() << "AuditReportDlg: the bookings site did not answer:" << errorText;
        // An empty column would read as no bookings at all: the user is told it was not read.
        TARNCommon::messageBoxOverBusyScreen(
            QMessageBox::Warning, this, tr("Bookings Site Not Read"),
            tr("The bookings site could not be read, so the Booking System column of Parties "
               "stays empty.\n\n%1")
                .arg(errorText));
    }
    return sites;
}

void AuditReportDlg::updateAuditSummary()
{
    emit showBusyScreen(true);
    reportMissingValues();

    from = SalesReportPeriod::start(ui->calendarWidgetFrom->selectedDate());
    to = SalesReportPeriod::end(ui->calendarWidgetTo->selectedDate());

    QSqlQuery query;
    const QString queryError =
        database ? database->getAuditSummaryQuery(toUtcDateTime(from), toUtcDateTime(to),
                                                  venueCondition, &query)
                 : QString();
    QCoreApplication::processEvents();

    const QString fromText = from.toString(QLatin1String(DayFormat));
    const QString toText = to.toString(QLatin1String(DayFormat));

    QStringList siteIds;
    QList<int> venueIds;
    QMap<int, int> bookingSiteIds;
    for (auto venue = venues.cbegin(); venue != venues.cend(); ++venue) {
        siteIds << QString::number(venue->bookingSiteUniqueId);
        venueIds << venue->venueDbId;
        bookingSiteIds.insert(venue.key(), venue->bookingSiteUniqueId);
    }
    QCoreApplication::processEvents();

    const QMap<int, StaffSignonCounts> staffCounts =
        consoleDatabase.getStaffSignonCounts(venueIds, from, to);

    QCoreApplication::processEvents();
    const QJsonObject sites = queryBookingSites(siteIds.join(QLatin1Char(',')), fromText, toText);

    AuditSummaryTable table(&tableModel, &headerModel);
    table.begin(sites, bookingSiteIds, staffCounts);
    QCoreApplication::processEvents();
    while (query.next()) {
        QCoreApplication::processEvents();
        table.addRow(query.value(0).toInt(), query.value(1).toString(), query.value(2).toString(),
                     query.value(3), query.value(4));
    }
    table.finish();
    proxy.setHorizontalHeaderModel(&headerModel);

    if (!queryError.isEmpty())
        TARNCommon::messageBoxOverBusyScreen(QMessageBox::Critical, this, tr("Error"), queryError);

    emit showBusyScreen(false);
}

void AuditReportDlg::on_lineEditFilter_textChanged(const QString &text)
{
    proxy.setFilterWildcard(text);
}

void AuditReportDlg::on_pushButtonPrintReport_clicked()
{
    emit showBusyScreen(true);
    TARNHtmlReportFormatter formatter(QPrinter::Portrait);
    AuditReportReportPrinter printer(&formatter);
    const QString pdfPath = Kalvex::ReportPdfOutput::temporaryPath(QStringLiteral("AuditReport"));
    const bool written = Kalvex::ReportPdfOutput::printToFile(pdfPath, [&](const std::string &fileName) {
        printer.printReport(toUtcDateTime(from), toUtcDateTime(to), &proxy, fileName);
    });
    // A box under the busy screen could not be seen or answered.
    emit showBusyScreen(false);
    Kalvex::ReportPdfOutput::openOrReport(pdfPath, written);
}

void AuditReportDlg::on_pushButtonViewSetupPhotos_clicked()
{
    VenuePhotosPreviewDlg photos(venues.keys(), nullptr);
    photos.exec();
}
