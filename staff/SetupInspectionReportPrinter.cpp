/*
 * Reads a venue's equipment log for one day into LogRow values and lays them out through a
 * ReportFormatter. Both public methods run the same two stages: readInspection fetches the
 * equipment and then its log, and writeReport runs only when that succeeded. The order of the rows
 * carries meaning between the stages: the query sorts them, and writeReport finds where an item or
 * entry starts by comparing a row with the one before. Pictures are set aside on the way and
 * written as an appendix.
 */
#include "SetupInspectionReportPrinter.h"

#include "Database.h"
#include "QtHtmlReportFormatter.h"
#include "ReadFailure.h"
#include "ReadFailureGathering.h"
#include "ReportCellText.h"
#include "ReportFormatter.h"
#include "SqlHelpers.h"
#include "WallClock.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <vector>

namespace {

// Positions in readLog's select list, so the two must change together. Position 4, the joined
// question's own id, is selected but not read, hence the gap.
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

// Compared with the count of items since the last page turn. The smaller limit takes over at the
// first blower and stays for the venue items after it.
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
    // A code such as "A/B 1" becomes "A_B_1", so a slash in it adds no folder to the resource
    // path.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    return QString(equipmentCode).replace(unsafe, QStringLiteral("_"));
}

QString tr(const char *text)
{
    return QCoreApplication::translate("SetupInspectionReportPrinter", text);
}

// One row of the day's log as the report shows it.
struct LogRow
{
    qint64 entry = -1;
    QDateTime dateTime;
    QString serialNumber;
    QString equipmentCode;
    // Null where the entry says the castle was not used.
    QVariant questionText;
    QString staffName;
    QString equipmentType;
    // Still the base64 text as stored, decoded only in writeReport; null when the entry has no
    // picture.
    QVariant image;
    QVariant comments;
};

void tellReadFailure(const QString &what, const QString &reason)
{
    TARNCommon::showReadFailure(nullptr, tr("Error getting data"), what, reason);
}

// The items that stood at the venue on the day, castles with their add-ons first; false, after
// telling each list that could not be read, when any could not.
[[nodiscard]] bool readEquipment(TARNConsoleDB_Public &consoleDb, int venueId, const QDate &day,
                   QList<StadiumEquipmentRecord> *equipment)
{
    // A failed list does not stop the others from being read, so one run tells of each. The result
    // may then be incomplete and must not be used.
    bool read = true;
    *equipment = consoleDb.getCastlesWithAddonsForStadium(0, venueId, day);
    if (!consoleDb.lastError.isEmpty()) {
        read = false;
        tellReadFailure(tr("The castles and add-ons"), consoleDb.lastError);
    }
    *equipment += consoleDb.getStadiumEquipmentForStadium(QStringLiteral("Blower"), 0, venueId, day);
    if (!consoleDb.lastError.isEmpty()) {
        read = false;
        tellReadFailure(tr("The blowers"), consoleDb.lastError);
    }
    *equipment += consoleDb.getStadiumEquipmentForStadium(QStringLiteral("Venue"), 0, venueId, day);
    if (!consoleDb.lastError.isEmpty()) {
        read = false;
        tellReadFailure(tr("The venue items"), consoleDb.lastError);
    }
    return read;
}

