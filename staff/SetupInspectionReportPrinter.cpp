#include "SetupInspectionReportPrinter.h"

#include "Database.h"
#include "QtHtmlReportFormatter.h"
#include "ReportCellText.h"
#include "ReportFormatter.h"
#include "SqlHelpers.h"

#include <QDebug>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <vector>

namespace {

enum LogColumn {
    LogIdColumn = 0,
    DateTimeColumn = 1,
    SerialColumn = 2,
    EquipmentCodeColumn = 3,
    QuestionTextColumn = 5,
    StaffNameColumn = 6,
    LogQuestionColumn = 7,
    EquipmentTypeColumn = 8,
    ImageColumn = 9,
    CommentsColumn = 10
};

const int FirstPageSize = 5;
const int BlowerPageSize = 3;

void addBreak(Kalvex::ReportFormatter *formatter, const char *text = "<br/>")
{
    formatter->addParagraph(text, false, 0, 255, 255, 255, 0, 0, 0, 0);
}

// The finished item's table; before the first item there is none to add.
void addItemTable(Kalvex::ReportFormatter *formatter, std::vector<ReportTableRow> &rows)
{
    if (rows.empty())
        return;
    formatter->addTable(rows, 0, 217, 237, 255, 0);
    rows.clear();
}

std::string cellText(const QString &dataText)
{
    return Kalvex::reportCellText(dataText).toStdString();
}

// An equipment code as part of a picture's resource name: only plain name characters.
QString pictureName(const QString &equipmentCode)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    return QString(equipmentCode).replace(unsafe, QStringLiteral("_"));
}

} // namespace

SetupInspectionReportPrinter::SetupInspectionReportPrinter(Kalvex::ReportFormatter *formatter)
    : QObject(nullptr),
      consoleDb(QLatin1String(TARNConsoleDB_Public::MySQLServer)),
      formatter(formatter)
{
}

SetupInspectionReportPrinter::~SetupInspectionReportPrinter() = default;

void SetupInspectionReportPrinter::printReport(int venueId, const QString &venueName,
                                               const QDate &day, const std::string &file)
{
    formatter->begin(file, std::string());
    buildSetupInspectionReport(venueId, venueName, day);
    formatter->end();
}

void SetupInspectionReportPrinter::warnAboutRead(const QString &text)
{
    emit setBusyScreenVisible(false);
    QMessageBox::warning(nullptr, tr("Error getting data"), text, QMessageBox::Ok);
    emit setBusyScreenVisible(true);
}

