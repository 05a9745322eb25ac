/*
 * Turns one venue's sales into a JSON invoice through a reader function supplied by the caller,
 * which is called once for the whole invoice period and then once for each commission period. The
 * first read gives the total quoted in the header; the later ones give the product lines, each
 * priced at the rate that holds for its period. Results are kept in members that the next build
 * clears, so they are to be read after a build that returned true.
 */
#include "CommissionInvoiceBuilder.h"

#include "CustomFormatDelegate.h"
#include "NumberText.h"

#include <QtMath>

namespace {
// Amounts and percents closer than this count as equal.
const double Tolerance = 0.00001;
const QString AccountCode = QStringLiteral("200");
// For the invoice's date fields; PeriodDateFormat is for dates inside descriptions and the
// reference.
const QString InvoiceDateFormat = QStringLiteral("yyyy-MM-dd");
const QString PeriodDateFormat = QStringLiteral("dd MMM yyyy");

QString asCurrency(double amount)
{
    return Kalvex::CustomFormatDelegate::formatCurrency(amount, true);
}
} // namespace

CommissionInvoiceBuilder::CommissionInvoiceBuilder(const Inputs &inputs) : in(inputs) {}

QDateTime CommissionInvoiceBuilder::startOfDay(const QDate &day)
{
    return QDateTime(day, QTime(0, 0, 0, 0));
}

QDateTime CommissionInvoiceBuilder::endOfDay(const QDate &day)
{
    // The last millisecond of the day, so that this end and the next day's start neither overlap
    // nor share an instant when both bounds are included in a query.
    return QDateTime(day, QTime(23, 59, 59, 999));
}

QMap<QDate, CommissionVariation>
CommissionInvoiceBuilder::variationsByDate(const QList<CommissionVariation> &mostRecentFirst)
{
    QMap<QDate, CommissionVariation> byDay;
    // insert() replaces the value of an existing key, so the entry latest in the list, the
    // earliest recorded, wins.
    for (const CommissionVariation &variation : mostRecentFirst)
        byDay.insert(variation.date, variation);
    return byDay;
}

// Example with a standard of 10 percent for the 1st to the 10th and a variation of 5 on the 4th:
// the result is 1st-3rd at 10, 4th at 5, 5th-10th at 10. A further variation of 12 on the 5th
// starts the last period, so that period shrinks to the 5th at 10 (the lower of 10 and 12) and
// 6th-10th at 10 follows.
QList<CommissionPeriod>
CommissionInvoiceBuilder::splitIntoPeriods(const QDate &firstDay, const QDate &lastDay,
                                           double standardPercent,
                                           const QMap<QDate, CommissionVariation> &byDay)
{
    QList<CommissionPeriod> periods;
    periods.append({startOfDay(firstDay), endOfDay(lastDay), standardPercent, QString()});

    // Days in ascending order; each one cuts the last period (which always starts after the
    // previous variation day) into up to three pieces.
    for (auto it = byDay.cbegin(); it != byDay.cend(); ++it) {
        QCoreApplication::processEvents();
        const QDate day = it.key();
        if (day < firstDay || day > lastDay)
            continue;
        const int last = periods.size() - 1;
        // A copy, because the entry in the list is changed below while the remainder still needs
        // the old end, percent and reason.
        const CommissionPeriod previous = periods.at(last);
        // A variation never raises the commission above the venue's standard percent.
        const double percent = qMin(standardPercent, it->commissionPercent);

        // When the variation falls on the period's first day there is nothing before it to keep,
        // so the period itself becomes the variation day; cutting it would leave one that ends
        // before it starts.
        if (day != previous.from.date()) {
            periods[last].to = endOfDay(day.addDays(-1));
            periods.append({startOfDay(day), endOfDay(day), percent, it->reason});
        } else {
            periods[last].to = endOfDay(day);
            periods[last].commissionPercent = percent;
            periods[last].reason = it->reason;
        }
        // Days left after the variation go back to the earlier percent and reason. On the period's
        // last day there are none.
        if (day != previous.to.date())
            periods.append({startOfDay(day.addDays(1)), previous.to, previous.commissionPercent,
                            previous.reason});
    }
    return periods;
}

double CommissionInvoiceBuilder::totalExGst(const QList<CommissionSalesRow> &rows)
{
    double total = 0;
    for (const CommissionSalesRow &row : rows)
        total += row.totalPriceExGst;
    return total;
}

QString CommissionInvoiceBuilder::periodText(const QDate &first, const QDate &last)
{
    return QStringLiteral("%1-%2").arg(first.toString(PeriodDateFormat),
                                       last.toString(PeriodDateFormat));
}

// Text and product lines alike pass through here, so both carry the same account, tracking and tax
// fields.
QJsonObject CommissionInvoiceBuilder::lineWith(const QString &desc, const QJsonValue &unitCost,
                                               const QJsonValue &quantity) const
{
    QJsonObject line;
    line.insert(QStringLiteral("desc"), desc);
    line.insert(QStringLiteral("unitCost"), unitCost);
    line.insert(QStringLiteral("quantity"), quantity);
    line.insert(QStringLiteral("accountCode"), AccountCode);
    line.insert(QStringLiteral("trackingName"), in.trackingName);
    line.insert(QStringLiteral("trackingOption"), in.venue.siteNameForXero);
    line.insert(QStringLiteral("taxType"), in.taxType);
    return line;
}

