/*
 * Checks how a commission invoice is put together from a venue's rates, its one-day variations and
 * its sales, without a database or a window. Test data is written as short texts parted by "|",
 * which helpers turn into variations and sales rows, while others turn the resulting periods and
 * lines back into texts to compare. FakeSales takes the place of the sales queries: it hands the
 * builder a reader function, answers by date range, records each range asked for and can fail on a
 * chosen one. The tests cover the splitting into periods, the lines, the members of the invoice
 * object, and the stop at a failed query.
 */
#include "CommissionInvoiceBuilder.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QJsonArray>
#include <QLocale>
#include <QtCrypto>
#include <QtTest>

namespace {

// "2024-03-17|5|Public Holiday" -> a variation.
CommissionVariation variation(const QString &text)
{
    // value() gives an empty text for a part that is not there, so "2024-03-02|0|" and
    // "2024-03-02|0" both give an empty reason.
    const QStringList parts = text.split(QLatin1Char('|'));
    return {QDate::fromString(parts.value(0), Qt::ISODate), parts.value(1).toDouble(),
            parts.value(2)};
}

// Keeps the order of the texts, which matters: the list stands for variations with the most
// recently recorded first, and that decides which of two on the same day applies.
QList<CommissionVariation> variations(const QStringList &texts)
{
    QList<CommissionVariation> list;
    for (const QString &text : texts)
        list.append(variation(text));
    return list;
}

// A period as "20240301-20240316@10(reason)".
QString periodText(const CommissionPeriod &period)
{
    // The times of day are left out of the text; the test of the periods checks them on their own.
    // QString::number writes 10.0 as "10", so whole percents carry no decimals.
    return QStringLiteral("%1-%2@%3(%4)")
        .arg(period.from.toString(QStringLiteral("yyyyMMdd")),
             period.to.toString(QStringLiteral("yyyyMMdd")),
             QString::number(period.commissionPercent), period.reason);
}

// A line object as "desc|unitCost|quantity".
QString lineText(const QJsonValue &value)
{
    // Going through a variant writes a number with as many digits as it needs, 2.5 as "2.5" and
    // 12.3456789 in full. A missing member would give an empty text, so the "|0|0" of the heading
    // lines shows that both members are there and zero.
    const QJsonObject line = value.toObject();
    return QStringLiteral("%1|%2|%3")
        .arg(line.value(QStringLiteral("desc")).toString(),
             line.value(QStringLiteral("unitCost")).toVariant().toString(),
             line.value(QStringLiteral("quantity")).toVariant().toString());
}

// Sales rows for a fake reader: "20240301-20240316|Product|total|exGst|rate" with an empty
// rate meaning NULL; "whole" rows answer the first query, which covers the whole invoice
// period, the others the query of their commission period.
class FakeSales
{
public:
    // Groups the rows under their first part, a range or the word "whole", and keeps their order,
    // which is also the order in which the lines are expected.
    explicit FakeSales(const QStringList &rowTexts)
    {
        for (const QString &text : rowTexts) {
            const QStringList parts = text.split(QLatin1Char('|'));
            CommissionSalesRow row;
            row.product = parts.value(1);
            row.totalPrice = parts.value(2).toDouble();
            row.totalPriceExGst = parts.value(3).toDouble();
            if (!parts.value(4).isEmpty())
                row.productCommissionRate = parts.value(4).toDouble();
            rowsByRange[parts.value(0)].append(row);
        }
    }

