/*
 * Prints the rows of an item model as a report: a heading, a spacing paragraph and one table with
 * picture, code and name. printReport drives the formatter from begin to end, and gathers the
 * whole table before handing it over.
 */
#include "EquipmentReportPrinter.h"

#include "ReportCellText.h"
#include "ReportCellDirective.h"
#include "ReportFormatter.h"
#include "ReportHead.h"

#include <QAbstractItemModel>
#include <QObject>

#include <vector>

namespace {
const int HeaderRed = 217;
const int HeaderGreen = 237;
const int HeaderBlue = 255;

// A cell of data, printed as written whatever it holds.
std::string cellText(const QString &text)
{
    return Kalvex::reportCellText(text).toStdString();
}
} // namespace

// Both pointers are kept but not deleted here, so the model and the formatter must outlive the
// printer.
EquipmentReportPrinter::EquipmentReportPrinter(QAbstractItemModel *model,
                                               Kalvex::ReportFormatter *formatter)
    : model(model)
    , formatter(formatter)
{
}

EquipmentReportPrinter::~EquipmentReportPrinter() = default;

void EquipmentReportPrinter::printReport(const std::string &fileName)
{
    formatter->begin(fileName, std::string());
    TARNCommon::ReportHead::add(formatter, QObject::tr("Vornholm Inventory"));
    formatter->addParagraph("<br>", false, 0, 255, 255, 255, 0, 0, 0, 0);

    std::vector<ReportTableRow> rows;
    ReportTableRow header;
    for (const QString &title : {QObject::tr("Image"), QObject::tr("Code"), QObject::tr("Name")})
        header.addCell(title.toStdString(), -1, 1);
    rows.push_back(header);
    // Two model columns make three cells: column 0 gives the picture and the code, column 1 the
    // name. A model without rows still prints the header.
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString code = model->index(row, 0).data(Qt::DisplayRole).toString();
        ReportTableRow line;
        // The picture's path is the printer's own directive; the code in it is only a name.
        line.addCell(Kalvex::ReportCellDirective::imageFileCell(
                         QStringLiteral(":/equipmentImages/Resources/images/equipment/%1.png")
                             .arg(code)
                             .toStdString()),
                     -1, 0);
        // The same code went unchanged into the picture's path; as visible text it has to pass
        // through cellText.
        line.addCell(cellText(code), -1, 0);
        line.addCell(cellText(model->index(row, 1).data(Qt::DisplayRole).toString()), -1, 0);
        rows.push_back(line);
    }
    formatter->addTable(rows, 0, HeaderRed, HeaderGreen, HeaderBlue, 0);
    formatter->end();
}
