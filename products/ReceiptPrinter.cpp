/*
 * Lays out a party's receipt through a report formatter and can direct it to a printer or a PDF.
 * printReport writes the headings, collects the table rows while it adds up the running total, and
 * then adds the table and closing text between the formatter's begin and end. The helpers at the
 * top turn amounts and texts into the std::string cells that the rows take. printOnNamedPrinter is
 * the complete route: it sets the destination on a formatter of its own and runs printReport on
 * it.
 */
#include "ReceiptPrinter.h"

#include "CustomFormatDelegate.h"
#include "GuestListData.h"
#include "NamedPrinter.h"
#include "ReportCellText.h"
#include "ReportTableRow.h"
#include "TARNHtmlReportFormatter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QPrinterInfo>

#include <vector>

namespace {

// The class is no QObject, so this gives it a tr of its own, with "ReceiptPrinter" as the
// translation context.
QString tr(const char *text)
{
    return QCoreApplication::translate("ReceiptPrinter", text);
}

std::string money(double amount)
{
    return Kalvex::CustomFormatDelegate::formatCurrency(amount, true).toStdString();
}

// Product names and the typed comment go through here on their way into the table; amounts and the
// fixed total labels do not.
std::string cell(const QString &dataText)
{
    return Kalvex::reportCellText(dataText).toStdString();
}

// Appends one row of four cells in the table's column order: description, unit price, number,
// total. Callers pass an empty string where a column does not apply, so that the later cells keep
// their places.
void addLine(std::vector<ReportTableRow> &rows, const std::string &description,
             const std::string &unitPrice, const std::string &number, const std::string &total)
{
    ReportTableRow row;
    for (const std::string &text : {description, unitPrice, number, total})
        row.addCell(text, -1, 0);
    rows.push_back(row);
}

// A product charged per guest: printed whenever the product exists, also for 0 guests.
double addGuestLine(std::vector<ReportTableRow> &rows, qint64 productDbId, const QString &name,
                    double price, int quantity)
{
    if (productDbId <= 0)
        return 0.0;
    // The returned amount goes into the caller's running total: 3 guests at 12.50 print and return
    // 37.50. A product id of 0 or below has returned 0.0 before this, without a row.
    const double lineTotal = quantity * price;
    addLine(rows, cell(name), money(price), std::to_string(quantity), money(lineTotal));
    return lineTotal;
}

} // namespace

ReceiptPrinter::ReceiptPrinter(Kalvex::ReportFormatter *formatter) : formatter(formatter) {}

ReceiptPrinter::~ReceiptPrinter() = default;

