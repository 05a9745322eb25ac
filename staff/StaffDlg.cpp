#include "StaffDlg.h"
#include "ui_StaffDlg.h"

#include "AutoToolTipDelegate.h"
#include "ConsoleTableResolver.h"
#include "HeaderToolTips.h"
#include "IdIn.h"
#include "ReadFailure.h"
#include "RecordedConsoles.h"
#include "RemoteQueryModelFill.h"
#include "ReplyReader.h"
#include "ReportPdfOutput.h"
#include "SignedScriptCalls.h"
#include "SqlHelpers.h"
#include "StaffReportPrinter.h"
#include "TARNConsoleDB_Public.h"
#include "TARNHtmlReportFormatter.h"
#include "UnreadVenues.h"
#include "VenueCountryCode.h"
#include "WindowSettings.h"

#include <QAction>
#include <QCursor>
#include <QDebug>
#include <QJsonObject>
#include <QMenu>
#include <QSet>

namespace {

const char *const ConsoleDatabase = "tarnconsole";
const char *const StadiumIdPlaceholder = "<stadiumId>";
const char *const CountryCodePlaceholder = "<stadiumCountryCode>";

// Reply keys in the staff model's column order.
const QStringList &staffKeys()
{
    static const QStringList keys{
        QStringLiteral("thisStadiumId"), QStringLiteral("thisVenueName"),
        QStringLiteral("staffDbId"),     QStringLiteral("staffTypeDbId"),
        QStringLiteral("staffType"),     QStringLiteral("name"),
        QStringLiteral("dateOfBirth"),   QStringLiteral("emailAddress"),
        QStringLiteral("lastLoginDateTime"), QStringLiteral("totalLogins"),
        QStringLiteral("numUnreadDocuments")};
    return keys;
}

enum StaffColumn {
    StadiumIdColumn = 0,
    VenueNameColumn = 1,
    StaffIdColumn = 2,
    StaffTypeIdColumn = 3,
    LastSignonColumn = 8,
    TotalSignonsColumn = 9,
    UnreadDocumentsColumn = 10
};

// One venue's select with the placeholders for its stadium id and country code.
QString staffSelectTemplate(bool forDay)
{
    const QString staff = QStringLiteral("Staff_<stadiumId>");
    const QString signon = QStringLiteral("StaffSignon_<stadiumId>");
    const QString readDocuments = QStringLiteral("StaffTrainingDocuments_<stadiumId>");

    const QString lastSignon = buildSelectStatement(
        {QStringLiteral("DATE_FORMAT(MAX(%1), '%Y-%m-%d %h:%i %p')").arg(QStringLiteral("dateTimeSystem"))},
        {signon}, {QStringLiteral("%1.staffDbId=%2.staffDbId").arg(staff, signon)}, {}, {});
    const QString signonCount = buildSelectStatement(
        {QStringLiteral("COUNT(*)")}, {signon},
        {QStringLiteral("%1.staffDbId=%2.staffDbId").arg(signon, staff)}, {}, {});
    const QString unreadDocuments = buildSelectStatement(
        {QStringLiteral("COUNT(*)")}, {QStringLiteral("TrainingDocument")},
        {QStringLiteral("TrainingDocument.staffTypeDbId=%1.staffTypeDbId").arg(staff),
         QStringLiteral("%1 NOT IN (SELECT %2 FROM %3 WHERE %4=%5)")
             .arg(QStringLiteral("trainingDocumentDbId"), QStringLiteral("trainingDocumentDbId"),
                  readDocuments, readDocuments + QStringLiteral(".staffDbId"),
                  staff + QStringLiteral(".staffDbId")),
         QStringLiteral("(%1 IS NULL OR %2 IN (SELECT %3 FROM %4 LEFT JOIN %5 ON %6=%7 WHERE %8 = "
                        "<stadiumId>))")
             .arg(QStringLiteral("equipmentCode"), QStringLiteral("equipmentCode"),
                  QStringLiteral("equipmentCode"), QStringLiteral("Inventory"),
                  QStringLiteral("StadiumEquipment"), QStringLiteral("Inventory.serialNumber"),
                  QStringLiteral("StadiumEquipment.serialNumber"), QStringLiteral("stadiumId")),
         QStringLiteral("(%1 IS NULL OR %2 = <stadiumCountryCode>)")
             .arg(QStringLiteral("countryCode"), QStringLiteral("countryCode")),
         QStringLiteral("(%1 IS NULL OR %2 = 1)").arg(QStringLiteral("current"), QStringLiteral("current"))},
        {}, {});

    const QString lastLogin = forDay
        ? QStringLiteral("%1 AS lastLoginDateTime").arg(QStringLiteral("dateTimeSystem"))
        : QStringLiteral(" (%1) AS lastLoginDateTime").arg(lastSignon);
    const QStringList columns{
        QStringLiteral("<stadiumId> AS thisStadiumId"),
        QStringLiteral("VenueData.name AS thisVenueName"),
        staff + QStringLiteral(".staffDbId"),
        QStringLiteral("StaffType.staffTypeDbId"),
        QStringLiteral("staffType"),
        staff + QStringLiteral(".name"),
        QStringLiteral("dateOfBirth"),
        QStringLiteral("emailAddress"),
        lastLogin,
        QStringLiteral(" (%1) as totalLogins").arg(signonCount),
        QStringLiteral(" (%1) numUnreadDocuments").arg(unreadDocuments)};

    QStringList tables{staff,
                       QStringLiteral("StaffType"),
                       staff + QStringLiteral(".staffTypeDbId"),
                       QStringLiteral("StaffType.staffTypeDbId"),
                       QStringLiteral("VenueData"),
                       QStringLiteral("VenueData.venueDbId"),
                       staff + QStringLiteral(".stadiumId")};
    if (forDay)
        tables << signon << staff + QStringLiteral(".staffDbId") << signon + QStringLiteral(".staffDbId");
    const QStringList conditions{
        forDay ? QStringLiteral("DATE(%1) = ?").arg(QStringLiteral("dateTimeSystem"))
               : QStringLiteral("true")};
    return buildSelectStatement(columns, tables, conditions, {}, {});
}

// The template for one venue: only integers are written into the statement.
QString fillTemplate(const QString &statement, int stadiumId, int countryCode)
{
    QString filled = statement;
    filled.replace(QLatin1String(StadiumIdPlaceholder), QString::number(stadiumId));
    filled.replace(QLatin1String(CountryCodePlaceholder), QString::number(countryCode));
    return filled;
}

} // namespace

