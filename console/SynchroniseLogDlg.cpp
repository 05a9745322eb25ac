/*
 * Shows one row per venue of a country, gathered by a single union statement over the venues' own
 * log tables. The constructor does all the work in a fixed order: it connects the view to logModel
 * through filterProxy, loads the log, then sets headers and widths and restores the saved layout.
 * The log is read once, so a new dialog is needed for fresh data. Failures on the way go to
 * showLogFailure, and the dialog still opens.
 */
#include "SynchroniseLogDlg.h"
#include "ui_SynchroniseLogDlg.h"

#include "ConsoleTableResolver.h"
#include "DatabaseStatement.h"
#include "HeaderToolTips.h"
#include "ReadFailure.h"
#include "RecordedConsoles.h"
#include "VenueUnionBuilder.h"
#include "WindowSettings.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
const char *const SettingsGroup = "SynchroniseLogDlg";
const char *const LogBase = "StadiumEquipmentLog";
}

SynchroniseLogDlg::SynchroniseLogDlg(const QMap<int, VenueRecord> &venues, const QString &country,
                                     QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SynchroniseLogDlg)
    , consoleDb(QLatin1String(TARNConsoleDB_Public::MySQLServer))
{
    ui->setupUi(this);

    filterProxy.setSourceModel(&logModel);
    filterProxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    // All columns are searched, including the hidden venue id, so typing an id finds its venue.
    filterProxy.setFilterKeyColumn(-1);
    ui->tableViewData->setModel(&filterProxy);
    // The columns keep their set widths, narrower than some names: those read as tool tips.
    Kalvex::HeaderToolTips::install(ui->tableViewData->horizontalHeader());

    // Has to come before the headers: the model takes header texts only for columns it has, and it
    // gets its columns from the query.
    loadLog(venues, country);

    const QStringList headers{QStringLiteral("Venue Id"),
                              QStringLiteral("Venue Name"),
                              QStringLiteral("User Name"),
                              QStringLiteral("Tablet\nVersion"),
                              QStringLiteral("Last Tablet Synchronise\nDate Time (Stadium)"),
                              QStringLiteral("Last Setup Inspection\nDate Time (Stadium)"),
                              QStringLiteral("Last TARN Synchronise\nDate Time (Stadium)"),
                              QStringLiteral("Tablet needs\nclean update"),
                              QStringLiteral("UTC Offset\n(Hours) used")};
    for (int column = 0; column < headers.size(); ++column)
        logModel.setHeaderData(column, Qt::Horizontal, headers.at(column));

    ui->tableViewData->hideColumn(0);
    // The first width belongs to column 1, the venue name, because column 0 is hidden. There must
    // be one entry for each of the columns 1 to 8.
    const int widths[] = {200, 100, 80, 240, 240, 240, 150, 150};
    for (int column = 1; column <= 8; ++column)
        ui->tableViewData->setColumnWidth(column, widths[column - 1]);

    Kalvex::WindowSettings settings{QLatin1String(SettingsGroup)};
    settings.restoreWindowGeometry(this);
    // Comes after the default widths, so that widths saved earlier win over them.
    settings.restoreColumnWidths(ui->tableViewData);
}

SynchroniseLogDlg::~SynchroniseLogDlg()
{
    {
        // Must happen before ui is deleted, as the widths are read from its table.
        Kalvex::WindowSettings settings{QLatin1String(SettingsGroup)};
        settings.saveWindowGeometry(this);
        settings.saveColumnWidths(ui->tableViewData);
    }
    delete ui;
}

void SynchroniseLogDlg::loadLog(const QMap<int, VenueRecord> &venues, const QString &country)
{
    if (!consoleDb.db.isOpen()) {
        // An empty table would look like venues that never synchronised.
        showLogFailure(consoleDb.lastError);
        return;
    }

    const QString logTable = VenueUnionBuilder::placeholderTable(consoleDb.connectionType,
                                                                 QLatin1String(LogBase));
    // The selected columns must keep the order of the headers in the constructor. One arg() call
    // takes at most nine texts, so the first fills %1 to %9 and the second fills %10 with
    // VenueData and %11 with venueDbId. MAX over an empty log gives NULL, so such a venue keeps
    // its row with no inspection time.
    const QString venueStatement =
        QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9 FROM %10 WHERE %11=<stadiumId>")
            .arg(QStringLiteral("venueDbId"), QStringLiteral("name"), QStringLiteral("userId"),
                 QStringLiteral("versionNumber"), QStringLiteral("tabletlastSynchedDateTimeVenue"),
                 QStringLiteral("(SELECT MAX(%1) FROM %2)").arg(QStringLiteral("dateTimeSystem"), logTable),
                 QStringLiteral("venueLastSuccessfulSynchronisedDateTimeVenue"),
                 QStringLiteral("needsCleanUpdateFromServer"), QStringLiteral("gmtOffsetHours"))
            .arg(QStringLiteral("VenueData"), QStringLiteral("venueDbId"));

    const ConsoleTableResolver resolver(consoleDb);
    const RecordedConsoles consoles(consoleDb);
    VenueUnionBuilder builder(resolver, consoles, consoleDb.connectionType, venueStatement,
                              {QLatin1String(LogBase)});
    for (auto it = venues.cbegin(); it != venues.cend(); ++it) {
        // The country must match exactly, including upper and lower case.
        if (it->country == country)
            builder.addVenue(it.key());
    }
    // A log without a venue whose tables are missing would pass for the country's whole log.
    if (!builder.unreadVenues().isEmpty()) {
        showLogFailure(builder.unreadVenues().reason(venues), builder.unreadVenues().venueNames(venues));
        return;
    }
    // A country without consoles asks nothing and shows an empty table.
    if (builder.isEmpty())
        return;

    QSqlQuery query = DatabaseStatement::on(consoleDb.db);
    if (!query.exec(builder.statement())) {
        // Where one venue's log cannot be read the box names that venue.
        const QString failure = consoleDb.withoutConnectionValues(query.lastError().text());
        // One failing part makes the whole union fail. When this call can pin the failure on
        // single venues, unreadVenues() supplies the reason and the names; otherwise the driver's
        // text is shown, without connection values.
        if (builder.noteVenuesFailingAlone(consoleDb, query.lastError()))
            showLogFailure(builder.unreadVenues().reason(venues), builder.unreadVenues().venueNames(venues));
        else
            showLogFailure(failure);
        return;
    }
    // consoleDb is declared before logModel and so is destroyed after it, which keeps the
    // connection in place while the model holds this query.
    logModel.setQuery(query);
}

void SynchroniseLogDlg::showLogFailure(const QString &reason, const QString &venues)
{
    // The view, as the box, names the venues not read where the failure was theirs.
    const QString what = venues.isEmpty() ? tr("The synchronise log") : tr("The synchronise log of %1").arg(venues);
    TARNCommon::showReadFailure(this, tr("Synchronise Log Error"), what, reason, {ui->tableViewData});
}

void SynchroniseLogDlg::on_lineEditFilter_textChanged(const QString &text)
{
    filterProxy.setFilterWildcard(text);
}
