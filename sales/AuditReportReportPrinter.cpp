/*
 * Lays out the audit table of a model as one report table and sends it to the formatter it was
 * given. printReport opens the formatter, has buildAuditReportTable add the head, a spacer and the
 * table, then closes it, so buildAuditReportTable called alone needs a formatter that has already
 * begun. Cell texts are read from the model as they stand; nothing is calculated here.
 */
#include "AuditReportReportPrinter.h"

#include "ClockHelpers.h"
#include "ReportCellDirective.h"
#include "ReportCellText.h"
#include "ReportFormatter.h"
#include "ReportHead.h"
#include "ReportTableRow.h"

#include <QAbstractItemModel>
#include <QCoreApplication>

#include <vector>

namespace {

// Columns 1 to 11 are the venue name plus five pairs (1 + 5 * 2 = 11). A change to this range
// needs the same change to the pairs in the header rows, or headings and values no longer line up.
const int FirstPrintedColumn = 1;
const int LastPrintedColumn = 11;

QString tr(const char *text)
{
    return QCoreApplication::translate("AuditReportReportPrinter", text);
}

} // namespace

// The formatter is kept as a plain pointer and not deleted here, so it must outlive the printer.
AuditReportReportPrinter::AuditReportReportPrinter(Kalvex::ReportFormatter *formatter)
    : formatter(formatter)
{
}

AuditReportReportPrinter::~AuditReportReportPrinter() = default;

void AuditReportReportPrinter::printReport(const QDateTime &fromUtc, const QDateTime &toUtc,
                                           QAbstractItemModel *model,
                                           const std::string &pdfFileName)
{
    formatter->begin(pdfFileName, std::string());
    buildAuditReportTable(fromUtc, toUtc, model);
    formatter->end();
}

void AuditReportReportPrinter::buildAuditReportTable(const QDateTime &fromUtc,
                                                     const QDateTime &toUtc,
                                                     QAbstractItemModel *model)
{
    // The dialog added the clock offset to its local days; taking it off prints those days.
    TARNCommon::ReportHead::add(
        formatter, tr("Audit Report"),
        {TARNCommon::ReportHead::dateHeading(toLocalDateTime(fromUtc), toLocalDateTime(toUtc))});
    formatter->addParagraph("<br>", false, 0, 255, 255, 255, 0, 0, 0, 0);

    const std::string joinLeft = Kalvex::ReportCellDirective::MergeRowKeyword;
    const std::string joinAbove = Kalvex::ReportCellDirective::MergeColumnKeyword;
    const auto heading = [](const char *text) {
        return Kalvex::reportCellText(tr(text)).toStdString();
    };

    ReportTableRow groups;
    ReportTableRow columns;
    groups.addCell(heading("Venue Name"), -1, 1);
    columns.addCell(joinAbove, -1, 0);
    const struct
    {
        const char *group;
        const char *first;
        const char *second;
    } pairs[] = {{"Total Standard Products", "Count", "Value"},
                 {"Total Deposits Received", "Count", "Value"},
                 {"Less Deposit", "Count", "Value"},
                 {"Total Void Transactions", "Count", "Value"},
                 {"Parties", "TARN", "Booking System"}};
    for (const auto &pair : pairs) {
        groups.addCell(heading(pair.group), -1, 1);
        // The title fills the first cell of its pair, and this keyword merges the second into it,
        // so both header rows still hold 11 cells.
        groups.addCell(joinLeft, -1, 0);
        columns.addCell(heading(pair.first), -1, 1);
        columns.addCell(heading(pair.second), -1, 1);
    }

    std::vector<ReportTableRow> rows{groups, columns};
    const int rowCount = model->rowCount();
    rows.reserve(size_t(rowCount) + 2);
    for (int row = 0; row < rowCount; ++row) {
        ReportTableRow venueRow;
        for (int column = FirstPrintedColumn; column <= LastPrintedColumn; ++column) {
            // data() without a role gives the display text. An empty model cell gives an empty
            // string and still adds its cell, which keeps the later columns in place.
            const QString text = model->index(row, column).data().toString();
            venueRow.addCell(Kalvex::reportCellText(text).toStdString(), -1, 0);
        }
        rows.push_back(std::move(venueRow));
    }

    formatter->addTable(rows, 0, 217, 237, 255, 0);
}
