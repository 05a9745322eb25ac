#pragma once

#include <QDateTime>
#include <QString>

#include <string>

class QAbstractItemModel;

namespace Kalvex {
class ReportFormatter;
}

// Lays out the daily sales report (ranked sales, totals and the staff who signed on) and the
// daily sales comparison report through a borrowed report formatter.
class DailySalesReportPrinter
{
public:
    explicit DailySalesReportPrinter(Kalvex::ReportFormatter *formatter);
    DailySalesReportPrinter(const DailySalesReportPrinter &) = delete;
    DailySalesReportPrinter &operator=(const DailySalesReportPrinter &) = delete;

    // Prints into pdfFile. The period is in UTC (the end may be invalid); salesModel is the
    // sales table as shown (its sort and filter), the staff models the dialog's four lists
    // (all four null for a report of several venues, which then has no staff page).
    virtual void printDailySalesReport(const QDateTime &startUtc, const QDateTime &endUtc,
                                       const QString &caption, QAbstractItemModel *salesModel,
                                       QAbstractItemModel *totalsModel,
                                       QAbstractItemModel *setupStaffModel,
                                       QAbstractItemModel *floorStaffModel,
                                       QAbstractItemModel *receptionStaffModel,
                                       QAbstractItemModel *dutyManagerModel,
                                       const std::string &pdfFile);
    // Prints the comparison of range 1 with range 2 (UTC; either end may be invalid); both
    // models colour their rows by the sign of the price difference.
    virtual void printDailySalesComparisonReport(const QDateTime &startUtc1,
                                                 const QDateTime &endUtc1,
                                                 const QDateTime &startUtc2,
                                                 const QDateTime &endUtc2,
                                                 const QString &caption,
                                                 QAbstractItemModel *comparisonModel,
                                                 QAbstractItemModel *totalsModel,
                                                 const std::string &pdfFile);

    void buildDailySalesReport(const QDateTime &startUtc, const QDateTime &endUtc,
                               const QString &caption, QAbstractItemModel *salesModel,
                               QAbstractItemModel *totalsModel, QAbstractItemModel *setupStaffModel,
                               QAbstractItemModel *floorStaffModel,
                               QAbstractItemModel *receptionStaffModel,
                               QAbstractItemModel *dutyManagerModel);
    void buildDailySalesComparisonReport(const QDateTime &startUtc1, const QDateTime &endUtc1,
                                         const QDateTime &startUtc2, const QDateTime &endUtc2,
                                         const QString &caption,
                                         QAbstractItemModel *comparisonModel,
                                         QAbstractItemModel *totalsModel);

private:
    void addParagraph(const QString &text);
    void addStaffTable(const QString &leftTitle, QAbstractItemModel *leftModel,
                       const QString &rightTitle, QAbstractItemModel *rightModel);

    Kalvex::ReportFormatter *formatter;
};
