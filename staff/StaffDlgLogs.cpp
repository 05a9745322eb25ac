// The staff dialog's drill-downs: one person's sign-in log and training log.
#include "StaffDlg.h"

#include "IdOut.h"
#include "RemoteQueryModelFill.h"
#include "SqlHelpers.h"
#include "StandardItemTableViewDlg.h"
#include "VenueCountryCode.h"
#include "VenueIdRange.h"
#include "WindowSettings.h"

namespace {

const char *const ConsoleDatabase = "tarnconsole";

// Positions in the staff list's model, which viewSignins and viewTrainingLog read for the clicked
// row. StaffReportPrinter.cpp counts the same columns by its own numbers, so a column inserted
// into the list has to be followed in both places.
enum ClickedColumn { StadiumIdColumn = 0, StaffIdColumn = 2, NameColumn = 5, LastSignonColumn = 8 };

// Call it after the model is filled: setHeaderData refuses a column the model does not have yet,
// and the name would be lost.
void setHeaders(QStandardItemModel *model, const QStringList &headers)
{
    // Only existing columns take a header, so an empty log shows none.
    for (int column = 0; column < headers.size(); ++column)
        model->setHeaderData(column, Qt::Horizontal, headers.at(column), Qt::EditRole);
}

// Shows a filled log in the table view dialog, its layout kept under settingsGroup.
void showLog(StaffDlg *staffDialog, QStandardItemModel *model, const QString &caption1,
             const QString &caption2, const QList<int> &widths, const QString &title,
             const QString &settingsGroup)
{
    // The dialog and the caller's model both live on the stack. That works because exec() below
    // returns only when the log is closed, so the model outlives the view on it.
    StandardItemTableViewDlg logDialog(caption1, caption2, model, widths, title);
    // Signal chained to signal: when the log is printed, its busy notices reach whoever listens to
    // the staff dialog.
    QObject::connect(&logDialog, &StandardItemTableViewDlg::showBusyScreen, staffDialog,
                     &StaffDlg::showBusyScreen);
    Kalvex::WindowSettings settings(settingsGroup);
    logDialog.restoreLayout(settings);
    // The busy screen must go before exec(), which blocks; otherwise it would stay up for as long
    // as the user reads the log.
    emit staffDialog->showBusyScreen(false);
    logDialog.exec();
    logDialog.saveLayout(settings);
}

} // namespace

// Reads the clicked row's ids and name, fetches that person's sign-ons from the venue's own table
// and shows them. The staff id travels as a bound value, while the venue id becomes part of the
// table name, which cannot be bound: venue 7 gives StaffSignon_7.
void StaffDlg::viewSignins()
{
    emit showBusyScreen(true);
    // The venue's id kept whole: an id beyond 32 bits names tables of its own (none), never
    // those of the venue that its lower 32 bits name.
    const Kalvex::ReadId stadiumId = clickedId(StadiumIdColumn);
    const Kalvex::ReadId staffId = clickedId(StaffIdColumn);
    const QString name = clickedText(NameColumn);

    // Sorted on the stored time, not on the formatted text: with a 12-hour clock, "01:00 PM" would
    // sort as text below "11:00 AM" of the same day.
    const QString statement = buildSelectStatement(
        {QStringLiteral("DATE_FORMAT(%1, '%Y-%m-%d %h:%i %p') AS theDate").arg(QStringLiteral("dateTimeSystem")),
         QStringLiteral("comments")},
        {QStringLiteral("StaffSignon_%1").arg(Kalvex::IdOut::text(stadiumId))},
        {QStringLiteral("%1=?").arg(QStringLiteral("staffDbId"))}, {},
        {QStringLiteral("%1 DESC").arg(QStringLiteral("dateTimeSystem"))});

    QStandardItemModel model;
    if (TARNCommon::fillModelFromRemoteQuery(
            &model, statement, QJsonArray{Kalvex::IdOut::json(staffId)}, QLatin1String(ConsoleDatabase),
            {QStringLiteral("theDate"), QStringLiteral("comments")}, tr("The sign-ins"),
            tr("Couldn't get staff signins from server."))) {
        setHeaders(&model, {tr("Login Date/Time (stadium)"), tr("Comments")});
        showLog(this, &model, tr("Signin Data for %1").arg(name), QString(), {150, 250},
                tr("Login Data"), QStringLiteral("StaffDlg - signin history"));
    }
    // Clears the busy screen when the read failed and no log was shown. After a shown log it is a
    // second, repeated false.
    emit showBusyScreen(false);
}