// The day's log entries of the items, in the report's order; false, after telling it, when
// the log could not be read.
[[nodiscard]] bool readLog(TARNConsoleDB_Public &consoleDb, int venueId, const QDate &day,
             const QList<StadiumEquipmentRecord> &equipment, QList<LogRow> *rows)
{
    // Each venue has its own log, staff and picture tables: venue 12 reads StadiumEquipmentLog_12.
    // The id is an int, so only a number enters the names.
    const QString log = QStringLiteral("StadiumEquipmentLog_%1").arg(venueId);
    const QString staff = QStringLiteral("Staff_%1").arg(venueId);
    const QString images = QStringLiteral("StadiumEquipmentLogImage_%1").arg(venueId);
    // Serial numbers are bound, one marker each, never written into the statement.
    QStringList markers;
    // Three items give "?, ?, ?". The list must not be empty, because MySQL rejects IN ();
    // readInspection does not call this without equipment.
    for (int i = 0; i < equipment.size(); ++i)
        markers << QStringLiteral("?");

    // The second list starts with the log, then names each joined table with the two columns that
    // link it. An entry with several pictures comes back once for each. Castles and add-ons share
    // rank 1 and so mix by serial number; the entry id sorts last to keep one entry's rows
    // together.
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
    // Values fill the markers in the order they stand in the statement: the serial numbers first,
    // then the start and the end of the day.
    for (const StadiumEquipmentRecord &item : equipment)
        query.addBindValue(item.serialNumber);
    // The log's times are the console's own clock: its midnights, on a clock that skips none.
    query.addBindValue(Kalvex::WallClock::at(day, QTime(0, 0), Kalvex::WallClock::Utc));
    query.addBindValue(Kalvex::WallClock::at(day.addDays(1), QTime(0, 0), Kalvex::WallClock::Utc));
    qDebug().noquote() << executedQueryText(query);
    if (!query.exec()) {
        const QString error = consoleDb.withoutConnectionValues(query.lastError().text());
        qDebug().noquote() << "Error - " << error;
        tellReadFailure(tr("The inspection log"), error);
        return false;
    }
    while (query.next()) {
        LogRow row;
        row.entry = query.value(LogIdColumn).toLongLong();
        row.dateTime = Kalvex::WallClock::stored(query.value(DateTimeColumn), Kalvex::WallClock::Utc);
        row.serialNumber = query.value(SerialColumn).toString();
        row.equipmentCode = query.value(EquipmentCodeColumn).toString();
        if (!query.isNull(LogQuestionColumn))
            row.questionText = query.value(QuestionTextColumn).toString();
        row.staffName = query.value(StaffNameColumn).toString();
        row.equipmentType = query.value(EquipmentTypeColumn).toString();
        if (!query.isNull(ImageColumn))
            row.image = query.value(ImageColumn).toByteArray();
        if (!query.isNull(CommentsColumn))
            row.comments = query.value(CommentsColumn).toString();
        rows->append(row);
    }
    return true;
}

// Everything the report shows of the day: every list is read before a word is written, and
// what could not be read is told in one box. False when anything could not be read.
[[nodiscard]] bool readInspection(TARNConsoleDB_Public &consoleDb, int venueId, const QDate &day,
                    QList<LogRow> *rows)
{
    // Has to exist before the first read and last until this function returns, since it gathers
    // the failures told in between.
    TARNCommon::ReadFailureGathering reading;
    QList<StadiumEquipmentRecord> equipment;
    if (!readEquipment(consoleDb, venueId, day, &equipment))
        return false;
    // Nothing stood at the venue that day: there is no log to read.
    return equipment.isEmpty() || readLog(consoleDb, venueId, day, equipment, rows);
}