StaffDlg::StaffDlg(QMap<int, VenueRecord> *venues, int venueId, QWidget *parent)
    : QDialog(parent), ui(new Ui::StaffDlg), venues(venues), venueId(venueId)
{
    ui->setupUi(this);
    // Names and sign-on times come from the venues as written, markup included: a cell too narrow
    // for its text shows the whole text, escaped, as its tool tip.
    ui->tableViewData->setItemDelegate(new Kalvex::AutoToolTipDelegate(ui->tableViewData, true));
    // The columns keep their set widths, narrower than some names: those read as tool tips.
    Kalvex::HeaderToolTips::install(ui->tableViewData->horizontalHeader());
    populateStaff(QDate());
}

StaffDlg::~StaffDlg()
{
    Kalvex::WindowSettings settings(settingsGroupName());
    settings.saveWindowGeometry(this);
    settings.saveColumnWidths(ui->tableViewData);
    ui->tableViewData->setModel(nullptr);
    delete ui;
}

void StaffDlg::setVenueCaption(const QString &venueName)
{
    setWindowTitle(QStringLiteral("%1 - %2")
                       .arg(windowTitle(), venueName.isEmpty() ? tr("All Venues") : venueName));
}

QString StaffDlg::staffWhat(const QString &venuesNotRead)
{
    return venuesNotRead.isEmpty() ? tr("The staff") : tr("The staff of %1").arg(venuesNotRead);
}

QString StaffDlg::settingsGroupName() const
{
    return day.isValid() ? QStringLiteral("StaffDlg_ForDate") : QStringLiteral("StaffDlg");
}

QString StaffDlg::staffStatement(const QList<int> &venueIds, const QDate &forDay,
                                 QJsonArray *boundValues) const
{
    const QString selectTemplate = staffSelectTemplate(forDay.isValid());
    QStringList selects;
    for (int id : venueIds) {
        selects.append(fillTemplate(selectTemplate, id, venueCountryCode(venues->value(id))));
        // One bound day per select, in the order of the selects.
        if (forDay.isValid() && boundValues)
            boundValues->append(forDay.toString(QStringLiteral("yyyy-MM-dd")));
    }
    return selects.join(QStringLiteral(" UNION "));
}

