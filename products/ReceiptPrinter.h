#pragma once

#include <QString>

struct GuestListData;

namespace Kalvex {
class ReportFormatter;
}

// A party's receipt: its products and guests, one sundries line, the total due, the deposit
// already paid and what is outstanding, laid out through the report formatter.
class ReceiptPrinter
{
public:
    explicit ReceiptPrinter(Kalvex::ReportFormatter *formatter);
    virtual ~ReceiptPrinter();

    // Prints on the formatter's printer as the caller set it up.
    virtual void printReport(GuestListData *guestList, const QString &heading,
                             const QString &comment, double sundries);

    // Prints the receipt on the named printer (an empty name is the system's default printer);
    // when that printer does not exist, to a PDF in the temporary folder that is then opened.
    static void printOnNamedPrinter(const QString &printerName, GuestListData *guestList,
                                    const QString &heading, const QString &comment,
                                    double sundries);

private:
    Kalvex::ReportFormatter *formatter;
};
