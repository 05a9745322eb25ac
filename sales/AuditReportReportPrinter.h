#pragma once

#include <QDateTime>

#include <string>

class QAbstractItemModel;

namespace Kalvex {
class ReportFormatter;
}

// The audit report as a one-table PDF: the head with the audited days, then one row per venue
// of the audit table in its shown order and filter, with the point-of-sale counts and values
// and the party counts of the program and of the bookings site under two header rows.
class AuditReportReportPrinter
{
public:
    explicit AuditReportReportPrinter(Kalvex::ReportFormatter *formatter);
    virtual ~AuditReportReportPrinter();

    // The model has the audit table's columns; 1 to 11 are printed.
    virtual void printReport(const QDateTime &fromUtc, const QDateTime &toUtc,
                             QAbstractItemModel *model, const std::string &pdfFileName);
    void buildAuditReportTable(const QDateTime &fromUtc, const QDateTime &toUtc,
                               QAbstractItemModel *model);

private:
    Kalvex::ReportFormatter *formatter;
};