bool StaffDlg::venuesWithConsoleTables(QList<int> *venueIds) const
{
    QString errorText;
    const QJsonObject reply = TARNCommon::runDatabaseQuery(
        QStringLiteral("show tables"), QJsonArray(), QLatin1String(ConsoleDatabase), &errorText);
    if (!errorText.isEmpty()) {
        TARNCommon::showRemoteQueryFailure(tr("The staff"), tr("Couldn't get tables from server."),
                                           reply, errorText, {ui->tableViewData});
        return false;
    }
    // Each table's name as a text: a name of another form would pass for a table that is not
    // there, and its venue for one without a console.
    QStringList tables;
    const Kalvex::ReplyReader reader = Kalvex::ReplyReader::ofValue(reply, QStringLiteral("runDatabaseQuery"));
    for (const Kalvex::ReplyValue &row : reader.root()[QStringLiteral("results")].list())
        tables.append(row[QStringLiteral("Tables_in_tarnconsole")].text());
    if (reader.failed()) {
        TARNCommon::showRemoteQueryFailure(tr("The staff"), tr("Couldn't get tables from server."), QJsonObject(),
                                           reader.failure(), {ui->tableViewData});
        return false;
    }

    // Which venues have a console comes from their records, not from the tables listed: the
    // server lists no table that this account may not read.
    const QJsonObject recorded = TARNCommon::runDatabaseQuery(
        QStringLiteral("SELECT %1 FROM %2").arg(QStringLiteral("venueDbId"), QStringLiteral("VenueData")),
        QJsonArray(), QLatin1String(ConsoleDatabase), &errorText);
    if (!errorText.isEmpty()) {
        TARNCommon::showRemoteQueryFailure(tr("The staff"),
                                           tr("Couldn't get the venues' console records from server."),
                                           recorded, errorText, {ui->tableViewData});
        return false;
    }
    // Each record's venue by its id: a record whose id cannot be read could be any venue's.
    const Kalvex::ReplyReader records = Kalvex::ReplyReader::ofValue(recorded, QStringLiteral("runDatabaseQuery"));
    QSet<Kalvex::ReadId> recordedIds;
    for (const Kalvex::ReplyValue &row : records.root()[QStringLiteral("results")].list())
        recordedIds.insert(row[QStringLiteral("venueDbId")].id());
    if (records.failed()) {
        TARNCommon::showRemoteQueryFailure(tr("The staff"),
                                           tr("Couldn't get the venues' console records from server."),
                                           QJsonObject(), records.failure(), {ui->tableViewData});
        return false;
    }
    const RecordedConsoles consoles(recordedIds);

    // A venue takes part when the tables the list reads exist, whatever case the server keeps
    // table names in; a venue with a console that lacks one of them could not be read, and a
    // list without it would pass for all the venues' staff.
    const ConsoleTableResolver resolver(tables, QLatin1String(TARNConsoleDB_Public::MySQLServer));
    const QStringList read{QStringLiteral("Staff"), QStringLiteral("StaffSignon"),
                           QStringLiteral("StaffTrainingDocuments")};
    UnreadVenues unread;
    for (auto venue = venues->constBegin(); venue != venues->constEnd(); ++venue) {
        if (unread.takesPart(resolver, consoles, venue.key(), read))
            venueIds->append(venue.key());
    }
    if (!unread.isEmpty()) {
        TARNCommon::showReadFailure(nullptr, tr("Query Error"), staffWhat(unread.venueNames(*venues)),
                                    unread.reason(*venues), {ui->tableViewData});
        return false;
    }
    return true;
}

void StaffDlg::populateStaff(const QDate &forDay)
{
    day = forDay;
    if (day.isValid())
        ui->labelCaption->setText(tr("Staff At Your Stadium on %1").arg(day.toString(Qt::TextDate)));

    QList<int> venueIds;
    bool read = true;
    if (venueId != -1)
        venueIds.append(venueId);
    else
        read = venuesWithConsoleTables(&venueIds);

    if (!read) {
        // Told, and the list marked, where the tables were asked for.
    } else if (venueIds.isEmpty()) {
        // Rows of an earlier fill must not stand under the new caption. Where no venue has
        // console tables the list is empty without asking for nothing.
        staffModel.clear();
        TARNCommon::clearNotReadMark(ui->tableViewData);
    } else {
        QJsonArray boundValues;
        const QString statement = staffStatement(venueIds, day, &boundValues);
        // Where the database refuses the list of several venues, each venue's own list is
        // asked for alone, so that the box names the venue that could not be read.
        const auto venuesNotRead = [this, &venueIds](QString *what, QString *reason) {
            UnreadVenues unread;
            if (!unread.noteVenuesFailingAlone(venueIds, [this](int id) {
                       QJsonArray values;
                       QString failure;
                       static_cast<void>(TARNCommon::runDatabaseQuery(staffStatement({id}, day, &values), values,
                                                                      QLatin1String(ConsoleDatabase), &failure));
                       return failure;
                   }))
                return false;
            *what = staffWhat(unread.venueNames(*venues));
            *reason = unread.reason(*venues);
            return true;
        };
        read = TARNCommon::fillModelFromRemoteQuery(&staffModel, statement, boundValues,
                                                    QLatin1String(ConsoleDatabase), staffKeys(),
                                                    staffWhat(QString()),
                                                    tr("Couldn't get staff data from server."),
                                                    {ui->tableViewData}, venuesNotRead,
                                                    {{QStringLiteral("thisStadiumId"), Kalvex::JsonStandardItemModel::Required::Id},
                                                     {QStringLiteral("staffDbId"), Kalvex::JsonStandardItemModel::Required::Id}});
        if (read)
            presentStaff();
    }

    Kalvex::WindowSettings settings(settingsGroupName());
    settings.restoreWindowGeometry(this);
    settings.restoreColumnWidths(ui->tableViewData);
}

