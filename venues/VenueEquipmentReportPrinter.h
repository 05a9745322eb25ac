#pragma once

#include <string>

class QAbstractItemModel;

namespace Kalvex {
class ReportFormatter;
}

// Prints the inventory deployed to the venues, as shown, to a PDF file; items whose last
// inspection is more than 28 days old are bold.
class VenueEquipmentReportPrinter
{
public:
    VenueEquipmentReportPrinter(QAbstractItemModel *model, Kalvex::ReportFormatter *formatter);
    virtual ~VenueEquipmentReportPrinter();

    virtual void printReport(const std::string &fileName);

private:
    QAbstractItemModel *model;
    Kalvex::ReportFormatter *formatter;
};