// Zero cost and zero quantity let the line show its text without changing the invoice's amount.
QJsonObject CommissionInvoiceBuilder::textLine(const QString &text) const
{
    return lineWith(text, 0, 0);
}

QJsonObject CommissionInvoiceBuilder::productLine(const CommissionSalesRow &row,
                                                  const CommissionPeriod &period) const
{
    const double standardPercent = in.venue.siteCommissionRate;
    double rate = period.commissionPercent;
    QString prefix;
    // With a standard of 10 and a period percent of 5, a product without its own rate is charged
    // 5, a product rate of 8 also gives 5, a rate of 3 gives 3, and a negative rate gives 10
    // marked "Standard".
    if (row.productCommissionRate) {
        const double productRate = *row.productCommissionRate;
        if (productRate < 0) {
            // The product is always charged at the standard percent, holidays or not.
            rate = standardPercent;
            if (qAbs(period.commissionPercent - standardPercent) > Tolerance)
                prefix = QStringLiteral("Standard ");
        } else {
            rate = qMin(productRate, period.commissionPercent);
        }
    }
    const double amount = row.totalPriceExGst;
    // The four texts go into one arg() call, so a percent sign with a digit in a product name is
    // not taken for a placeholder.
    const QString desc = QStringLiteral("%1 (%2%3% Commission of %4)")
                             .arg(row.product, prefix, Kalvex::numberText(rate), asCurrency(amount));
    // The commission is the unit cost of a single unit: 5 percent of 200 gives 10.
    return lineWith(desc, rate / 100 * amount, 1);
}

bool CommissionInvoiceBuilder::build(const SalesReader &readSales, QString *errorText)
{
    // Cleared first so that nothing from an earlier build survives. A build that fails later can
    // still leave a header without lines.
    foundSalesRows = false;
    wholeTotal = 0;
    invoiceObject = QJsonObject();
    commissionPeriods.clear();

    QList<CommissionSalesRow> rows;
    if (!readSales(startOfDay(in.firstDay), endOfDay(in.lastDay), &rows, errorText))
        return false;
    // Needed before the header, whose reference text quotes it.
    wholeTotal = totalExGst(rows);

    invoiceObject.insert(QStringLiteral("dateYYYYMMDD"), in.invoiceDate.toString(InvoiceDateFormat));
    invoiceObject.insert(QStringLiteral("dueDateYYYYMMDD"), in.dueDate.toString(InvoiceDateFormat));
    invoiceObject.insert(QStringLiteral("customerId"), in.customerId);
    invoiceObject.insert(QStringLiteral("reference"),
                         tr("%1 Commission for %2-%3 (Total %4 ex GST)")
                             .arg(in.venue.name, in.firstDay.toString(PeriodDateFormat),
                                  in.lastDay.toString(PeriodDateFormat), asCurrency(wholeTotal)));
    invoiceObject.insert(QStringLiteral("brandingThemeId"), in.brandingThemeId);
    invoiceObject.insert(QStringLiteral("lineAmountTaxType"), QStringLiteral("Exclusive"));

    commissionPeriods = splitIntoPeriods(in.firstDay, in.lastDay, in.venue.siteCommissionRate,
                                         variationsByDate(in.variations));
    // A variation alone does not make several periods: if the invoice covers just that day, one
    // period remains, and its reason still appears in the heading.
    const bool severalPeriods = commissionPeriods.size() > 1;

    QJsonArray lines;
    if (severalPeriods) {
        lines.append(textLine(QStringLiteral("Commissions for the Period: %1")
                                  .arg(periodText(in.firstDay, in.lastDay))));
        lines.append(textLine(QStringLiteral("Total Sales for whole period: %1 ex GST")
                                  .arg(asCurrency(wholeTotal))));
        lines.append(textLine(QStringLiteral("See sections below for percentage changes for "
                                             "public holidays, noting date ranges.")));
    }

    for (const CommissionPeriod &period : qAsConst(commissionPeriods)) {
        QString suffix;
        if (!period.reason.isEmpty())
            suffix = QStringLiteral(" (%1)").arg(period.reason);

        // The list still holds the previous read's rows, which must not be counted in this period.
        rows.clear();
        if (!readSales(period.from, period.to, &rows, errorText))
            return false;
        if (!rows.isEmpty())
            foundSalesRows = true;

        if (severalPeriods) {
            lines.append(textLine(QStringLiteral("-------------------------------------------")));
            if (suffix.isEmpty())
                suffix = QStringLiteral(" (Standard)");
        }
        lines.append(textLine(QStringLiteral("Commission for the Period: %1%2")
                                  .arg(periodText(period.from.date(), period.to.date()), suffix)));
        lines.append(textLine(QStringLiteral("Total Sales: %1 ex GST").arg(asCurrency(totalExGst(rows)))));

        for (const CommissionSalesRow &row : qAsConst(rows)) {
            // Lets waiting window events run during a long list, so other slots can execute in the
            // middle of a build.
            QCoreApplication::processEvents();
            // Rows with a negligible price get no line; the absolute value keeps negative ones.
            if (qAbs(row.totalPrice) > Tolerance)
                lines.append(productLine(row, period));
        }
    }
    // The array is stored as a copy, so this has to follow the last append.
    invoiceObject.insert(QStringLiteral("lineItemsArray"), lines);
    return true;
}
