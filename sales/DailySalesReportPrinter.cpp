/*
 * Lays out two sales reports, a daily one and a comparison of two periods, by reading item models
 * cell by cell and handing rows to a report formatter. Each public print call opens the formatter,
 * runs its build method and closes the formatter, so the build methods rely on a document that is
 * already open. The models are addressed by fixed column numbers and printed in their current row
 * order, so a change to a model's columns must be matched here. Small file-local helpers turn a
 * cell into escaped text, a whole number, a currency or a percentage, and colour it where needed.
 */
#include "DailySalesReportPrinter.h"

#include "ClockHelpers.h"
#include "CustomFormatDelegate.h"
#include "ReportCellDirective.h"
#include "ReportCellText.h"
#include "ReportFormatter.h"
#include "ReportHead.h"
#include "ReportTableRow.h"

#include <QAbstractItemModel>
#include <QCoreApplication>

#include <map>
#include <vector>

namespace {

// The three parts of one background colour, passed to addTable() by every table here so that the
// tables of both reports look alike.
const int HeaderRed = 217;
const int HeaderGreen = 237;
const int HeaderBlue = 255;
const int Plain = 0;
const int Bold = 1;
// Passed in place of a column width where the column has no fixed one; the staff table gives real
// widths instead.
const int Variable = -1;
// Compared with the raw name cell of a staff list, so it must stay equal to the text the model
// holds and must not be translated.
const char *const ConnectionError = "Connection Error";

QString tr(const char *text)
{
    // The context is a fixed literal, so translations are looked up under this name even though
    // the helper is a free function.
    return QCoreApplication::translate("DailySalesReportPrinter", text);
}

std::string text(const QString &value)
{
    return value.toStdString();
}

// Text from the data prints as it is written, never as markup or a cell directive.
std::string dataText(const QAbstractItemModel *model, int row, int column)
{
    return Kalvex::reportCellText(model->index(row, column).data(Qt::DisplayRole).toString())
        .toStdString();
}

auto value(const QAbstractItemModel *model, int row, int column)
{
    // Hands back the unformatted QVariant, so callers can tell a null from a zero before any
    // formatting hides the difference.
    return model->index(row, column).data(Qt::DisplayRole);
}

std::string wholeNumber(const QAbstractItemModel *model, int row, int column)
{
    return text(Kalvex::CustomFormatDelegate::formatInteger(value(model, row, column)));
}

std::string currency(const QAbstractItemModel *model, int row, int column)
{
    return text(Kalvex::CustomFormatDelegate::formatCurrency(value(model, row, column), true));
}

// Totals rows without a price (the customer rows) print a single space there.
std::string currencyOrSpace(const QAbstractItemModel *model, int row, int column)
{
    // Null and zero differ here: a null prints the space, while a price of 0 still goes through
    // currency() and prints as an amount.
    return value(model, row, column).isNull() ? std::string(" ") : currency(model, row, column);
}

std::string percentage(const QAbstractItemModel *model, int row, int column)
{
    return text(Kalvex::CustomFormatDelegate::formatPercent(value(model, row, column), 2));
}

// A venue without takings in the range compared with has no percentage: an empty cell, not
// "0.00%", which would read as no change.
std::string percentageOrSpace(const QAbstractItemModel *model, int row, int column)
{
    return value(model, row, column).isNull() ? std::string(" ")
                                              : percentage(model, row, column);
}

QString secondColumnHeading(const QString &caption)
{
    // The caption is matched exactly against the untranslated country names. Any other caption,
    // such as a venue's name or an empty one, gives the "Product" heading.
    return caption == QLatin1String("Australia") || caption == QLatin1String("New Zealand")
               ? tr("Stadium")
               : tr("Product");
}

QString titleWithCaption(const QString &title, const QString &caption)
{
    return caption.isEmpty() ? title : QStringLiteral("%1 - %2").arg(title, caption);
}

ReportTableRow headerRow(const QStringList &headings)
{
    // A null QString in the list becomes an empty cell, which is how the totals tables leave the
    // heading above their row labels blank.
    ReportTableRow row;
    for (const QString &heading : headings)
        row.addCell(text(heading), Variable, Bold);
    return row;
}

// The text colour of a comparison row, from the sign colour of the model's column 1.
std::string rowColour(const QAbstractItemModel *model, int row)
{
    // One colour serves the whole row, so the model has to supply it in column 1 whatever that
    // column holds: the name in the comparison table, the first wristband count in its totals. It
    // must convert to a string, since a QVariant that cannot do so yields empty text.
    const auto colour = model->index(row, 1).data(Qt::ForegroundRole);
    return colour.isNull() ? std::string() : text(colour.toString());
}

std::string coloured(const std::string &colour, const std::string &cellText)
{
    return Kalvex::ReportCellDirective::colourCell("", colour, "", cellText);
}

} // namespace