// The guest list is read without a null check, so the caller must pass one. Totals build up in the
// order of the rows: a party at 200.00, 3 guests at 12.50 and sundries of 10.00 make a running
// total of 237.50 and a total due of 247.50.
void ReceiptPrinter::printReport(GuestListData *guestList, const QString &heading,
                                 const QString &comment, double sundries)
{
    formatter->begin(std::string(), std::string());
    for (int i = 0; i < 3; ++i)
        formatter->addHeading1("", false, 0, 255, 255, 255, 0, 0, 0);
    formatter->addImageWithCaption(":/TARNCommon/TARNLogo", tr("Receipt").toStdString(), 25);
    // The date is the moment of printing in the default locale, not the date of the party.
    formatter->addHeading2(
        tr("Date: %1")
            .arg(QLocale().toString(QDateTime::currentDateTime(), tr("ddd dd MMM, h:mm AP")))
            .toStdString(),
        true, 0, 255, 255, 255, 0, 155, 228);
    formatter->addParagraph("<br>", false, 0, 255, 255, 255, 0, 0, 0, 0);
    // The heading is escaped because the formatter is given markup elsewhere, such as "<br>"; a
    // typed "&" or "<" thus prints as itself.
    formatter->addHeading3(heading.toHtmlEscaped().toStdString(), true, 0, 255, 255, 255, 0, 0, 0);
    formatter->addParagraph("<br>", false, 0, 255, 255, 255, 0, 0, 0, 0);

    std::vector<ReportTableRow> rows;
    double runningTotal = 0.0;
    // The party's price is owed whether or not its product has a name, as the guest-list
    // dialog counts it; a nameless one is printed as "Party" so the lines add up to the total.
    if (guestList->partyProductDbId > 0 || !guestList->partyProductName.isEmpty()) {
        const QString partyName = guestList->partyProductName.isEmpty()
            ? tr("Party")
            : guestList->partyProductName;
        // The party is one flat price, with the number fixed at "1". The included guests appear
        // only in the description and do not multiply the price.
        addLine(rows,
                cell(tr("%1 - includes %2 guests")
                         .arg(partyName, QString::number(guestList->partyGuestsIncluded))),
                money(guestList->partyProductPrice), "1", money(guestList->partyProductPrice));
        runningTotal = guestList->partyProductPrice;
    }
    runningTotal += addGuestLine(rows, guestList->overAgeProductDbId, guestList->overAgeProductName,
                                 guestList->overAgeProductPrice, guestList->overAgeQuantity);
    runningTotal += addGuestLine(rows, guestList->underAgeProductDbId,
                                 guestList->underAgeProductName, guestList->underAgeProductPrice,
                                 guestList->underAgeQuantity);
    // Catered guests are charged like the others, so the receipt's totals match the dialog's.
    runningTotal += addGuestLine(rows, guestList->cateredPartyProductDbId,
                                 guestList->cateredPartyProductName,
                                 guestList->cateredPartyProductPrice,
                                 guestList->cateredPartyQuantity);
    // The sundries row is printed even with an empty comment and an amount of 0. Its number column
    // stays empty, so unit price and total show the same sum.
    addLine(rows, cell(comment), money(sundries), "", money(sundries));
    // Sundries are added here and not to runningTotal, which holds just the party and guest lines.
    const double totalDue = runningTotal + sundries;
    addLine(rows, tr("Total Due:").toStdString(), "", "", money(totalDue));
    addLine(rows, tr("Less Deposit Already Paid:").toStdString(), "", "",
            "(" + money(guestList->depositsPaid) + ")");
    addLine(rows, tr("Total Outstanding:").toStdString(), "", "",
            money(guestList->depositsPaid + totalDue));
    formatter->addTable(rows, 0, 217, 237, 255, 0);

    formatter->addParagraph("<br>", false, 0, 255, 255, 255, 0, 0, 0, 0);
    formatter->addParagraph("<br>", false, 0, 255, 255, 255, 0, 0, 0, 0);
    formatter->addParagraph(tr("This is not a Tax Invoice.").toStdString(), false, 0, 255, 255,
                            255, 0, 0, 0, 0);
    formatter->addParagraph("<br>", false, 0, 255, 255, 255, 0, 0, 0, 0);
    formatter->addParagraph("<br>", false, 0, 255, 255, 255, 0, 0, 0, 0);
    formatter->addHeading3(tr("With thanks.").toStdString(), false, 0, 255, 255, 255, 0, 0, 0);
    formatter->end();
}

void ReceiptPrinter::printOnNamedPrinter(const QString &printerName, GuestListData *guestList,
                                         const QString &heading, const QString &comment,
                                         double sundries)
{
    // The resolved name is used for both the NamedPrinter and the formatter's printer, so the
    // choice between paper and PDF is made for the printer that would really print.
    const QString name = printerName.isEmpty() ? QPrinterInfo::defaultPrinterName() : printerName;
    Kalvex::NamedPrinter target(name, QStringLiteral("Receipt"));
    TARNHtmlReportFormatter formatter(QPrinter::Portrait);
    // The destination has to be set before printReport, since QPrinter takes its output settings
    // before printing starts.
    if (target.printsToPdf()) {
        formatter.printer->setOutputFormat(QPrinter::PdfFormat);
        formatter.printer->setOutputFileName(target.pdfFilePath());
    } else {
        formatter.printer->setPrinterName(name);
    }
    ReceiptPrinter(&formatter).printReport(guestList, heading, comment, sundries);
    // finish comes last, once the formatter's end has completed the output; for a PDF, the file
    // has to be whole before it is opened.
    target.finish();
}
