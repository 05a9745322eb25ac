#include "FindEquipmentFaultDlg.h"
#include "ui_FindEquipmentFaultDlg.h"

#include "ConsoleTableResolver.h"
#include "DatabaseStatement.h"
#include "ReadFailure.h"
#include "RecordedConsoles.h"
#include "SqlHelpers.h"
#include "StoredInt.h"
#include "TARNConsoleDB_Public.h"
#include "VenueUnionBuilder.h"
#include "VisibleVenues.h"
#include "WallClock.h"
#include "WindowSettings.h"

#include <QDebug>
#include <QHeaderView>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {
const char *const SettingsGroup = "FindEquipmentFaultDlg";
const char *const FaultBase = "InventoryFault";
const char *const FaultImageBase = "InventoryFaultImage";

// The names the consoles keep for the venues; a venue whose name is not kept is named by its
// id.
QMap<int, VenueRecord> consoleVenueNames(const RecordedConsoles &consoles, const QList<int> &venueIds)
{
    QMap<int, VenueRecord> names;
    for (int id : venueIds)
        names[id].name = consoles.name(id);
    return names;
}
}

FindEquipmentFaultDlg::FindEquipmentFaultDlg(TARNConsoleDB_Public *consoleDb,
                                             const VisibleVenues &visible,
                                             const QString &serialNumber, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::FindEquipmentFaultDlg)
    , consoleDb(consoleDb)
{
    ui->setupUi(this);
    ui->labelSerialNumber->setText(serialNumber);

    QString venuesNotRead;
    const QString failure = loadFaults(visible, serialNumber, &venuesNotRead);

    ui->tableViewFaults->setModel(&faultModel);
    ui->tableViewFaults->hideColumn(0);
    ui->tableViewFaults->hideColumn(1);
    ui->tableViewFaults->setColumnWidth(2, 250);
    ui->tableViewFaults->setColumnWidth(3, 180);
    ui->tableViewFaults->setColumnWidth(4, 120);
    // The dialog has room for the submitted time and the photo count to read whole: those
    // columns grow to their contents, never below the widths just set.
    for (int column : {3, 4}) {
        const int leastWidth = ui->tableViewFaults->columnWidth(column);
        ui->tableViewFaults->resizeColumnToContents(column);
        ui->tableViewFaults->setColumnWidth(
            column, qMax(leastWidth, ui->tableViewFaults->columnWidth(column)));
    }
    ui->tableViewFaults->horizontalHeader()->setStretchLastSection(true);

    Kalvex::WindowSettings settings{QLatin1String(SettingsGroup)};
    settings.restoreWindowGeometry(this);
    settings.restoreColumnWidths(ui->tableViewFaults);
    // An empty table would read as an item without faults.
    if (!failure.isEmpty())
        TARNCommon::showReadFailure(this, tr("Faults Not Read"),
                                    venuesNotRead.isEmpty()
                                        ? tr("The faults of %1").arg(serialNumber)
                                        : tr("The faults of %1 at %2").arg(serialNumber, venuesNotRead),
                                    failure, {ui->tableViewFaults});
}

FindEquipmentFaultDlg::~FindEquipmentFaultDlg()
{
    {
        Kalvex::WindowSettings settings{QLatin1String(SettingsGroup)};
        settings.saveWindowGeometry(this);
        settings.saveColumnWidths(ui->tableViewFaults);
    }
    delete ui;
}