void SetupInspectionReportPrinter::buildSetupInspectionReport(int venueId,
                                                              const QString &venueName,
                                                              const QDate &day)
{
    formatter->addImageWithCaption(":/TARNCommon/TARNLogo",
                                   tr("Vornholm Setup Inspection Report").toStdString(), 25);
    formatter->addHeading3(tr("For %1, on %2, as at: %3")
                               .arg(venueName.toHtmlEscaped(),
                                    day.toString(QStringLiteral("ddd dd MMM yyyy")),
                                    QDateTime::currentDateTime().toString(
                                        QStringLiteral("ddd dd MMM yyyy hh:mm")))
                               .toStdString(),
                           true, 0, 255, 255, 255, 0, 155, 228);
    addBreak(formatter);

    QList<StadiumEquipmentRecord> equipment =
        consoleDb.getCastlesWithAddonsForStadium(0, venueId, day);
    if (!consoleDb.lastError.isEmpty()) {
        warnAboutRead(tr("There was an error getting Stadium Castles and Addons.\n\nContinuing, "
                         "but you may be missing some data."));
    }
    equipment += consoleDb.getStadiumEquipmentForStadium(QStringLiteral("Blower"), 0, venueId, day);
    if (!consoleDb.lastError.isEmpty()) {
        warnAboutRead(tr("There was an error getting Stadium Blowers.\n\nContinuing, but you may "
                         "be missing some data."));
    }
    equipment += consoleDb.getStadiumEquipmentForStadium(QStringLiteral("Venue"), 0, venueId, day);
    if (!consoleDb.lastError.isEmpty()) {
        warnAboutRead(tr("There was an error getting Stadium Venue Data.\n\nContinuing, but you "
                         "may be missing some data."));
    }
    // Nothing stood at the venue that day: there is no log to read.
    if (equipment.isEmpty())
        return;

    const QString log = QStringLiteral("StadiumEquipmentLog_%1").arg(venueId);
    const QString staff = QStringLiteral("Staff_%1").arg(venueId);
    const QString images = QStringLiteral("StadiumEquipmentLogImage_%1").arg(venueId);
    // Serial numbers are bound, one marker each, never written into the statement.
    QStringList markers;
    for (int i = 0; i < equipment.size(); ++i)
        markers << QStringLiteral("?");

    QSqlQuery query = Database::prepareSelectQuery(
        consoleDb.db,
        {log + QStringLiteral(".stadiumEquipmentLogDbId"), QStringLiteral("dateTimeSystem"),
         log + QStringLiteral(".serialNumber"), QStringLiteral("Inventory.equipmentCode"),
         QStringLiteral("EquipmentQuestion.equipmentQuestionDbId"), QStringLiteral("questionText"),
         staff + QStringLiteral(".name"), log + QStringLiteral(".equipmentQuestionDbId"),
         QStringLiteral("equipmentType"), QStringLiteral("image"), QStringLiteral("comments")},
        {log,
         QStringLiteral("EquipmentQuestion"), log + QStringLiteral(".equipmentQuestionDbId"),
         QStringLiteral("EquipmentQuestion.equipmentQuestionDbId"),
         QStringLiteral("Inventory"), log + QStringLiteral(".serialNumber"),
         QStringLiteral("Inventory.serialNumber"),
         staff, log + QStringLiteral(".staffDbId"), staff + QStringLiteral(".staffDbId"),
         QStringLiteral("Equipment"), QStringLiteral("Inventory.equipmentCode"),
         QStringLiteral("Equipment.equipmentCode"),
         images, images + QStringLiteral(".stadiumEquipmentLogDbId"),
         log + QStringLiteral(".stadiumEquipmentLogDbId")},
        {QStringLiteral("%1.serialNumber IN (%2)").arg(log, markers.join(QStringLiteral(", "))),
         // The day is half-open, so an entry at midnight belongs to one day only.
         QStringLiteral("dateTimeSystem >= ? AND dateTimeSystem < ?")},
        {QStringLiteral("CASE equipmentType WHEN 'Castle' THEN 1 WHEN 'Castle-Addon' THEN 1 "
                        "WHEN 'Blower' THEN 2 WHEN 'Venue' THEN 3 END"),
         QStringLiteral("serialNumber"), log + QStringLiteral(".stadiumEquipmentLogDbId")});
    for (const StadiumEquipmentRecord &item : qAsConst(equipment))
        query.addBindValue(item.serialNumber);
    query.addBindValue(QDateTime(day, QTime(0, 0)));
    query.addBindValue(QDateTime(day.addDays(1), QTime(0, 0)));
    qDebug().noquote() << executedQueryText(query);
    if (!query.exec()) {
        qDebug().noquote() << "Error - " << consoleDb.withoutConnectionValues(query.lastError().text());
        return;
    }

    ReportTableRow header;
    for (const QString &title : {tr("Date/Time"), tr("Question"), tr("Staff"), tr("Comments")})
        header.addCell(title.toStdString(), -1, 1);

    std::vector<ReportTableRow> rows;
    QString currentSerial;
    qint64 lastEntry = -1;
    int itemsOnPage = 0;
    int pageSize = FirstPageSize;
    int diagramNumber = 1;
    QList<QPair<QString, QByteArray>> diagrams;
    bool firstItem = true;

    while (query.next()) {
        const QString serial = query.value(SerialColumn).toString();
        if (firstItem || serial != currentSerial) {
            firstItem = false;
            addItemTable(formatter, rows);
            currentSerial = serial;
            lastEntry = -1;
            if (++itemsOnPage == pageSize) {
                formatter->newPage();
                itemsOnPage = 0;
            }
            if (query.value(EquipmentTypeColumn).toString() == QLatin1String("Blower")
                && pageSize != BlowerPageSize) {
                if (itemsOnPage > 0) {
                    formatter->newPage();
                    itemsOnPage = 0;
                }
                pageSize = BlowerPageSize;
            }
            addBreak(formatter);
            const QString code = query.value(EquipmentCodeColumn).toString();
            formatter->addImageWithCaption(
                QStringLiteral(":/equipmentImages/Resources/images/equipment/%1.png")
                    .arg(pictureName(code))
                    .toStdString(),
                QStringLiteral("%1 (%2)").arg(code, serial).toHtmlEscaped().toStdString(), 25);
            rows.push_back(header);
        }

        ReportTableRow row;
        // Rows of one log entry (one per diagram) share its time, question and staff; separate
        // entries keep their own, even for the same question.
        const qint64 entry = query.value(LogIdColumn).toLongLong();
        if (entry == lastEntry) {
            for (int i = 0; i < 3; ++i)
                row.addCell("KX_MERGE_CELL_COLUMN_KEYWORD", -1, 0);
        } else {
            lastEntry = entry;
            row.addCell(cellText(query.value(DateTimeColumn).toDateTime().toString(
                            QStringLiteral("dd/MM/yyyy hh:mm"))),
                        -1, 0);
            row.addCell(query.isNull(LogQuestionColumn)
                            ? std::string("<b>Castle Not Being Used</b>")
                            : cellText(query.value(QuestionTextColumn).toString()),
                        -1, 0);
            row.addCell(cellText(query.value(StaffNameColumn).toString()), -1, 0);
        }

        QString notes;
        if (!query.isNull(ImageColumn)) {
            const QString label = tr("Diagram %1<BR/>").arg(diagramNumber++);
            diagrams.append(qMakePair(label, QByteArray::fromBase64(query.value(ImageColumn).toByteArray())));
            notes = tr("See %1<BR/>").arg(label);
        }
        if (!query.isNull(CommentsColumn))
            notes += Kalvex::reportCellText(query.value(CommentsColumn).toString());
        row.addCell(notes.toStdString(), -1, 0);
        rows.push_back(row);
    }
    addItemTable(formatter, rows);

    if (diagrams.isEmpty())
        return;
    formatter->newPage();
    formatter->addHeading2(tr("Images").toStdString(), false, 0, 255, 255, 255, 0, 0, 0);
    auto *htmlFormatter = dynamic_cast<Kalvex::QtHtmlReportFormatter *>(formatter);
    for (const auto &diagram : qAsConst(diagrams)) {
        addBreak(formatter, diagram.first.toStdString().c_str());
        if (htmlFormatter)
            htmlFormatter->addImageData(diagram.second, 50.0);
        addBreak(formatter, "<BR/>");
    }
}