DailySalesReportPrinter::DailySalesReportPrinter(Kalvex::ReportFormatter *formatter)
    : formatter(formatter)
{
}

void DailySalesReportPrinter::printDailySalesReport(
    const QDateTime &startUtc, const QDateTime &endUtc, const QString &caption,
    QAbstractItemModel *salesModel, QAbstractItemModel *totalsModel,
    QAbstractItemModel *setupStaffModel, QAbstractItemModel *floorStaffModel,
    QAbstractItemModel *receptionStaffModel, QAbstractItemModel *dutyManagerModel,
    const std::string &pdfFile)
{
    // Everything the build method adds has to fall between begin() and end().
    formatter->begin(pdfFile, "");
    buildDailySalesReport(startUtc, endUtc, caption, salesModel, totalsModel, setupStaffModel,
                          floorStaffModel, receptionStaffModel, dutyManagerModel);
    formatter->end();
}

void DailySalesReportPrinter::printDailySalesComparisonReport(
    const QDateTime &startUtc1, const QDateTime &endUtc1, const QDateTime &startUtc2,
    const QDateTime &endUtc2, const QString &caption, QAbstractItemModel *comparisonModel,
    QAbstractItemModel *totalsModel, const std::string &pdfFile)
{
    formatter->begin(pdfFile, "");
    buildDailySalesComparisonReport(startUtc1, endUtc1, startUtc2, endUtc2, caption,
                                    comparisonModel, totalsModel);
    formatter->end();
}

void DailySalesReportPrinter::addParagraph(const QString &paragraph)
{
    // The text is passed on unescaped because callers include line break tags in it. Text from the
    // data would need the escaping that dataText() does.
    formatter->addParagraph(text(paragraph), false, 0, 255, 255, 255, Plain, 0, 0, 0);
}

void DailySalesReportPrinter::buildDailySalesReport(
    const QDateTime &startUtc, const QDateTime &endUtc, const QString &caption,
    QAbstractItemModel *salesModel, QAbstractItemModel *totalsModel,
    QAbstractItemModel *setupStaffModel, QAbstractItemModel *floorStaffModel,
    QAbstractItemModel *receptionStaffModel, QAbstractItemModel *dutyManagerModel)
{
    // The period arrives in UTC and is converted here, so the heading shows local dates and times.
    TARNCommon::ReportHead::add(
        formatter, titleWithCaption(tr("Daily Sales Report"), caption),
        {TARNCommon::ReportHead::dateHeading(toLocalDateTime(startUtc), toLocalDateTime(endUtc))});
    addParagraph(QStringLiteral("<br>"));

    std::vector<ReportTableRow> sales;
    sales.push_back(headerRow({tr("Ranking"), secondColumnHeading(caption),
                               tr("Number of Wristbands"), tr("Number of People"),
                               tr("Total Price"), tr("Total Price (ex GST)"), tr("Quantity")}));
    for (int r = 0; r < salesModel->rowCount(); ++r) {
        ReportTableRow row;
        // The rank is the row's place as shown, not a value of the data.
        row.addCell(std::to_string(r + 1), Variable, Plain);
        // Columns 0 and 3 of the sales model are not printed, so the model's column numbers run
        // ahead of the report's. The cells must be added in the order of the headings above.
        row.addCell(dataText(salesModel, r, 1), Variable, Plain);
        row.addCell(wholeNumber(salesModel, r, 2), Variable, Plain);
        row.addCell(wholeNumber(salesModel, r, 4), Variable, Plain);
        row.addCell(currency(salesModel, r, 5), Variable, Plain);
        row.addCell(currency(salesModel, r, 6), Variable, Plain);
        row.addCell(wholeNumber(salesModel, r, 7), Variable, Plain);
        sales.push_back(row);
    }
    formatter->addTable(sales, 0, HeaderRed, HeaderGreen, HeaderBlue, 0);

    addParagraph(QStringLiteral("<BR/>") + tr("Totals:"));
    std::vector<ReportTableRow> totals;
    totals.push_back(headerRow({QString(), tr("Number of Wristbands"), tr("Number of People"),
                                tr("Total Price"), tr("Total Price (ex GST)"), tr("Quantity")}));
    const int totalsRows = totalsModel->rowCount();
    for (int i = 0; i < totalsRows; ++i) {
        // The last row is taken to be the grand total and set in bold: with three rows that is i
        // == 2. A model that ends with another row would have the wrong line emphasised.
        const int style = i == totalsRows - 1 ? Bold : Plain;
        ReportTableRow row;
        row.addCell(dataText(totalsModel, i, 0), Variable, style);
        row.addCell(wholeNumber(totalsModel, i, 1), Variable, style);
        row.addCell(wholeNumber(totalsModel, i, 2), Variable, style);
        row.addCell(currencyOrSpace(totalsModel, i, 3), Variable, style);
        row.addCell(currencyOrSpace(totalsModel, i, 4), Variable, style);
        row.addCell(wholeNumber(totalsModel, i, 5), Variable, style);
        totals.push_back(row);
    }
    formatter->addTable(totals, 0, HeaderRed, HeaderGreen, HeaderBlue, 0);

    // A report of several venues has no staff lists: they would be one venue's.
    if (!setupStaffModel)
        return;
    // Only the setup list is tested for null, so a caller that passes it must pass the other three
    // as well; they are dereferenced below without a check.
    formatter->newPage();
    addParagraph(QStringLiteral("<BR/>") + tr("Staff:"));
    addStaffTable(tr("Setup Staff"), setupStaffModel, tr("Floor Staff"), floorStaffModel);
    addParagraph(QStringLiteral("<BR/>"));
    addStaffTable(tr("Reception Staff"), receptionStaffModel, tr("Duty Manager"),
                  dutyManagerModel);
}

