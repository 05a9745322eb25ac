/*
 * Turns a table model into a report by passing headings and tables to a borrowed formatter. The
 * print methods open the output file, call the matching build method and close it; the build
 * methods write only the content, so a caller using them directly must begin and end the formatter
 * itself. Cells are read through the model's display role, so a sorted proxy prints in the order
 * it shows. The plain report takes the whole model as one table, while the summary cuts the staff
 * list into a table per run of rows with the same venue.
 */
#include "StaffReportPrinter.h"

#include "ReportCellText.h"
#include "ReportFormatter.h"
#include "ReportHead.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QMultiMap>
#include <QPair>

namespace {

const int HeaderStyle = 1;
const int DataStyle = 0;

// The helpers here are free functions and the class is no QObject, so the translation context is
// named by hand; translations are looked up under exactly this name.
QString tr(const char *text)
{
    return QCoreApplication::translate("StaffReportPrinter", text);
}

// The staff list's columns as the staff dialog fills them.
const int FirstPrintedColumn = 4;
// These indexes refer to the model, not to the printed table, and must follow any change to the
// staff list's columns.
const int TotalSignonsColumn = 9;
const int UnreadDocumentsColumn = 10;
const int VenueNameColumn = 1;

void addBreak(Kalvex::ReportFormatter *formatter)
{
    formatter->addParagraph("<br/>", false, 0, 255, 255, 255, 0, 0, 0, 0);
}

void addTableOf(Kalvex::ReportFormatter *formatter, const std::vector<ReportTableRow> &rows)
{
    formatter->addTable(rows, 0, 217, 237, 255, 0);
}

} // namespace

StaffReportPrinter::StaffReportPrinter(Kalvex::ReportFormatter *formatter)
    : formatter(formatter)
{
}

StaffReportPrinter::~StaffReportPrinter() = default;

void StaffReportPrinter::printStaffSummaryReport(QAbstractItemModel *model, bool allVenues,
                                                 const QDate &day, const std::string &file)
{
    formatter->begin(file, std::string());
    buildStaffSummaryReport(model, allVenues, day);
    formatter->end();
}

void StaffReportPrinter::printStaffReport(QAbstractItemModel *model, const QString &caption1,
                                          const QString &caption2, const QString &title,
                                          const std::string &file)
{
    formatter->begin(file, std::string());
    buildStaffReport(model, caption1, caption2, title);
    formatter->end();
}

// Takes the same column list as dataRow; passing one list to both keeps names above their values
// when columns are left out.
ReportTableRow StaffReportPrinter::headerRow(QAbstractItemModel *model,
                                             const std::vector<int> &columns) const
{
    ReportTableRow row;
    for (int column : columns) {
        const QString text = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        row.addCell(Kalvex::reportCellText(text).toStdString(), -1, HeaderStyle);
    }
    return row;
}

ReportTableRow StaffReportPrinter::dataRow(QAbstractItemModel *model, int row,
                                           const std::vector<int> &columns) const
{
    ReportTableRow cells;
    for (int column : columns) {
        const QString text = model->data(model->index(row, column), Qt::DisplayRole).toString();
        cells.addCell(Kalvex::reportCellText(text).toStdString(), -1, DataStyle);
    }
    return cells;
}

// Headings reach the formatter as HTML, so a caption such as "A & B" is escaped to "A &amp; B"
// before it is passed on.
void StaffReportPrinter::addPlainHeading2(const QString &text)
{
    formatter->addHeading2(text.toHtmlEscaped().toStdString(), false, 0, 255, 255, 255, 0, 0, 0);
}

void StaffReportPrinter::buildStaffReport(QAbstractItemModel *model, const QString &caption1,
                                          const QString &caption2, const QString &title)
{
    TARNCommon::ReportHead::add(formatter, tr("Vornholm Staff %1 Report").arg(title));
    addBreak(formatter);
    if (!caption1.isEmpty())
        addPlainHeading2(caption1);
    if (!caption2.isEmpty()) {
        formatter->addHeading3(caption2.toHtmlEscaped().toStdString(), false, 0, 255, 255, 255,
                               0, 0, 0);
    }

    std::vector<int> columns;
    for (int column = 0; column < model->columnCount(); ++column)
        columns.push_back(column);
    // The header is the first row of the table, so a model with columns but no rows still prints
    // its column names.
    std::vector<ReportTableRow> rows{headerRow(model, columns)};
    for (int row = 0; row < model->rowCount(); ++row)
        rows.push_back(dataRow(model, row, columns));
    addTableOf(formatter, rows);
}

void StaffReportPrinter::buildStaffSummaryReport(QAbstractItemModel *model, bool allVenues,
                                                 const QDate &day)
{
    Q_UNUSED(allVenues)
    TARNCommon::ReportHead::add(formatter, tr("Vornholm Staff Summary Report"));

    // The ids are never printed; the day view lists sign-ons, so the totals do not apply.
    std::vector<int> columns;
    // With 11 columns, the overview prints 4 to 10 and the day view 4 to 8.
    for (int column = FirstPrintedColumn; column < model->columnCount(); ++column) {
        if (day.isValid() && (column == TotalSignonsColumn || column == UnreadDocumentsColumn))
            continue;
        columns.push_back(column);
    }
    const ReportTableRow header = headerRow(model, columns);

    // Groups keyed by their number of rows, so that small venues come first; among groups of
    // one size the one inserted last comes first (QMultiMap keeps equal keys newest first).
    QMultiMap<int, QPair<QString, std::vector<ReportTableRow>>> groups;
    QString venueName;
    std::vector<ReportTableRow> groupRows{header};
    // Files the rows gathered so far under their count, leaving out the header: four entries in
    // groupRows make a count of 3. The insert stores a copy, so groupRows can be refilled
    // afterwards.
    auto closeGroup = [&]() {
        const int count = int(groupRows.size()) - 1;
        QString caption = venueName;
        if (day.isValid())
            caption += tr("(%1 Staff) for %2").arg(count).arg(day.toString(Qt::TextDate));
        groups.insert(count, qMakePair(caption, groupRows));
    };
    // A group ends where the venue name changes, so a venue's rows must stand together in the
    // model; rows A, A, B, A would give three groups, two of them for A.
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString rowVenue =
            model->data(model->index(row, VenueNameColumn), Qt::DisplayRole).toString();
        // On the first row venueName is still empty, and without the row test a group holding just
        // the header would be filed.
        if (row > 0 && rowVenue != venueName) {
            closeGroup();
            groupRows = {header};
        }
        venueName = rowVenue;
        groupRows.push_back(dataRow(model, row, columns));
    }
    // The loop closes a group only when the next one starts, so the last is closed here. An empty
    // model also passes through and yields one table with just the header.
    closeGroup();

    for (auto group = groups.constBegin(); group != groups.constEnd(); ++group) {
        addPlainHeading2(group.value().first);
        addTableOf(formatter, group.value().second);
        addBreak(formatter);
    }
}
