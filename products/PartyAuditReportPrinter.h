#pragma once

#include <QDateTime>

#include <string>

class QAbstractItemModel;

namespace Kalvex {
class ReportFormatter;
}

// The party audit table as a one-table PDF report: head, the audited days, one row per venue
// in the table's order and filter, and the totals of all venues.
class PartyAuditReportPrinter
{
public:
    explicit PartyAuditReportPrinter(Kalvex::ReportFormatter *formatter);
    virtual ~PartyAuditReportPrinter();

    // The model has the party audit's columns: 1 venue, 2 total (or a site's error text),
    // 3 to 7 the counts; column 0 is not printed.
    virtual void printReport(const QDateTime &fromUtc, const QDateTime &toUtc,
                             QAbstractItemModel *model, qint64 total, qint64 requested,
                             qint64 confirmed, qint64 depositPaid, qint64 cancelled,
                             qint64 unknown, const std::string &pdfFileName);
    void buildPartyAuditReport(const QDateTime &fromUtc, const QDateTime &toUtc,
                               QAbstractItemModel *model, qint64 total, qint64 requested,
                               qint64 confirmed, qint64 depositPaid, qint64 cancelled,
                               qint64 unknown);

private:
    Kalvex::ReportFormatter *formatter;
};
