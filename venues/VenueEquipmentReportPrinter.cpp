/*
 * Writes an item model's rows as a single-table report through a formatter, in the fixed order
 * begin, heading, table, end. The model's columns are picked by number, and the inspection date in
 * column 5 sets both the last cell and the style of the whole line. The printer owns neither the
 * model nor the formatter, so both must still exist when printReport runs.
 */
#include "VenueEquipmentReportPrinter.h"

#include "ReportCellText.h"
#include "ReportFormatter.h"
#include "ReportHead.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QObject>

#include <vector>

namespace {
const int HeaderRed = 217;
const int HeaderGreen = 237;
const int HeaderBlue = 255;
const int LastInspectionLimitDays = 28;

QString cellText(const QAbstractItemModel *model, int row, int column)
{
    return model->index(row, column).data(Qt::DisplayRole).toString();
}
} // namespace

VenueEquipmentReportPrinter::VenueEquipmentReportPrinter(QAbstractItemModel *model,
                                                         Kalvex::ReportFormatter *formatter)
    : model(model)
    , formatter(formatter)
{
}

VenueEquipmentReportPrinter::~VenueEquipmentReportPrinter() = default;

void VenueEquipmentReportPrinter::printReport(const std::string &fileName)
{
    formatter->begin(fileName, std::string());
    TARNCommon::ReportHead::add(formatter, QObject::tr("Vornholm Inventory"));
    formatter->addParagraph("<br>", false, 0, 255, 255, 255, 0, 0, 0, 0);

    std::vector<ReportTableRow> rows;
    ReportTableRow header;
    for (const QString &title : {QObject::tr("Stadium"), QObject::tr("Code"), QObject::tr("Name"),
                                 QObject::tr("Serial No"), QObject::tr("Date Deployed"),
                                 QObject::tr("Last Inspected")})
        header.addCell(title.toStdString(), -1, 1);
    rows.push_back(header);

    const QDate today = QDate::currentDate();
    for (int row = 0; row < model->rowCount(); ++row) {
        // Text that does not parse as an ISO date gives an invalid date, which prints as an empty
        // cell.
        const QDate lastInspected = QDate::fromString(cellText(model, row, 5), Qt::ISODate);
        // An item never inspected counts as 0 days: not bold, although the screen shows it red.
        const qint64 days = lastInspected.isValid() ? lastInspected.daysTo(today) : 0;
        // 28 days still gives style 0 and 29 is the first to give style 1; a future date counts
        // negative and stays at 0.
        const int style = days > LastInspectionLimitDays ? 1 : 0;
        ReportTableRow line;
        // These follow the header titles: model column 3 is the stadium, 0 the code, 4 the
        // deployment date. Reorder both lists together.
        for (int column : {3, 0, 1, 2, 4})
            line.addCell(Kalvex::reportCellText(cellText(model, row, column)).toStdString(), -1, style);
        line.addCell(lastInspected.isValid() ? lastInspected.toString(Qt::TextDate).toStdString()
                                             : std::string(),
                     -1, style);
        rows.push_back(line);
    }
    formatter->addTable(rows, 0, HeaderRed, HeaderGreen, HeaderBlue, 0);
    formatter->end();
}
