#include "ReportCellText.h"

#include "ReportCellDirective.h"

namespace Kalvex {

QString reportCellText(const QString &dataText)
{
    QString cell = dataText.toHtmlEscaped();
    const char *const keywords[] = {
        ReportCellDirective::MergeColumnKeyword, ReportCellDirective::MergeRowKeyword,
        ReportCellDirective::ImageFileKeyword,   ReportCellDirective::ScaledImageKeyword,
        ReportCellDirective::CellColourKeyword,
    };
    for (const char *keyword : keywords) {
        if (cell.startsWith(QLatin1String(keyword))) {
            // The cell is written as HTML, so the reference prints as the character itself
            // while the cell text no longer starts with the keyword.
            cell.replace(0, 1, QStringLiteral("&#%1;").arg(cell.at(0).unicode()));
            break;
        }
    }
    return cell;
}

} // namespace Kalvex
