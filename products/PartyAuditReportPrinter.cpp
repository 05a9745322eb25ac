/*
 * Builds the party audit report by passing a heading, a gap and one table to a report formatter.
 * printReport wraps buildPartyAuditReport between the formatter's begin and end; the table's rows
 * come from the given model, while the totals come from the caller.
 */
#include "PartyAuditReportPrinter.h"

#include "ClockHelpers.h"
#include "ReportCellText.h"
#include "ReportFormatter.h"
#include "ReportHead.h"
#include "ReportTableRow.h"

#include <QAbstractItemModel>
#include <QCoreApplication>

#include <vector>

// The formatter is not owned and has to outlive the printer.
PartyAuditReportPrinter::PartyAuditReportPrinter(Kalvex::ReportFormatter *formatter)
    : formatter(formatter)
{
}

PartyAuditReportPrinter::~PartyAuditReportPrinter() = default;

// buildPartyAuditReport adds content only, so a caller using it directly has to call begin and end
// itself.
void PartyAuditReportPrinter::printReport(const QDateTime &fromUtc, const QDateTime &toUtc,
                                          QAbstractItemModel *model, qint64 total,
                                          qint64 requested, qint64 confirmed, qint64 depositPaid,
                                          qint64 cancelled, qint64 unknown,
                                          const std::string &pdfFileName)
{
    formatter->begin(pdfFileName, std::string());
    buildPartyAuditReport(fromUtc, toUtc, model, total, requested, confirmed, depositPaid,
                          cancelled, unknown);
    formatter->end();
}

void PartyAuditReportPrinter::buildPartyAuditReport(const QDateTime &fromUtc,
                                                    const QDateTime &toUtc,
                                                    QAbstractItemModel *model, qint64 total,
                                                    qint64 requested, qint64 confirmed,
                                                    qint64 depositPaid, qint64 cancelled,
                                                    qint64 unknown)
{
    // The class is no QObject and has no tr() of its own; the lambda translates in the class's
    // context.
    auto tr = [](const char *text) {
        return QCoreApplication::translate("PartyAuditReportPrinter", text);
    };
    // The caller added the clock offset to the selected days; taking it off again prints them.
    TARNCommon::ReportHead::add(
        formatter, tr("Party Audit Report"),
        {TARNCommon::ReportHead::dateHeading(toLocalDateTime(fromUtc), toLocalDateTime(toUtc))});
    formatter->addParagraph("<br>", false, 0, 255, 255, 255, 0, 0, 0, 0);

    std::vector<ReportTableRow> rows;
    ReportTableRow header;
    // Seven captions, in the order of model columns 1 to 7 and of the totals row below.
    for (const char *caption : {"Venue Name", "Total", "Requested", "Confirmed", "Deposit Paid",
                                "Cancelled", "Unknown"})
        header.addCell(Kalvex::reportCellText(tr(caption)).toStdString(), -1, 1);
    rows.push_back(header);

    for (int row = 0; row < model->rowCount(); ++row) {
        ReportTableRow venueRow;
        // A cell without data prints as an empty text, so a row keeps its seven cells even when
        // column 2 holds an error text and the counts are missing.
        for (int column = 1; column <= 7; ++column)
            venueRow.addCell(
                Kalvex::reportCellText(model->index(row, column).data().toString()).toStdString(),
                -1, column == 2 ? 1 : 0);
        rows.push_back(venueRow);
    }

    // These are not summed from the printed rows: with a filter set they can exceed what the rows
    // add up to.
    ReportTableRow totals;
    totals.addCell(tr("Total").toStdString(), -1, 1);
    totals.addCell(std::to_string(total), -1, 1);
    for (qint64 count : {requested, confirmed, depositPaid, cancelled, unknown})
        totals.addCell(std::to_string(count), -1, 0);
    rows.push_back(totals);

    formatter->addTable(rows, 0, 217, 237, 255, 0);
}