    // The function returned holds a pointer to this object, so the object must outlive the build
    // that uses it. Each object serves one build, because the first query is told by the number of
    // ranges recorded so far.
    CommissionInvoiceBuilder::SalesReader reader()
    {
        return [this](const QDateTime &from, const QDateTime &to, QList<CommissionSalesRow> *rows,
                      QString *errorText) {
            // The key is made of the two days alone, so rows are found even if the times are
            // wrong; the recorded range is what shows wrong times.
            const QString key = QStringLiteral("%1-%2").arg(from.toString(QStringLiteral("yyyyMMdd")),
                                                            to.toString(QStringLiteral("yyyyMMdd")));
            // A range that does not run from 00:00 to 23:59:59.999 gets a suffix, which makes a
            // comparison with the plain range fail. Recording comes before the answer, so a
            // failing query is recorded as well, and the count is 1 while the first query is
            // answered.
            ranges.append(key + (from.time() == QTime(0, 0) && to.time() == QTime(23, 59, 59, 999)
                                     ? QString()
                                     : QStringLiteral(" (not whole days)")));
            // Looked at before any rows are given, so a failing range leaves the caller's list
            // untouched. Otherwise the first call gets the "whole" rows and later ones those of
            // their range. The range alone could not tell them apart: with no variation, both
            // queries ask for 20240301-20240331. A range without rows gives an empty list, which
            // stands for no sales.
            if (key == failingRange) {
                *errorText = QStringLiteral("Lost connection");
                return false;
            }
            *rows = rowsByRange.value(ranges.size() == 1 ? QStringLiteral("whole") : key);
            return true;
        };
    }

    // The rows to answer with, by "yyyyMMdd-yyyyMMdd" or "whole".
    QMap<QString, QList<CommissionSalesRow>> rowsByRange;
    // The ranges asked for, in the order of the calls.
    QStringList ranges;
    // The range whose query is to fail; while it is empty, no query fails.
    QString failingRange;
};

// An invoice for the whole of March 2024, in which only the standard percent and the variations
// differ between tests. The venue's name and its site name are unlike each other, as are the
// invoice date and the due date, so a value put in the wrong member of the invoice shows.
CommissionInvoiceBuilder::Inputs marchInputs(double standardPercent,
                                             const QStringList &variationTexts)
{
    CommissionInvoiceBuilder::Inputs inputs;
    inputs.venue.venueDbId = 7;
    inputs.venue.name = QStringLiteral("Northside");
    inputs.venue.siteCommissionRate = standardPercent;
    inputs.venue.siteNameForXero = QStringLiteral("North Site");
    inputs.variations = variations(variationTexts);
    inputs.firstDay = QDate(2024, 3, 1);
    inputs.lastDay = QDate(2024, 3, 31);
    inputs.dueDate = QDate(2024, 4, 8);
    inputs.customerId = QStringLiteral("cust-7");
    inputs.taxType = QStringLiteral("OUTPUT2");
    inputs.brandingThemeId = QStringLiteral("theme-nz");
    inputs.trackingName = QStringLiteral("Cost Centre");
    inputs.invoiceDate = QDate(2024, 4, 2);
    return inputs;
}

} // namespace

