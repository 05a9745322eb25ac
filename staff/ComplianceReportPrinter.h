#pragma once

#include "ComplianceQuestionRecord.h"
#include "ComplianceSubmissionRecord.h"

#include <QList>

#include <string>

class Database;

namespace Kalvex {
class ReportFormatter;
}

// Lays out the certificate of compliance of one stored opening checklist submission: date,
// manager, operating hours in venue time, every question with its answer, and the comments.
// The submission is read before a word is written: one that could not be read makes no
// certificate at all, so a head with nothing under it never passes for a certificate.
class ComplianceReportPrinter
{
public:
    // Both are borrowed.
    ComplianceReportPrinter(Database *db, Kalvex::ReportFormatter *formatter);
    virtual ~ComplianceReportPrinter() = default;

    // Reads the submission with its answers and the current venue's questions. False, with
    // the database's lastError saying why, when they could not be read: then the two below
    // write nothing.
    [[nodiscard]] bool read(int submissionId);
    // The certificate of the submission read, as a PDF at file, or its content alone.
    virtual void printReport(const std::string &file);
    void buildComplianceCertificate();

private:
    Database *db;
    Kalvex::ReportFormatter *formatter;
    bool submissionRead = false;
    QList<ComplianceQuestionRecord> questions;
    ComplianceSubmissionRecord submission;
};
