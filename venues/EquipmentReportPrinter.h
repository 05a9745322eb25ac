#pragma once

#include <string>

class QAbstractItemModel;

namespace Kalvex {
class ReportFormatter;
}

// Prints the equipment catalogue as shown (code, name and each kind's picture) to a PDF file.
class EquipmentReportPrinter
{
public:
    EquipmentReportPrinter(QAbstractItemModel *model, Kalvex::ReportFormatter *formatter);
    virtual ~EquipmentReportPrinter();

    virtual void printReport(const std::string &fileName);

private:
    QAbstractItemModel *model;
    Kalvex::ReportFormatter *formatter;
};