void StaffDlg::presentStaff()
{
    const QStringList headers{tr("Stadium Id"), tr("Stadium Name"), QString(), QString(),
                              tr("Staff Type"), tr("Name"), tr("Date of Birth"), tr("Email"),
                              tr("Last Signon"), tr("Total Signons"),
                              tr("Number Unread Documents")};
    for (int column = 0; column < headers.size(); ++column) {
        if (!headers.at(column).isEmpty())
            staffModel.setHeaderData(column, Qt::Horizontal, headers.at(column), Qt::EditRole);
    }
    sortProxy.setDynamicSortFilter(true);
    sortProxy.setSourceModel(&staffModel);
    ui->tableViewData->setModel(&sortProxy);

    // Each read sets the columns up anew: the model gets them anew with its rows.
    ui->tableViewData->hideColumn(StadiumIdColumn);
    ui->tableViewData->hideColumn(StaffIdColumn);
    ui->tableViewData->hideColumn(StaffTypeIdColumn);
    if (venueId == -1)
        ui->tableViewData->setColumnWidth(VenueNameColumn, 200);
    else
        ui->tableViewData->hideColumn(VenueNameColumn);
    const QList<QPair<int, int>> widths{{4, 200}, {5, 100}, {6, 220}, {7, 240},
                                        {8, 110}, {9, 90},  {10, 190}};
    for (const auto &width : widths)
        ui->tableViewData->setColumnWidth(width.first, width.second);

    if (day.isValid()) {
        staffModel.setHeaderData(LastSignonColumn, Qt::Horizontal, tr("Signon Date/Time"),
                                 Qt::EditRole);
        ui->tableViewData->hideColumn(TotalSignonsColumn);
        ui->tableViewData->hideColumn(UnreadDocumentsColumn);
    } else {
        ui->tableViewData->showColumn(TotalSignonsColumn);
        ui->tableViewData->showColumn(UnreadDocumentsColumn);
    }
}

void StaffDlg::on_calendarWidgetDateForView_clicked(const QDate &date)
{
    emit showBusyScreen(true);
    populateStaff(date);
    emit showBusyScreen(false);
}

void StaffDlg::on_tableViewData_rightButtonPressed(const QModelIndex &index)
{
    rightClickedIndex = index;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(tr("View Signin Log")), &QAction::triggered, this,
            &StaffDlg::viewSignins);
    connect(menu->addAction(tr("View Training Log")), &QAction::triggered, this,
            &StaffDlg::viewTrainingLog);
    menu->popup(QCursor::pos());
}

void StaffDlg::on_pushButtonPrintReport_clicked()
{
    if (TARNCommon::refuseUnreadReport(this, {ui->tableViewData}))
        return;
    emit showBusyScreen(true);
    // With every venue shown there is no single venue name, so the name part stays empty.
    const QString venueName = venues->value(venueId).name;
    const QString path = Kalvex::ReportPdfOutput::temporaryPath(
        QStringLiteral("StaffSummaryReport_%1").arg(venueName));
    {
        TARNHtmlReportFormatter formatter(QPrinter::Portrait);
        StaffReportPrinter printer(&formatter);
        Kalvex::ReportPdfOutput::printAndOpen(path, [&](const std::string &file) {
            printer.printStaffSummaryReport(&sortProxy, venueId == -1, day, file);
        });
    }
    emit showBusyScreen(false);
}

Kalvex::ReadId StaffDlg::clickedId(int column) const
{
    // An id column holds an id's digits: the list is not read otherwise.
    return Kalvex::IdIn::fromText(sortProxy.index(rightClickedIndex.row(), column).data().toString());
}

QString StaffDlg::clickedText(int column) const
{
    return sortProxy.index(rightClickedIndex.row(), column).data().toString();
}