// Lists the documents the person has read together with those that apply to their staff type, each
// with its read time and a status. The statement is built from the inside out: the venue's
// equipment, the two document selects, then their union joined to the read records.
void StaffDlg::viewTrainingLog()
{
    emit showBusyScreen(true);
    const Kalvex::ReadId stadiumId = clickedId(StadiumIdColumn);
    const Kalvex::ReadId staffId = clickedId(StaffIdColumn);
    const QString name = clickedText(NameColumn);
    const QString lastSignon = clickedText(LastSignonColumn);
    const int countryCode = venueCountryCode(venueOf(*venues, stadiumId));

    // Only integers read from the list are written into the statement.
    const QString staff = QStringLiteral("Staff_%1").arg(Kalvex::IdOut::text(stadiumId));
    const QString readDocuments = QStringLiteral("StaffTrainingDocuments_%1").arg(Kalvex::IdOut::text(stadiumId));
    // The equipment codes present at this venue, found by matching serial numbers. Used as a
    // subquery both for the status and for choosing the applicable documents.
    const QString venueEquipment = buildSelectStatement(
        {QStringLiteral("equipmentCode")},
        {QStringLiteral("Inventory"), QStringLiteral("StadiumEquipment"),
         QStringLiteral("Inventory.serialNumber"), QStringLiteral("StadiumEquipment.serialNumber")},
        {QStringLiteral("%1 = %2").arg(QStringLiteral("stadiumId")).arg(Kalvex::IdOut::text(stadiumId))}, {}, {});
    // A null flag or code means no restriction: current NULL with equipmentCode NULL gives
    // 'Current Document', while current 0 gives 'No Longer Relevant' whatever the equipment. The
    // brackets around %1 keep its OR from overriding the test of current.
    const QString status =
        QStringLiteral("IF((current IS NULL OR current=1) AND (%1), 'Current Document', "
                       "'No Longer Relevant')")
            .arg(QStringLiteral("equipmentCode IN (%1) OR equipmentCode IS NULL").arg(venueEquipment));
    // Shared by both halves of the UNION, which needs matching columns. As the values all come
    // from TrainingDocument, a document both read and applicable yields two identical rows, which
    // UNION merges into one. The id is qualified because the read table has a column of that name
    // too.
    const QStringList documentColumns{QStringLiteral("TrainingDocument.trainingDocumentDbId"),
                                      QStringLiteral("docName"),
                                      QStringLiteral("version"),
                                      QStringLiteral("releaseDateUTC"),
                                      QStringLiteral("current"),
                                      QStringLiteral("equipmentCode")};
    // Everything this person has read, with no test of equipment, country or current flag, so that
    // outdated documents stay in the log.
    const QString readSelect = buildSelectStatement(
        documentColumns,
        {readDocuments, QStringLiteral("TrainingDocument"),
         readDocuments + QStringLiteral(".trainingDocumentDbId"),
         QStringLiteral("TrainingDocument.trainingDocumentDbId")},
        {QStringLiteral("%1=%2").arg(QStringLiteral("staffDbId")).arg(Kalvex::IdOut::text(staffId))}, {}, {});
    // Documents for the person's staff type whose equipment, country and current flag are each
    // null or matching. If the person has no row in the venue's staff table, the inner select is
    // null, nothing equals it, and only the read documents remain.
    const QString applicableSelect = buildSelectStatement(
        documentColumns, {QStringLiteral("TrainingDocument")},
        {QStringLiteral("%1 = (SELECT %2 FROM %3 WHERE %4=%5)")
             .arg(QStringLiteral("staffTypeDbId"), QStringLiteral("staffTypeDbId"), staff,
                  QStringLiteral("staffDbId"))
             .arg(Kalvex::IdOut::text(staffId)),
         QStringLiteral("(%1 IS NULL OR %2 IN (%3))")
             .arg(QStringLiteral("equipmentCode"), QStringLiteral("equipmentCode"), venueEquipment),
         QStringLiteral("(%1 IS NULL OR %2 = %3)")
             .arg(QStringLiteral("countryCode"), QStringLiteral("countryCode"))
             .arg(countryCode),
         QStringLiteral("(%1 IS NULL OR %2 = 1)").arg(QStringLiteral("current"), QStringLiteral("current"))},
        {}, {});
    // The staff id stands beside the document id in the join condition, so that read records of
    // other people at the venue are not matched. Two read records of one document by this person
    // give two rows. The formatted dates keep their column names, under which the fill below asks
    // for them.
    const QString statement = buildSelectStatement(
        {QStringLiteral("docName"), QStringLiteral("version"),
         QStringLiteral("DATE_FORMAT(%1, '%d/%m/%Y %h:%i %p') AS %2")
             .arg(QStringLiteral("releaseDateUTC"), QStringLiteral("releaseDateUTC")),
         QStringLiteral("DATE_FORMAT(%1, '%Y-%m-%d %h:%i %p') AS %2")
             .arg(QStringLiteral("dateTimeReadSystem"), QStringLiteral("dateTimeReadSystem")),
         QStringLiteral("comments"), QStringLiteral("%1 AS %2").arg(status, QStringLiteral("DocumentStatus"))},
        {QStringLiteral("(%1 UNION %2) AS A").arg(readSelect, applicableSelect), readDocuments,
         QStringLiteral("A.%1").arg(QStringLiteral("trainingDocumentDbId")),
         QStringLiteral("%1 AND %2=%3")
             .arg(readDocuments + QStringLiteral(".trainingDocumentDbId"), QStringLiteral("staffDbId"))
             .arg(Kalvex::IdOut::text(staffId))},
        {}, {}, {});

    QStandardItemModel model;
    // These names, the headers and the widths below are matched by position, so a column added to
    // one list belongs in the others at the same place.
    if (TARNCommon::fillModelFromRemoteQuery(
            &model, statement, QJsonArray(), QLatin1String(ConsoleDatabase),
            {QStringLiteral("docName"), QStringLiteral("version"), QStringLiteral("releaseDateUTC"),
             QStringLiteral("dateTimeReadSystem"), QStringLiteral("comments"),
             QStringLiteral("DocumentStatus")},
            tr("The training log"), tr("Couldn't get staff training log from server."))) {
        setHeaders(&model, {tr("Document"), tr("Version"), tr("Release Date (UTC)"),
                            tr("Date/Time Read (stadium)"), tr("Comments"), tr("Document Status")});
        showLog(this, &model, tr("Training Data for %1").arg(name),
                tr("Last Signon Date/Time: %1").arg(lastSignon), {350, 50, 200, 200, 500, 180},
                tr("Training Data"), QStringLiteral("StaffDlg - training log"));
    }
    emit showBusyScreen(false);
}
