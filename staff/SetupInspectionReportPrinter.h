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
// of the day's answers, then an appendix of the diagrams drawn on the console.
class SetupInspectionReportPrinter : public QObject
{
    Q_OBJECT
public:
    // Opens its own console connection with the synchronisation account; the formatter is
    // borrowed.
    explicit SetupInspectionReportPrinter(Kalvex::ReportFormatter *formatter);
    ~SetupInspectionReportPrinter() override;

    virtual void printReport(int venueId, const QString &venueName, const QDate &day,
                             const std::string &file);
    void buildSetupInspectionReport(int venueId, const QString &venueName, const QDate &day);

signals:
    // Lowered around each warning box, so that the busy screen does not cover it.
    void setBusyScreenVisible(bool visible);

private:
    void warnAboutRead(const QString &text);

    TARNConsoleDB_Public consoleDb;
    Kalvex::ReportFormatter *formatter;
};
