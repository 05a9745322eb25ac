#pragma once

#include "TARNConsoleDB_Public.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <string>

namespace Kalvex {
class ReportFormatter;
}

// Lays out one venue's setup inspection report of one day from the consoles' equipment log:
// for each castle, add-on, blower and venue item inspected that day its picture and a table
// of the day's answers, then an appendix of the diagrams drawn on the console. A report of
// which anything could not be read is not made: what was not read is told, in one box.
class SetupInspectionReportPrinter : public QObject
{
    Q_OBJECT
public:
    // Opens its own console connection with the synchronisation account; the formatter is
    // borrowed.
    explicit SetupInspectionReportPrinter(Kalvex::ReportFormatter *formatter);
    ~SetupInspectionReportPrinter() override;

    // Both read everything first; true when the report was written, false (nothing written)
    // when something could not be read.
    [[nodiscard]] virtual bool printReport(int venueId, const QString &venueName, const QDate &day,
                             const std::string &file);
    [[nodiscard]] bool buildSetupInspectionReport(int venueId, const QString &venueName, const QDate &day);

private:
    TARNConsoleDB_Public consoleDb;
    Kalvex::ReportFormatter *formatter;
};