void DailySalesReportPrinter::addStaffTable(const QString &leftTitle,
                                            QAbstractItemModel *leftModel,
                                            const QString &rightTitle,
                                            QAbstractItemModel *rightModel)
{
    // A cell with this keyword joins the one before it, so a title followed by two of them spans
    // the three columns of its list. The widths are 20 + 10 + 18 for each list and 4 for the gap,
    // 100 in all, and each row has to repeat them in that order.
    const std::string merge = Kalvex::ReportCellDirective::MergeRowKeyword;
    // A list's rows: a failed request's single "Connection Error" spans the list's columns.
    auto addListRow = [&merge](ReportTableRow &row, const QAbstractItemModel *model, int i) {
        // Read directly rather than through dataText(), whose escaping could alter the text before
        // the comparison.
        const QString name = model->index(i, 0).data(Qt::DisplayRole).toString();
        row.addCell(dataText(model, i, 0), 20, Plain);
        if (name == QLatin1String(ConnectionError)) {
            row.addCell(merge, 10, Plain);
            row.addCell(merge, 18, Plain);
        } else {
            row.addCell(dataText(model, i, 1), 10, Plain);
            row.addCell(dataText(model, i, 2), 18, Plain);
        }
    };

    std::vector<ReportTableRow> rows;
    ReportTableRow titles;
    titles.addCell(text(leftTitle), 20, Bold);
    titles.addCell(merge, 10, Plain);
    titles.addCell(merge, 18, Plain);
    titles.addCell("", 4, Bold);
    titles.addCell(text(rightTitle), 20, Bold);
    titles.addCell(merge, 10, Plain);
    titles.addCell(merge, 18, Plain);
    rows.push_back(titles);

    ReportTableRow header;
    for (int side = 0; side < 2; ++side) {
        // The gap cell goes in before the second list only, giving seven header cells: three, one,
        // three.
        if (side == 1)
            header.addCell("", 4, Bold);
        header.addCell(text(tr("Name")), 20, Bold);
        header.addCell(text(tr("Date of Birth")), 10, Bold);
        header.addCell(text(tr("Date/Time Signed On")), 18, Bold);
    }
    rows.push_back(header);

    // The two lists are written side by side into the same rows.
    std::map<int, ReportTableRow> listRows;
    const int leftCount = leftModel->rowCount();
    // operator[] creates an empty row the first time an index is used, so the left list makes rows
    // 0 to leftCount - 1.
    for (int i = 0; i < leftCount; ++i)
        addListRow(listRows[i], leftModel, i);
    for (int i = 0; i < rightModel->rowCount(); ++i) {
        ReportTableRow &row = listRows[i];
        // Past the end of the left list the row is new and empty, so its first three columns are
        // filled with a blank merged cell; otherwise the right list's cells would land on the
        // left. With one left and three right entries, row 0 is shared and rows 1 and 2 get the
        // blank.
        if (i >= leftCount) {
            row.addCell("", 20, Plain);
            row.addCell(merge, 10, Plain);
            row.addCell(merge, 18, Plain);
        }
        row.addCell("", 4, Plain);
        addListRow(row, rightModel, i);
    }
    // A std::map iterates in ascending key order, so the rows come out in list order.
    for (const auto &entry : listRows)
        rows.push_back(entry.second);
    formatter->addTable(rows, 0, HeaderRed, HeaderGreen, HeaderBlue, 0);
}

