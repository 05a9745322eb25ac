#pragma once

#include <QDate>
#include <QString>

#include "ReportTableRow.h"

#include <string>
#include <vector>

class QAbstractItemModel;

namespace Kalvex {
class ReportFormatter;
}

// Lays out the staff reports: any table model printed as it stands (the sign-in and training
// logs), and the staff list grouped by venue, smallest group first.
class StaffReportPrinter
{
public:
    // The formatter is borrowed.
    explicit StaffReportPrinter(Kalvex::ReportFormatter *formatter);
    virtual ~StaffReportPrinter();

    // The staff dialog's list (its columns in the dialog's order); an invalid day is the
    // overview, a valid one the day view. The layout does not depend on allVenues.
    virtual void printStaffSummaryReport(QAbstractItemModel *model, bool allVenues,
                                         const QDate &day, const std::string &file);
    virtual void printStaffReport(QAbstractItemModel *model, const QString &caption1,
                                  const QString &caption2, const QString &title,
                                  const std::string &file);

    void buildStaffReport(QAbstractItemModel *model, const QString &caption1,
                          const QString &caption2, const QString &title);
    void buildStaffSummaryReport(QAbstractItemModel *model, bool allVenues, const QDate &day);

private:
    ReportTableRow headerRow(QAbstractItemModel *model, const std::vector<int> &columns) const;
    ReportTableRow dataRow(QAbstractItemModel *model, int row,
                           const std::vector<int> &columns) const;
    void addPlainHeading2(const QString &text);

    Kalvex::ReportFormatter *formatter;
};
