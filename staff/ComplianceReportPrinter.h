#pragma once

#include <string>

class Database;

namespace Kalvex {
class ReportFormatter;
}

// Lays out the certificate of compliance of one stored opening checklist submission: date,
// manager, operating hours in venue time, every question with its answer, and the comments.
class ComplianceReportPrinter
{
public:
    // Both are borrowed.
    ComplianceReportPrinter(Database *db, Kalvex::ReportFormatter *formatter);
    virtual ~ComplianceReportPrinter() = default;

    virtual void printReport(int submissionId, const std::string &file);
    void buildComplianceCertificate(int submissionId);

private:
    Database *db;
    Kalvex::ReportFormatter *formatter;
};