// Walks the sorted rows once. A new serial number closes the table before, may turn the page, and
// opens a table with picture and title row. With no rows the head stands alone, whether no
// equipment stood there or nothing was logged.
void writeReport(Kalvex::ReportFormatter *formatter, const QString &venueName, const QDate &day,
                 const QList<LogRow> &logRows)
{
    formatter->addImageWithCaption(":/TARNCommon/TARNLogo",
                                   tr("Vornholm Setup Inspection Report").toStdString(), 25);
    // One arg call places all three values, so a percent sign in a venue's name is not taken for a
    // marker.
    formatter->addHeading3(tr("For %1, on %2, as at: %3")
                               .arg(venueName.toHtmlEscaped(),
                                    day.toString(QStringLiteral("ddd dd MMM yyyy")),
                                    QDateTime::currentDateTime().toString(
                                        QStringLiteral("ddd dd MMM yyyy hh:mm")))
                               .toStdString(),
                           true, 0, 255, 255, 255, 0, 155, 228);
    addBreak(formatter);
    if (logRows.isEmpty())
        return;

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

    for (const LogRow &logRow : logRows) {
        const QString &serial = logRow.serialNumber;
        // The flag is needed because currentSerial starts empty: a first item with an empty serial
        // number would compare equal and get no picture or title row.
        if (firstItem || serial != currentSerial) {
            firstItem = false;
            addItemTable(formatter, rows);
            currentSerial = serial;
            lastEntry = -1;
            // The item that reaches the limit moves to a new page and counts as 0 there. With a
            // limit of 5, items 1 to 4 share the first page with the head, and items 5 to 9 fill
            // the next.
            if (++itemsOnPage == pageSize) {
                formatter->newPage();
                itemsOnPage = 0;
            }
            // Happens once, at the first blower. If that is the fifth item, the step above has
            // just turned the page and left the count at 0, and a second turn would leave an empty
            // page. From here a page takes three items, counted 0, 1 and 2.
            if (logRow.equipmentType == QLatin1String("Blower") && pageSize != BlowerPageSize) {
                if (itemsOnPage > 0) {
                    formatter->newPage();
                    itemsOnPage = 0;
                }
                pageSize = BlowerPageSize;
            }
            addBreak(formatter);
            const QString &code = logRow.equipmentCode;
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
        if (logRow.entry == lastEntry) {
            // The keyword stands in for the first three cells. An entry with two pictures gives
            // one row with its time, question, staff and "See Diagram 1", then one with three
            // keywords and "See Diagram 2".
            for (int i = 0; i < 3; ++i)
                row.addCell("KX_MERGE_CELL_COLUMN_KEYWORD", -1, 0);
        } else {
            lastEntry = logRow.entry;
            row.addCell(cellText(logRow.dateTime.toString(QStringLiteral("dd/MM/yyyy hh:mm"))),
                        -1, 0);
            row.addCell(logRow.questionText.isNull()
                            ? std::string("<b>Castle Not Being Used</b>")
                            : cellText(logRow.questionText.toString()),
                        -1, 0);
            row.addCell(cellText(logRow.staffName), -1, 0);
        }

        QString notes;
        if (!logRow.image.isNull()) {
            // Numbers run through the whole report, not per item, so a label in a table points to
            // one picture in the appendix.
            const QString label = tr("Diagram %1<BR/>").arg(diagramNumber++);
            diagrams.append(qMakePair(label, QByteArray::fromBase64(logRow.image.toByteArray())));
            notes = tr("See %1<BR/>").arg(label);
        }
        if (!logRow.comments.isNull())
            notes += Kalvex::reportCellText(logRow.comments.toString());
        row.addCell(notes.toStdString(), -1, 0);
        rows.push_back(row);
    }
    // The loop closes a table only when the next item starts, so the last one is closed here.
    addItemTable(formatter, rows);

    if (diagrams.isEmpty())
        return;
    formatter->newPage();
    formatter->addHeading2(tr("Images").toStdString(), false, 0, 255, 255, 255, 0, 0, 0);
    // addImageData is called on the Qt HTML formatter only; with another formatter the labels are
    // written without pictures.
    auto *htmlFormatter = dynamic_cast<Kalvex::QtHtmlReportFormatter *>(formatter);
    for (const auto &diagram : qAsConst(diagrams)) {
        addBreak(formatter, diagram.first.toStdString().c_str());
        if (htmlFormatter)
            htmlFormatter->addImageData(diagram.second, 50.0);
        addBreak(formatter, "<BR/>");
    }
}

} // namespace

SetupInspectionReportPrinter::SetupInspectionReportPrinter(Kalvex::ReportFormatter *formatter)
    : QObject(nullptr),
      consoleDb(QLatin1String(TARNConsoleDB_Public::MySQLServer)),
      formatter(formatter)
{
}

SetupInspectionReportPrinter::~SetupInspectionReportPrinter() = default;

bool SetupInspectionReportPrinter::printReport(int venueId, const QString &venueName,
                                               const QDate &day, const std::string &file)
{
    QList<LogRow> rows;
    if (!readInspection(consoleDb, venueId, day, &rows))
        return false;
    // Comes only after the read, so a failed one starts no document that would still need its end.
    formatter->begin(file, std::string());
    writeReport(formatter, venueName, day, rows);
    formatter->end();
    return true;
}

// Writes the same content as printReport but calls neither begin nor end: the caller must have
// begun the formatter's document and has to end it.
bool SetupInspectionReportPrinter::buildSetupInspectionReport(int venueId,
                                                              const QString &venueName,
                                                              const QDate &day)
{
    QList<LogRow> rows;
    if (!readInspection(consoleDb, venueId, day, &rows))
        return false;
    writeReport(formatter, venueName, day, rows);
    return true;
}