void DailySalesReportPrinter::buildDailySalesComparisonReport(
    const QDateTime &startUtc1, const QDateTime &endUtc1, const QDateTime &startUtc2,
    const QDateTime &endUtc2, const QString &caption, QAbstractItemModel *comparisonModel,
    QAbstractItemModel *totalsModel)
{
    const QString range1 = TARNCommon::ReportHead::periodText(toLocalDateTime(startUtc1),
                                                              toLocalDateTime(endUtc1));
    const QString range2 = TARNCommon::ReportHead::periodText(toLocalDateTime(startUtc2),
                                                              toLocalDateTime(endUtc2));
    TARNCommon::ReportHead::add(formatter,
                                titleWithCaption(tr("Daily Sales Comparison Report"), caption),
                                {tr("Comparing %1").arg(range1), tr("With %1").arg(range2)});
    addParagraph(QStringLiteral("<br>"));

    std::vector<ReportTableRow> comparison;
    comparison.push_back(headerRow({tr("Ranking"), secondColumnHeading(caption),
                                    tr("Num Bands Date 1"), tr("Num Bands Date 2"),
                                    tr("Num Bands (Diff)"), tr("Total Price Date 1"),
                                    tr("Total Price Date 2"), tr("Total Price (Diff)"),
                                    tr("% Diff")}));
    for (int r = 0; r < comparisonModel->rowCount(); ++r) {
        const std::string colour = rowColour(comparisonModel, r);
        ReportTableRow row;
        // The nine cells are formatted first, in heading order, and then share one loop so that
        // the rank and the name take the row's colour along with the figures.
        for (const std::string &cell :
             {std::to_string(r + 1), dataText(comparisonModel, r, 1),
              wholeNumber(comparisonModel, r, 2), wholeNumber(comparisonModel, r, 3),
              wholeNumber(comparisonModel, r, 4), currency(comparisonModel, r, 5),
              currency(comparisonModel, r, 6), currency(comparisonModel, r, 7),
              percentageOrSpace(comparisonModel, r, 8)}) {
            row.addCell(coloured(colour, cell), Variable, Plain);
        }
        comparison.push_back(row);
    }
    formatter->addTable(comparison, 0, HeaderRed, HeaderGreen, HeaderBlue, 0);

    addParagraph(QStringLiteral("<BR/><BR/>") + tr("Totals:"));
    std::vector<ReportTableRow> totals;
    // The totals have no rank column and keep their label in column 0, so each figure sits one
    // column lower than in the comparison model: the wristband counts are columns 1 to 3 here and
    // 2 to 4 there.
    totals.push_back(headerRow({QString(), tr("Num Bands Date 1"), tr("Num Bands Date 2"),
                                tr("Num Bands (Diff)"), tr("Total Price Date 1"),
                                tr("Total Price Date 2"), tr("Total Price (Diff)"),
                                tr("% Diff")}));
    const int totalsRows = totalsModel->rowCount();
    for (int i = 0; i < totalsRows; ++i) {
        // As in the daily report, the model's last row is printed in bold as the grand total.
        const int style = i == totalsRows - 1 ? Bold : Plain;
        const std::string colour = rowColour(totalsModel, i);
        ReportTableRow row;
        for (const std::string &cell :
             {dataText(totalsModel, i, 0), wholeNumber(totalsModel, i, 1),
              wholeNumber(totalsModel, i, 2), wholeNumber(totalsModel, i, 3),
              currencyOrSpace(totalsModel, i, 4), currencyOrSpace(totalsModel, i, 5),
              currencyOrSpace(totalsModel, i, 6), percentageOrSpace(totalsModel, i, 7)}) {
            row.addCell(coloured(colour, cell), Variable, style);
        }
        totals.push_back(row);
    }
    formatter->addTable(totals, 0, HeaderRed, HeaderGreen, HeaderBlue, 0);
}