QString FindEquipmentFaultDlg::loadFaults(const VisibleVenues &visible, const QString &serialNumber,
                                          QString *venuesNotRead)
{
    const QSet<int> heldBy = consoleDb->findEquipmentBySerialNumber(serialNumber);
    if (heldBy.isEmpty())
        return consoleDb->lastError;
    // An item moves between venues; what was reported of it at a venue out of the user's sight
    // (a note naming that venue's staff, say) stays there.
    QList<int> venues;
    for (int id : heldBy)
        if (visible.contains(id))
            venues.append(id);
    // None of them in sight: nothing to ask, and an empty table says so.
    if (venues.isEmpty())
        return QString();
    std::sort(venues.begin(), venues.end());

    const QString type = consoleDb->connectionType;
    const QString faults = VenueUnionBuilder::placeholderTable(type, QLatin1String(FaultBase));
    const QString images = VenueUnionBuilder::placeholderTable(type, QLatin1String(FaultImageBase));
    const QString faultPrefix = faults + QLatin1Char('.');
    const QString venueStatement = buildSelectStatement(
        {QLatin1String(VenueUnionBuilder::StadiumIdPlaceholder),
         faultPrefix + QStringLiteral("inventoryFaultDbId"), QStringLiteral("VenueData.name"),
         faultPrefix + QStringLiteral("submittedDateTimeUTC"),
         QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE %2=%3)")
             .arg(images, images + QStringLiteral(".inventoryFaultDbId"),
                  faultPrefix + QStringLiteral("inventoryFaultDbId")),
         QStringLiteral("comments")},
        {faults, QStringLiteral("VenueData"), QStringLiteral("VenueData.venueDbId"),
         faultPrefix + QStringLiteral("stadiumId")},
        {faultPrefix + QStringLiteral("serialNumber=?")}, {}, {});

    const ConsoleTableResolver resolver(*consoleDb);
    const RecordedConsoles consoles(*consoleDb);
    VenueUnionBuilder builder(resolver, consoles, type, venueStatement,
                              {QLatin1String(FaultBase), QLatin1String(FaultImageBase)});
    for (int id : qAsConst(venues))
        builder.addVenue(id, {serialNumber});
    // Faults without those of a venue whose fault tables are missing would pass for them all.
    if (!builder.unreadVenues().isEmpty()) {
        const QMap<int, VenueRecord> names = consoleVenueNames(consoles, builder.unreadVenues().venues());
        const QString failure = builder.unreadVenues().reason(names);
        *venuesNotRead = builder.unreadVenues().venueNames(names);
        qDebug().noquote() << failure;
        return failure;
    }
    // No venue with a console: nothing to ask, and an empty table says so.
    if (builder.isEmpty())
        return QString();

    QSqlQuery query = DatabaseStatement::on(consoleDb->db);
    query.prepare(QStringLiteral("SELECT * FROM (%1) AS A ORDER BY %2 DESC")
                      .arg(builder.statement(), QStringLiteral("submittedDateTimeUTC")));
    const QVariantList values = builder.boundValues();
    for (const QVariant &value : values)
        query.addBindValue(value);
    const bool ran = query.exec();
    qDebug().noquote() << executedQueryText(query);
    QString failure;
    if (!ran) {
        failure = consoleDb->withoutConnectionValues(query.lastError().text());
        qDebug().noquote() << failure;
        // Where one venue's faults cannot be read the box names that venue.
        if (builder.noteVenuesFailingAlone(*consoleDb, query.lastError())) {
            const QMap<int, VenueRecord> names = consoleVenueNames(consoles, builder.unreadVenues().venues());
            failure = builder.unreadVenues().reason(names);
            *venuesNotRead = builder.unreadVenues().venueNames(names);
        }
    }
    faultModel.setQuery(query);

    const QStringList headers{QStringLiteral("Stadium Id"),
                              QStringLiteral("Fault Id"),
                              QStringLiteral("Venue Name"),
                              QStringLiteral("Date/Time Submitted (UTC)"),
                              QStringLiteral("Number of Photos"),
                              QStringLiteral("Comments")};
    for (int column = 0; column < headers.size(); ++column)
        faultModel.setHeaderData(column, Qt::Horizontal, headers.at(column));
    return failure;
}

void FindEquipmentFaultDlg::accept()
{
    selectedFaults.clear();
    // The ids come from the model's hidden columns, one record per selected row.
    const QModelIndexList selected = ui->tableViewFaults->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected) {
        if (index.column() != 0)
            continue;
        const int row = index.row();
        LinkedFault fault;
        fault.inventoryFaultDbId = Kalvex::StoredInt::ofCell(faultModel.index(row, 1));
        fault.faultTableId = Kalvex::StoredInt::ofCell(faultModel.index(row, 0));
        fault.submittedDateTimeUTC = Kalvex::WallClock::stored(faultModel.index(row, 3).data(), Kalvex::WallClock::Utc);
        fault.comments = faultModel.index(row, 5).data().toString();
        selectedFaults.append(fault);
    }
    QDialog::accept();
}