class TestCommissionInvoiceBuilder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The expected texts hold amounts such as "$1,070.00" and English month names, so the
        // locale is fixed here and not left to the machine the test runs on.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
    }

    void periodsSplitAtVariationDays_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QStringList>("variationTexts"); // most recently recorded first
        QTest::addColumn<QStringList>("expected");

        // The variation days cut the invoice period. Each becomes a period of one day at its own
        // percent and with its reason, and what lies between them stays at the standard 10 percent
        // with no reason.
        const QDate march1(2024, 3, 1), march31(2024, 3, 31);
        QTest::newRow("no variation") << march1 << march31 << QStringList()
                                      << QStringList{"20240301-20240331@10()"};
        QTest::newRow("one in the middle")
            << march1 << march31 << QStringList{"2024-03-17|5|Public Holiday"}
            << QStringList{"20240301-20240316@10()", "20240317-20240317@5(Public Holiday)",
                           "20240318-20240331@10()"};
        // There is no day before the variation, so no empty standard period may come out ahead of
        // it.
        QTest::newRow("on the first day")
            << march1 << march31 << QStringList{"2024-03-01|5|Holiday"}
            << QStringList{"20240301-20240301@5(Holiday)", "20240302-20240331@10()"};
        QTest::newRow("on the last day")
            << march1 << march31 << QStringList{"2024-03-31|5|Holiday"}
            << QStringList{"20240301-20240330@10()", "20240331-20240331@5(Holiday)"};
        QTest::newRow("first and last day")
            << march1 << march31 << QStringList{"2024-03-31|6|End", "2024-03-01|5|Start"}
            << QStringList{"20240301-20240301@5(Start)", "20240302-20240330@10()",
                           "20240331-20240331@6(End)"};
        // Two variation days in a row have no standard period between them, and the result is in
        // date order whatever the order of recording. The one on 1 April lies after the last day
        // and is left out, so 31 March is an ordinary standard day.
        QTest::newRow("consecutive days, recorded out of order")
            << march1 << march31
            << QStringList{"2024-03-30|7|Easter Sat", "2024-03-29|5|Good Friday",
                           "2024-04-01|5|Easter Mon"}
            << QStringList{"20240301-20240328@10()", "20240329-20240329@5(Good Friday)",
                           "20240330-20240330@7(Easter Sat)", "20240331-20240331@10()"};
        QTest::newRow("one-day period with its variation")
            << march1 << march1 << QStringList{"2024-03-01|5|Holiday"}
            << QStringList{"20240301-20240301@5(Holiday)"};
        // A variation can lower the percent but not raise it: 15 against a standard of 10 gives
        // 10. The day is still split off, with its reason.
        QTest::newRow("percent above the standard is capped")
            << march1 << march31 << QStringList{"2024-03-10|15|Promotion"}
            << QStringList{"20240301-20240309@10()", "20240310-20240310@10(Promotion)",
                           "20240311-20240331@10()"};
        // As the list starts with the most recent, the first recorded is the later entry here: 5
        // percent applies and 8 does not.
        QTest::newRow("same day twice: the first recorded applies")
            << march1 << march31
            << QStringList{"2024-03-17|8|Recorded second", "2024-03-17|5|Recorded first"}
            << QStringList{"20240301-20240316@10()", "20240317-20240317@5(Recorded first)",
                           "20240318-20240331@10()"};
        // A percent of 0 is a real rate, not a missing one, and a variation without a reason still
        // gets its own period.
        QTest::newRow("empty reason") << march1 << march31 << QStringList{"2024-03-02|0|"}
                                      << QStringList{"20240301-20240301@10()",
                                                     "20240302-20240302@0()",
                                                     "20240303-20240331@10()"};
    }

    void periodsSplitAtVariationDays()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QStringList, variationTexts);
        QFETCH(QStringList, expected);

        const QList<CommissionPeriod> periods = CommissionInvoiceBuilder::splitIntoPeriods(
            first, last, 10, CommissionInvoiceBuilder::variationsByDate(variations(variationTexts)));
        QStringList actual;
        for (const CommissionPeriod &period : periods) {
            actual.append(periodText(period));
            // Each period covers whole days, from midnight to the last millisecond, so that a sale
            // late on a period's last day still falls within it.
            QCOMPARE(period.from.time(), QTime(0, 0, 0, 0));
            QCOMPARE(period.to.time(), QTime(23, 59, 59, 999));
        }
        QCOMPARE(actual, expected);
    }

    // Sales rows are "range|product|total|total ex GST|rate", and expected lines
    // "text|unitCost|quantity". Headings and totals are lines too, with cost and quantity zero.
    void invoiceLines_data()
    {
        QTest::addColumn<double>("standardPercent");
        QTest::addColumn<QStringList>("variationTexts");
        QTest::addColumn<QStringList>("salesRows");
        QTest::addColumn<QStringList>("expectedLines");
        QTest::addColumn<bool>("expectedAnything");

        // Commission is taken from the amount ex GST at the lower of the product's rate and the
        // period's. Entry has no rate and gets 10% of 1,000, which is 100; Socks keeps its lower
        // 4% of 50, which is 2; Coffee's 12.5 is cut to 10% of 20, also 2. With a single period
        // there are no sections and no "(Standard)".
        QTest::newRow("no variation, NULL and lower product rates")
            << 10.0 << QStringList()
            << QStringList{"whole|Entry|1100|1000|", "whole|Socks|55|50|4",
                           "whole|Coffee|22|20|12.5", "20240301-20240331|Entry|1100|1000|",
                           "20240301-20240331|Socks|55|50|4",
                           "20240301-20240331|Coffee|22|20|12.5"}
            << QStringList{"Commission for the Period: 01 Mar 2024-31 Mar 2024|0|0",
                           "Total Sales: $1,070.00 ex GST|0|0",
                           "Entry (10% Commission of $1,000.00)|100|1",
                           "Socks (4% Commission of $50.00)|2|1",
                           "Coffee (10% Commission of $20.00)|2|1"}
            << true;

        // The total at the top comes from the first query, 2,000, and not from adding up the
        // periods, whose rows make 1,600. On 17 March Entry follows the day's 5%, so 200 gives 10.
        // Party's rate of -1 holds it at the standard 10% even on that day, so 100 gives 10 and
        // the line says "Standard". In an ordinary period the same rate gives a plain 10% line.
        QTest::newRow("one in the middle, negative rate means the standard rate")
            << 10.0 << QStringList{"2024-03-17|5|Public Holiday"}
            << QStringList{"whole|Entry|2200|2000|", "20240301-20240316|Entry|1100|1000|",
                           "20240317-20240317|Entry|220|200|",
                           "20240317-20240317|Party|110|100|-1",
                           "20240318-20240331|Party|330|300|-1"}
            << QStringList{"Commissions for the Period: 01 Mar 2024-31 Mar 2024|0|0",
                           "Total Sales for whole period: $2,000.00 ex GST|0|0",
                           "See sections below for percentage changes for public holidays, "
                           "noting date ranges.|0|0",
                           "-------------------------------------------|0|0",
                           "Commission for the Period: 01 Mar 2024-16 Mar 2024 (Standard)|0|0",
                           "Total Sales: $1,000.00 ex GST|0|0",
                           "Entry (10% Commission of $1,000.00)|100|1",
                           "-------------------------------------------|0|0",
                           "Commission for the Period: 17 Mar 2024-17 Mar 2024 (Public Holiday)|0|0",
                           "Total Sales: $300.00 ex GST|0|0",
                           "Entry (5% Commission of $200.00)|10|1",
                           "Party (Standard 10% Commission of $100.00)|10|1",
                           "-------------------------------------------|0|0",
                           "Commission for the Period: 18 Mar 2024-31 Mar 2024 (Standard)|0|0",
                           "Total Sales: $300.00 ex GST|0|0",
                           "Party (10% Commission of $300.00)|30|1"}
            << true;

        // The product's 6 is below the standard 7.5 but above the day's 5, so the day's percent
        // applies and 100 gives 5. The rest of March has no sales, yet keeps its heading and a
        // total of $0.00.
        QTest::newRow("variation on the first day, product rate cut to the period's")
            << 7.5 << QStringList{"2024-03-01|5|New Year"}
            << QStringList{"whole|Entry|110|100|", "20240301-20240301|Entry|110|100|6"}
            << QStringList{"Commissions for the Period: 01 Mar 2024-31 Mar 2024|0|0",
                           "Total Sales for whole period: $100.00 ex GST|0|0",
                           "See sections below for percentage changes for public holidays, "
                           "noting date ranges.|0|0",
                           "-------------------------------------------|0|0",
                           "Commission for the Period: 01 Mar 2024-01 Mar 2024 (New Year)|0|0",
                           "Total Sales: $100.00 ex GST|0|0",
                           "Entry (5% Commission of $100.00)|5|1",
                           "-------------------------------------------|0|0",
                           "Commission for the Period: 02 Mar 2024-31 Mar 2024 (Standard)|0|0",
                           "Total Sales: $0.00 ex GST|0|0"}
            << true;

        // Without a reason the heading falls back to "(Standard)", though the day's own 5% is
        // still what counts: 50 gives 2.5. The top total is $0.00 because no "whole" row is given,
        // which again shows that it is not added up from the periods.
        QTest::newRow("variation on the last day with an empty reason")
            << 10.0 << QStringList{"2024-03-31|5|"}
            << QStringList{"20240331-20240331|Entry|55|50|"}
            << QStringList{"Commissions for the Period: 01 Mar 2024-31 Mar 2024|0|0",
                           "Total Sales for whole period: $0.00 ex GST|0|0",
                           "See sections below for percentage changes for public holidays, "
                           "noting date ranges.|0|0",
                           "-------------------------------------------|0|0",
                           "Commission for the Period: 01 Mar 2024-30 Mar 2024 (Standard)|0|0",
                           "Total Sales: $0.00 ex GST|0|0",
                           "-------------------------------------------|0|0",
                           "Commission for the Period: 31 Mar 2024-31 Mar 2024 (Standard)|0|0",
                           "Total Sales: $50.00 ex GST|0|0",
                           "Entry (5% Commission of $50.00)|2.5|1"}
            << true;

        // The rate as the product holds it, every digit: six significant ones said 12.3457%.
        QTest::newRow("a product rate of more than six significant digits")
            << 20.0 << QStringList()
            << QStringList{"whole|Entry|110|100|12.3456789", "20240301-20240331|Entry|110|100|12.3456789"}
            << QStringList{"Commission for the Period: 01 Mar 2024-31 Mar 2024|0|0",
                           "Total Sales: $100.00 ex GST|0|0",
                           "Entry (12.3456789% Commission of $100.00)|12.3456789|1"}
            << true;

        // Ten percent of 0.000004 is far below a cent, so no product line appears and the total
        // reads $0.00. The row was still read for a commission period, and that is what makes
        // anythingToInvoice() true.
        QTest::newRow("a row too small for a line still counts as something to invoice")
            << 10.0 << QStringList()
            << QStringList{"20240301-20240331|Refund|0.000005|0.000004|"}
            << QStringList{"Commission for the Period: 01 Mar 2024-31 Mar 2024|0|0",
                           "Total Sales: $0.00 ex GST|0|0"}
            << true;

        // The top total shows the $100.00 of the first query, but neither commission period has a
        // row, so there is nothing to invoice. The variation's percent equals the standard one and
        // still splits the month.
        QTest::newRow("sales only in the whole-period query do not count")
            << 10.0 << QStringList{"2024-03-31|10|Audit day"} << QStringList{"whole|Entry|110|100|"}
            << QStringList{"Commissions for the Period: 01 Mar 2024-31 Mar 2024|0|0",
                           "Total Sales for whole period: $100.00 ex GST|0|0",
                           "See sections below for percentage changes for public holidays, "
                           "noting date ranges.|0|0",
                           "-------------------------------------------|0|0",
                           "Commission for the Period: 01 Mar 2024-30 Mar 2024 (Standard)|0|0",
                           "Total Sales: $0.00 ex GST|0|0",
                           "-------------------------------------------|0|0",
                           "Commission for the Period: 31 Mar 2024-31 Mar 2024 (Audit day)|0|0",
                           "Total Sales: $0.00 ex GST|0|0"}
            << false;
    }

    void invoiceLines()
    {
        QFETCH(double, standardPercent);
        QFETCH(QStringList, variationTexts);
        QFETCH(QStringList, salesRows);
        QFETCH(QStringList, expectedLines);
        QFETCH(bool, expectedAnything);

        const CommissionInvoiceBuilder::Inputs inputs = marchInputs(standardPercent, variationTexts);
        // Made anew for each data row, since its count of calls has to start at zero for the first
        // query to be answered with the "whole" rows.
        FakeSales sales(salesRows);
        CommissionInvoiceBuilder builder(inputs);
        QString error;
        QVERIFY(builder.build(sales.reader(), &error));
        QVERIFY(error.isEmpty());

        QStringList actual;
        for (const QJsonValue &line : builder.invoice().value(QStringLiteral("lineItemsArray")).toArray())
            actual.append(lineText(line));
        // Compares the lines as a list, so their order counts as well as their texts and amounts.
        QCOMPARE(actual, expectedLines);
        QCOMPARE(builder.anythingToInvoice(), expectedAnything);
        // The whole period is read first, then each commission period in date order.
        QCOMPARE(sales.ranges.first(), QStringLiteral("20240301-20240331"));
        // One query for the whole period and one for each commission period: a single variation in
        // mid-month gives three periods and so four queries.
        QCOMPARE(sales.ranges.size(), builder.periods().size() + 1);
    }

    void invoiceObjectMembers()
    {
        const CommissionInvoiceBuilder::Inputs inputs =
            marchInputs(10, {QStringLiteral("2024-03-17|5|Public Holiday")});
        // The first query's amount ex GST, 1234.5, differs both from its total of 1357.5 and from
        // the 100 of 17 March, so the reference shows which of them it was made from.
        FakeSales sales({QStringLiteral("whole|Entry|1357.5|1234.5|"),
                         QStringLiteral("20240317-20240317|Entry|110|100|")});
        CommissionInvoiceBuilder builder(inputs);
        QString error;
        QVERIFY(builder.build(sales.reader(), &error));

        const QJsonObject invoice = builder.invoice();
        // QJsonObject gives its keys in sorted order, so the expected names have to be kept in
        // alphabetical order. A member added to the invoice makes this comparison fail.
        QCOMPARE(invoice.keys(),
                 (QStringList{"brandingThemeId", "customerId", "dateYYYYMMDD", "dueDateYYYYMMDD",
                              "lineAmountTaxType", "lineItemsArray", "reference"}));
        QCOMPARE(invoice.value("dateYYYYMMDD").toString(), QStringLiteral("2024-04-02"));
        QCOMPARE(invoice.value("dueDateYYYYMMDD").toString(), QStringLiteral("2024-04-08"));
        QCOMPARE(invoice.value("customerId").toString(), QStringLiteral("cust-7"));
        // The reference takes the venue's name, "Northside", while the lines below take its site
        // name, "North Site", as their tracking option. The total has its thousands separator and
        // two decimals: 1234.5 becomes $1,234.50.
        QCOMPARE(invoice.value("reference").toString(),
                 QStringLiteral("Northside Commission for 01 Mar 2024-31 Mar 2024 (Total $1,234.50 ex GST)"));
        QCOMPARE(invoice.value("brandingThemeId").toString(), QStringLiteral("theme-nz"));
        QCOMPARE(invoice.value("lineAmountTaxType").toString(), QStringLiteral("Exclusive"));

        const QJsonArray lines = invoice.value("lineItemsArray").toArray();
        // Makes sure that the loop below has lines to check, since it would pass on an empty
        // array.
        QVERIFY(lines.size() > 3);
        for (const QJsonValue &value : lines) {
            const QJsonObject line = value.toObject();
            // The four members checked here, with the desc, unitCost and quantity that lineText()
            // reads. Headings and totals carry all seven too, not just the product lines.
            QCOMPARE(line.size(), 7);
            QCOMPARE(line.value("accountCode").toString(), QStringLiteral("200"));
            QCOMPARE(line.value("trackingName").toString(), QStringLiteral("Cost Centre"));
            QCOMPARE(line.value("trackingOption").toString(), QStringLiteral("North Site"));
            QCOMPARE(line.value("taxType").toString(), QStringLiteral("OUTPUT2"));
        }
    }

    void failedSalesQueryStopsTheInvoice_data()
    {
        QTest::addColumn<QString>("failingRange");
        // The variation splits the month, so no commission period has this range and only the
        // first query can fail.
        QTest::newRow("whole period") << QStringLiteral("20240301-20240331");
        QTest::newRow("one commission period") << QStringLiteral("20240317-20240317");
    }

    void failedSalesQueryStopsTheInvoice()
    {
        QFETCH(QString, failingRange);
        const CommissionInvoiceBuilder::Inputs inputs =
            marchInputs(10, {QStringLiteral("2024-03-17|5|Public Holiday")});
        // The one row lies in the period after 17 March. A builder that went on past the failure
        // would ask for that range too.
        FakeSales sales({QStringLiteral("20240318-20240331|Entry|110|100|")});
        sales.failingRange = failingRange;
        CommissionInvoiceBuilder builder(inputs);
        QString error;
        QVERIFY(!builder.build(sales.reader(), &error));
        // The reader's error text reaches the caller unchanged.
        QCOMPARE(error, QStringLiteral("Lost connection"));
        // The failing range is the last one recorded, so no query followed it. As the recorded
        // text has no suffix, that query also covered whole days.
        QCOMPARE(sales.ranges.last(), failingRange);
    }
};

TARN_TEST_MAIN(TestCommissionInvoiceBuilder)
#include "tst_CommissionInvoiceBuilder.moc"
