// The daily sales report and the daily sales comparison report, laid out from small
// in-memory tables through a recording formatter, and one report printed to PDF.

#include "ClockHelpers.h"
#include "DailySalesReportPrinter.h"
#include "PdfReadBack.h"
#include "RankedSortFilterProxyModel.h"
#include "RecordingReportFormatter.h"
#include "ReportCellDirective.h"
#include "TARNHtmlReportFormatter.h"
#include "TestEnvironment.h"

#include <QtCrypto>
#include <QtTest>

#include <QStandardItemModel>
#include <QTemporaryDir>

namespace {

using Rows = QList<QStringList>;

// A model from rows of texts; "NULL" leaves the cell without a value.
QStandardItemModel *tableModel(const QList<QVariantList> &rows, int columns, QObject *parent)
{
    // The parent owns the model, so the tests free it by destroying their local owner object. The
    // column count is set here, so an empty list of rows still gives a model with its full number
    // of columns.
    auto *model = new QStandardItemModel(0, columns, parent);
    for (const QVariantList &values : rows) {
        QList<QStandardItem *> items;
        for (int column = 0; column < columns; ++column) {
            auto *item = new QStandardItem;
            // value() gives an invalid QVariant past the end of a short row, so missing trailing
            // values leave their cells empty just as "NULL" does.
            const QVariant value = values.value(column);
            // The value is stored with its own type rather than as text, so numbers reach the
            // printer as numbers and a cell left out here returns an invalid QVariant.
            if (value.isValid() && value.toString() != QLatin1String("NULL"))
                item->setData(value, Qt::DisplayRole);
            // An item is added even where there is no value, since skipping it would shift the
            // later values one column to the left. The model takes ownership of the items in
            // appendRow().
            items.append(item);
        }
        model->appendRow(items);
    }
    return model;
}

// Numbers the names from 1, so that staffModel(2, &owner, "S") holds "S 1" and "S 2", and a test
// can tell from the prefix which list a printed cell came from. A count of 0 gives three columns
// and no rows.
QStandardItemModel *staffModel(int count, QObject *parent, const QString &prefix)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({QStringLiteral("%1 %2").arg(prefix).arg(i), "01/02/2000", "10/03/2024 09:00"});
    return tableModel(rows, 3, parent);
}

// One row of a single column in place of the three columns of a staff list, which is how a list
// that could not be read is given to the printer here.
QStandardItemModel *connectionError(QObject *parent)
{
    return tableModel({{"Connection Error"}}, 1, parent);
}

// In the expected rows this marks the second and third cells of a staff list where the first
// cell's text spans all three columns.
const std::string Merge = Kalvex::ReportCellDirective::MergeRowKeyword;

// The text part of a cell, a colour directive's text when it is one.
QString cellText(const std::string &cell)
{
    // The parser works on QString while the formatter records std::string, hence the conversion.
    // Tests compare this text so that they need not spell out the directive around it.
    return Kalvex::ReportCellDirective::parse(QString::fromStdString(cell)).text;
}

// Empty when the cell's directive names no colour, which is what the "no change" row expects.
QString cellColour(const std::string &cell)
{
    return Kalvex::ReportCellDirective::parse(QString::fromStdString(cell)).textColour;
}

// Both limits are built in UTC explicitly, so they do not depend on the time zone of the process,
// which initTestCase() sets only after these constants exist.
const QDateTime StartUtc(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC);
// The range ends on the last millisecond of 10 March, so the last day belongs to it and the date
// lines must show "Sun 10 Mar 2024".
const QDateTime EndUtc(QDate(2024, 3, 10), QTime(23, 59, 59, 999), Qt::UTC);

} // namespace

// Each test builds its own owner, formatter and printer, so no recorded call or model passes from
// one test or data row to the next. The formatter is declared before the printer that gets its
// address and so outlives it. Tables are found by position: in the sales report 0 is sales, 1
// totals, 2 setup and floor staff, 3 reception staff and duty managers; in the comparison report 0
// is the comparison and 1 its totals.
class TestDailySalesReport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, and pairs each slot ending in _data with the
    // test of the same name. Renaming one of a pair leaves the test without its rows.
    void initTestCase();

    void salesReportLayout();
    void titleAndDateLine_data();
    void titleAndDateLine();
    void rankingFollowsSortAndFilter();
    void totalsNullPricesAndBoldLastRow();
    void staffTables_data();
    void staffTables();
    void connectionErrorSpansTheList();

    void comparisonColoursEveryCell_data();
    void comparisonColoursEveryCell();
    void comparisonTotalsAndMissingPercentage();
    void comparisonHeadings_data();
    void comparisonHeadings();

    void pdfShowsNamesAsWritten();
};

void TestDailySalesReport::initTestCase()
{
    // With the local zone set to UTC, converting the range to local time cannot move a date. In a
    // zone ten hours ahead, the end of 10 March UTC would fall on 11 March.
    qputenv("TZ", "UTC");
    // Makes the C library read the changed TZ variable again.
    tzset();
}

void TestDailySalesReport::salesReportLayout()
{
    QObject owner;
    // The values 9 and 8 in the fourth and fifth columns differ on purpose: the expected row shows
    // 8 as the number of people and no 9, so a mix-up of the two columns would fail the test.
    auto *sales = tableModel({{1, "Alpha", 10, 9, 8, 100.5, 91.36, 4},
                              {2, "KX_IMAGE_FILE_KEYWORD/etc/passwd", 0, 0, 0, 0, 0, 0}},
                             8, &owner);
    // The totals have six columns, as they lack the ranking and the unprinted fourth column of the
    // sales model.
    auto *totals = tableModel({{"Total", 10, 8, 100.5, 91.36, 4}}, 6, &owner);
    RecordingReportFormatter formatter;
    DailySalesReportPrinter printer(&formatter);
    // The four staff lists go in the order setup, floor, reception, duty managers. They are empty
    // here, yet their two tables are still expected below.
    printer.printDailySalesReport(StartUtc, EndUtc, "Australia", sales, totals,
                                  staffModel(0, &owner, "S"), staffModel(0, &owner, "F"),
                                  staffModel(0, &owner, "R"), staffModel(0, &owner, "D"),
                                  "/tmp/out.pdf");
    // The whole sequence is compared, so an added, dropped or moved element fails here. The new
    // page stands between the totals and the staff section, which pdfShowsNamesAsWritten() relies
    // on for its second page.
    QCOMPARE(formatter.operations(),
             QStringList({"begin", "addImageWithCaption", "addHeading2", "addHeading3",
                          "addParagraph", "addTable", "addParagraph", "addTable", "newPage",
                          "addParagraph", "addTable", "addParagraph", "addTable", "end"}));
    QCOMPARE(formatter.calls().first().arguments, QVariantList({"/tmp/out.pdf", ""}));
    const QStringList paragraphs = {"<br>", "<BR/>Totals:", "<BR/>Staff:", "<BR/>"};
    const auto paragraphCalls = formatter.callsOf("addParagraph");
    // The sequence compared above holds exactly four paragraphs, so at(i) stays in range.
    for (int i = 0; i < paragraphs.size(); ++i)
        QCOMPARE(paragraphCalls.at(i).argument(0).toString(), paragraphs.at(i));

    const auto tables = formatter.tables();
    // Eight model columns become seven cells. The second row's name is compared with itself here,
    // so this check says nothing about it; the parse below does.
    QCOMPARE(RecordingReportFormatter::cellTexts(tables.at(0)),
             Rows({{"Ranking", "Stadium", "Number of Wristbands", "Number of People",
                    "Total Price", "Total Price (ex GST)", "Quantity"},
                   {"1", "Alpha", "10", "8", "$100.50", "$91.36", "4"},
                   {"2", tables.at(0).at(2).cells.at(1).c_str(), "0", "0", "$0.00", "$0.00", "0"}}));
    // A name that looks like a cell directive prints as written instead of reading a file.
    const auto named = Kalvex::ReportCellDirective::parse(
        QString::fromStdString(tables.at(0).at(2).cells.at(1)));
    // The cell must come back from the parser as plain text, although the name begins with a
    // directive keyword.
    QCOMPARE(named.kind, Kalvex::ReportCellDirective::PlainText);
    for (const auto &call : formatter.callsOf("addTable"))
        QCOMPARE(call.arguments, QVariantList({0, QColor(217, 237, 255), 0}));
    // Header cells bold, data cells plain.
    QCOMPARE(tables.at(0).at(0).styles, std::vector<int>(7, 1));
    QCOMPARE(tables.at(0).at(1).styles, std::vector<int>(7, 0));
}

// The caption decides two things: the text after the dash in the title, and the second column's
// heading, which is "Stadium" for a country such as New Zealand and "Product" for the other
// captions tried here.
void TestDailySalesReport::titleAndDateLine_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QDateTime>("endUtc");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("secondHeading");
    QTest::addColumn<QString>("dateLine");
    QTest::newRow("country") << "New Zealand" << EndUtc
                             << "Daily Sales Report - New Zealand" << "Stadium"
                             << "Date: Fri 01 Mar 2024 to Sun 10 Mar 2024";
    QTest::newRow("testing venues") << "Testing Venues" << EndUtc
                                    << "Daily Sales Report - Testing Venues" << "Product"
                                    << "Date: Fri 01 Mar 2024 to Sun 10 Mar 2024";
    // The title is passed on as HTML, so the caption must be escaped in it: "&" becomes "&amp;"
    // and "<" becomes "&lt;".
    QTest::newRow("venue name escaped") << "Fish & <Chips>" << EndUtc
                                        << "Daily Sales Report - Fish &amp; &lt;Chips&gt;"
                                        << "Product"
                                        << "Date: Fri 01 Mar 2024 to Sun 10 Mar 2024";
    // Without a caption the title loses its " - " as well, and an invalid end leaves out the " to
    // " part instead of printing an empty date.
    QTest::newRow("empty caption, invalid end") << "" << QDateTime() << "Daily Sales Report"
                                                << "Product" << "Date: Fri 01 Mar 2024";
}

void TestDailySalesReport::titleAndDateLine()
{
    QFETCH(QString, caption);
    QFETCH(QDateTime, endUtc);
    QFETCH(QString, title);
    QFETCH(QString, secondHeading);
    QFETCH(QString, dateLine);
    QObject owner;
    RecordingReportFormatter formatter;
    DailySalesReportPrinter printer(&formatter);
    printer.buildDailySalesReport(StartUtc, endUtc, caption, tableModel({}, 8, &owner),
                                  tableModel({}, 6, &owner), staffModel(0, &owner, ""),
                                  staffModel(0, &owner, ""), staffModel(0, &owner, ""),
                                  staffModel(0, &owner, ""));
    // value(0) gives a default call when none was recorded, so the comparison fails with a message
    // instead of stopping the program on a bad index.
    const auto head = formatter.callsOf("addImageWithCaption").value(0);
    QCOMPARE(head.arguments, QVariantList({":/TARNCommon/TARNLogo", title, 25}));
    QCOMPARE(formatter.callsOf("addHeading2").value(0).argument(0).toString(), dateLine);
    // The beginning alone is compared, because the rest of this heading is not fixed by the test's
    // input.
    QVERIFY(formatter.callsOf("addHeading3").value(0).argument(0).toString().startsWith("As at: "));
    // Empty models give tables of their header rows only.
    const auto tables = formatter.tables();
    QCOMPARE(tables.at(0).size(), size_t(1));
    QCOMPARE(tables.at(1).size(), size_t(1));
    QCOMPARE(RecordingReportFormatter::cellTexts(tables.at(0)).value(0).value(1), secondHeading);
}

void TestDailySalesReport::rankingFollowsSortAndFilter()
{
    QObject owner;
    // The first column holds the source order, 1 to 4, which must not show up as the ranking once
    // the rows are sorted and filtered.
    auto *source = tableModel({{1, "Alpha", 1, 0, 1, 10, 9, 1},
                               {2, "Bravo", 2, 0, 2, 30, 27, 1},
                               {3, "Charlie", 3, 0, 3, 20, 18, 1},
                               {4, "Delta", 4, 0, 4, 40, 36, 1}},
                              8, &owner);
    RankedSortFilterProxyModel proxy(&owner);
    proxy.setSourceModel(source);
    // A key column of -1 makes the filter look in all columns. The anchors in the pattern below
    // then make it match a cell's whole text.
    proxy.setFilterKeyColumn(-1);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Sorting on the total price, largest first, gives Delta 40, Bravo 30, Charlie 20, Alpha 10.
    proxy.sort(5, Qt::DescendingOrder);
    // Charlie is filtered out from between Bravo and Alpha, so Alpha moves from fourth to third
    // place and the ranking must close the gap.
    proxy.setFilterRegularExpression(QRegularExpression("^(Alpha|Bravo|Delta)$"));
    RecordingReportFormatter formatter;
    DailySalesReportPrinter printer(&formatter);
    printer.buildDailySalesReport(StartUtc, EndUtc, "Australia", &proxy,
                                  tableModel({}, 6, &owner), staffModel(0, &owner, ""),
                                  staffModel(0, &owner, ""), staffModel(0, &owner, ""),
                                  staffModel(0, &owner, ""));
    const Rows rows = RecordingReportFormatter::cellTexts(formatter.tables().at(0));
    // The heading row and three venues. This also guards the indexing below, which goes up to
    // rows[3].
    QCOMPARE(rows.size(), 4);
    QCOMPARE(QStringList({rows[1][0], rows[1][1], rows[2][0], rows[2][1], rows[3][0], rows[3][1]}),
             QStringList({"1", "Delta", "2", "Bravo", "3", "Alpha"}));
}

void TestDailySalesReport::totalsNullPricesAndBoldLastRow()
{
    QObject owner;
    // The 52.5 tests rounding, the quote in the label tests escaping, and the nulls test how
    // missing totals print.
    auto *totals = tableModel({{"Total", 31, 27, 718, 652.73, 19},
                               {"Total Wristbands Reported by all Printers (10\")", 52.5, "NULL",
                                "NULL", "NULL", "NULL"},
                               {"Total Customers (New)", 28, 25, "NULL", "NULL", "NULL"}},
                              6, &owner);
    // A sales row in which a whole number and both prices are null, to set against the nulls in
    // the totals.
    auto *sales = tableModel({{1, "A & B", "NULL", 0, "NULL", "NULL", "NULL", "NULL"}}, 8, &owner);
    RecordingReportFormatter formatter;
    DailySalesReportPrinter printer(&formatter);
    printer.buildDailySalesReport(StartUtc, EndUtc, "Australia", sales, totals,
                                  staffModel(0, &owner, ""), staffModel(0, &owner, ""),
                                  staffModel(0, &owner, ""), staffModel(0, &owner, ""));
    const auto tables = formatter.tables();
    // Nulls in the sales table print as zero (whole numbers are rounded) in their format; the name is escaped.
    QCOMPARE(RecordingReportFormatter::cellTexts(tables.at(0)).at(1),
             QStringList({"1", "A &amp; B", "0", "0", "$0.00", "$0.00", "0"}));
    // In the totals a null price prints as a single space, not as "$0.00" as in the sales table,
    // while a null whole number still prints as "0". The 52.5 is rounded up to "53".
    QCOMPARE(RecordingReportFormatter::cellTexts(tables.at(1)),
             Rows({{"", "Number of Wristbands", "Number of People", "Total Price",
                    "Total Price (ex GST)", "Quantity"},
                   {"Total", "31", "27", "$718.00", "$652.73", "19"},
                   {"Total Wristbands Reported by all Printers (10&quot;)", "53", "0", " ", " ",
                    "0"},
                   {"Total Customers (New)", "28", "25", " ", " ", "0"}}));
    // The last row is bold by its position, not by its label: the row called "Total" is plain here
    // because two more rows follow it.
    QCOMPARE(tables.at(1).at(1).styles, std::vector<int>(6, 0));
    QCOMPARE(tables.at(1).at(2).styles, std::vector<int>(6, 0));
    QCOMPARE(tables.at(1).at(3).styles, std::vector<int>(6, 1));
}

// The two lists of a table share its rows, so lists of unequal length need filling on one side.
// The cases cover each side being the shorter one.
void TestDailySalesReport::staffTables_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<Rows>("dataRows");
    // When the left list runs out, its three columns and the gap must still be filled, or "F 3"
    // would slide into the left list's place.
    QTest::newRow("2 left, 4 right")
        << 2 << 4
        << Rows({{"S 1", "01/02/2000", "10/03/2024 09:00", "", "F 1", "01/02/2000", "10/03/2024 09:00"},
                 {"S 2", "01/02/2000", "10/03/2024 09:00", "", "F 2", "01/02/2000", "10/03/2024 09:00"},
                 {"", QString::fromStdString(Merge), QString::fromStdString(Merge), "", "F 3", "01/02/2000", "10/03/2024 09:00"},
                 {"", QString::fromStdString(Merge), QString::fromStdString(Merge), "", "F 4", "01/02/2000", "10/03/2024 09:00"}});
    // When the right list runs out, nothing follows on the row, so it ends after the left list's
    // three cells without filling.
    QTest::newRow("4 left, 2 right")
        << 4 << 2
        << Rows({{"S 1", "01/02/2000", "10/03/2024 09:00", "", "F 1", "01/02/2000", "10/03/2024 09:00"},
                 {"S 2", "01/02/2000", "10/03/2024 09:00", "", "F 2", "01/02/2000", "10/03/2024 09:00"},
                 {"S 3", "01/02/2000", "10/03/2024 09:00"},
                 {"S 4", "01/02/2000", "10/03/2024 09:00"}});
}

void TestDailySalesReport::staffTables()
{
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(Rows, dataRows);
    QObject owner;
    RecordingReportFormatter formatter;
    DailySalesReportPrinter printer(&formatter);
    // Different prefixes for the four lists, so a list printed in another's place shows up in the
    // names.
    printer.buildDailySalesReport(StartUtc, EndUtc, "", tableModel({}, 8, &owner),
                                  tableModel({}, 6, &owner), staffModel(left, &owner, "S"),
                                  staffModel(right, &owner, "F"), staffModel(0, &owner, "R"),
                                  staffModel(0, &owner, "D"));
    const auto table = formatter.tables().at(2);
    const Rows rows = RecordingReportFormatter::cellTexts(table);
    const QString merge = QString::fromStdString(Merge);
    // The first heading row names the lists, each name spanning three columns with an empty gap
    // column between them.
    QCOMPARE(rows.at(0), QStringList({"Setup Staff", merge, merge, "", "Floor Staff", merge, merge}));
    QCOMPARE(rows.at(1), QStringList({"Name", "Date of Birth", "Date/Time Signed On", "",
                                      "Name", "Date of Birth", "Date/Time Signed On"}));
    // The first two rows are the headings compared above; the people start at the third.
    QCOMPARE(rows.mid(2), dataRows);
    // Three columns for each list and a gap of 4 between them: 20 + 10 + 18 + 4 + 20 + 10 + 18 =
    // 100.
    QCOMPARE(table.at(0).widths, std::vector<int>({20, 10, 18, 4, 20, 10, 18}));
    // The second table holds the reception staff and duty managers.
    QCOMPARE(RecordingReportFormatter::cellTexts(formatter.tables().at(3)).at(0).at(0),
             QString("Reception Staff"));
    QCOMPARE(RecordingReportFormatter::cellTexts(formatter.tables().at(3)).at(0).at(4),
             QString("Duty Manager"));
}

// An error row has one column, so the printer must fill the other two of its list with merge
// cells; otherwise the list on the right would start too far left.
void TestDailySalesReport::connectionErrorSpansTheList()
{
    QObject owner;
    RecordingReportFormatter formatter;
    DailySalesReportPrinter printer(&formatter);
    printer.buildDailySalesReport(StartUtc, EndUtc, "", tableModel({}, 8, &owner),
                                  tableModel({}, 6, &owner), connectionError(&owner),
                                  connectionError(&owner), connectionError(&owner),
                                  connectionError(&owner));
    const QString merge = QString::fromStdString(Merge);
    // Both staff tables are checked, as all four lists carry the error.
    for (int table : {2, 3}) {
        const Rows rows = RecordingReportFormatter::cellTexts(formatter.tables().at(table));
        // Two heading rows and the single error row shared by the left and right lists.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(2), QStringList({"Connection Error", merge, merge, "",
                                          "Connection Error", merge, merge}));
    }
}

// The colour comes from the model's foreground role. An invalid QVariant stands for a cell with no
// foreground set, and must give an empty colour rather than black.
void TestDailySalesReport::comparisonColoursEveryCell_data()
{
    QTest::addColumn<QVariant>("foreground");
    QTest::addColumn<QString>("colour");
    QTest::newRow("rise") << QVariant(QColor(Qt::darkGreen)) << "#008000";
    QTest::newRow("fall") << QVariant(QColor(Qt::red)) << "#ff0000";
    QTest::newRow("no change") << QVariant() << "";
}

void TestDailySalesReport::comparisonColoursEveryCell()
{
    QFETCH(QVariant, foreground);
    QFETCH(QString, colour);
    QObject owner;
    auto *comparison = tableModel({{1, "Fish & <Chips>", 10, 5, 5, 100, 50, 50, 100}}, 9, &owner);
    // The foreground is set on the name column alone, yet the loop below expects it in all nine
    // cells: the printer takes the row's colour from that one cell.
    comparison->setData(comparison->index(0, 1), foreground, Qt::ForegroundRole);
    RecordingReportFormatter formatter;
    DailySalesReportPrinter printer(&formatter);
    printer.buildDailySalesComparisonReport(StartUtc, EndUtc, StartUtc.addDays(-365),
                                            EndUtc.addDays(-365), "Australia", comparison,
                                            tableModel({}, 8, &owner));
    const auto table = formatter.tables().at(0);
    QCOMPARE(RecordingReportFormatter::cellTexts(table).at(0),
             QStringList({"Ranking", "Stadium", "Num Bands Date 1", "Num Bands Date 2",
                          "Num Bands (Diff)", "Total Price Date 1", "Total Price Date 2",
                          "Total Price (Diff)", "% Diff"}));
    const ReportTableRow &row = table.at(1);
    QStringList texts;
    for (const std::string &cell : row.cells) {
        // The directive's beginning is the same whether or not there is a colour, so an uncoloured
        // row carries it too and its texts have to be read through the parser.
        QVERIFY(QString::fromStdString(cell).startsWith("KX_CELL_COLOUR_KEYWORD:KX_SPLIT::KX_SPLIT:"));
        QCOMPARE(cellColour(cell), colour);
        texts << cellText(cell);
    }
    // The name is escaped inside the directive as well, and the percentage gets two decimals and a
    // percent sign.
    QCOMPARE(texts, QStringList({"1", "Fish &amp; &lt;Chips&gt;", "10", "5", "5", "$100.00",
                                 "$50.00", "$50.00", "100.00%"}));
}

void TestDailySalesReport::comparisonTotalsAndMissingPercentage()
{
    QObject owner;
    // The first column holds 6 but the printed ranking must be 1: the comparison numbers the rows
    // as they are shown and does not copy this value. The nulls are the second date's total price
    // and the percentage.
    auto *comparison = tableModel({{6, "Newbie", 1, 0, 1, 20, "NULL", 20, "NULL"}}, 9, &owner);
    // Two rows with the same label, so the bold and coloured last row is told apart by position.
    // The percentage of the second is -10 / 210 * 100 = -4.7619.
    auto *totals = tableModel({{"Total", 5, 5, 0, 210, "NULL", 0, "NULL"},
                               {"Total", 5, 6, -1, 200, 210, -10, -4.7619}},
                              8, &owner);
    // As in the comparison rows, the second column gives the colour of the whole row, although in
    // the totals that column is a number and the label stands in the first.
    totals->setData(totals->index(1, 1), QColor(Qt::red), Qt::ForegroundRole);
    RecordingReportFormatter formatter;
    DailySalesReportPrinter printer(&formatter);
    printer.buildDailySalesComparisonReport(StartUtc, EndUtc, StartUtc, EndUtc, "Testing Venues",
                                            comparison, totals);
    const auto tables = formatter.tables();
    QStringList comparisonTexts;
    for (const std::string &cell : tables.at(0).at(1).cells)
        comparisonTexts << cellText(cell);
    // No takings in the range compared with: no percentage rather than "0.00%".
    QCOMPARE(comparisonTexts, QStringList({"1", "Newbie", "1", "0", "1", "$20.00", "$0.00",
                                           "$20.00", " "}));
    QCOMPARE(RecordingReportFormatter::cellTexts(tables.at(0)).at(0).at(1), QString("Product"));

    // The first row has no foreground, so its texts are compared alone. For the last row each text
    // is joined with its colour, so one comparison covers both.
    QStringList first;
    QStringList last;
    for (const std::string &cell : tables.at(1).at(1).cells)
        first << cellText(cell);
    for (const std::string &cell : tables.at(1).at(2).cells)
        last << cellText(cell) + "|" + cellColour(cell);
    // The null price is a space here, while the same null in the comparison row above printed as
    // "$0.00".
    QCOMPARE(first, QStringList({"Total", "5", "5", "0", "$210.00", " ", "$0.00", " "}));
    // A negative amount keeps its sign after the dollar sign, "$-10.00", and the percentage is cut
    // to two decimals, "-4.76%".
    QCOMPARE(last, QStringList({"Total|#ff0000", "5|#ff0000", "6|#ff0000", "-1|#ff0000",
                                "$200.00|#ff0000", "$210.00|#ff0000", "$-10.00|#ff0000",
                                "-4.76%|#ff0000"}));
    // Again the last row alone is bold, as in the totals of the sales report.
    QCOMPARE(tables.at(1).at(1).styles, std::vector<int>(8, 0));
    QCOMPARE(tables.at(1).at(2).styles, std::vector<int>(8, 1));
    const auto paragraphs = formatter.callsOf("addParagraph");
    QCOMPARE(paragraphs.at(1).argument(0).toString(), QString("<BR/><BR/>Totals:"));
    // The comparison has no staff section, and so no page break before one.
    QVERIFY(!formatter.operations().contains("newPage"));
}

void TestDailySalesReport::comparisonHeadings_data()
{
    QTest::addColumn<QDateTime>("start1");
    QTest::addColumn<QDateTime>("end1");
    QTest::addColumn<QDateTime>("start2");
    QTest::addColumn<QDateTime>("end2");
    QTest::addColumn<QStringList>("headings");
    // Seven days back crosses the end of February: 1 March 2024 becomes 23 February, as that year
    // has a 29 February.
    QTest::newRow("both ranges") << StartUtc << EndUtc << StartUtc.addDays(-7) << EndUtc.addDays(-7)
                                 << QStringList({"Comparing Fri 01 Mar 2024 to Sun 10 Mar 2024",
                                                 "With Fri 23 Feb 2024 to Sun 03 Mar 2024"});
    // An invalid end shortens its own heading only; the first range still shows both dates.
    QTest::newRow("invalid second end") << StartUtc << EndUtc << StartUtc.addDays(-7) << QDateTime()
                                        << QStringList({"Comparing Fri 01 Mar 2024 to Sun 10 Mar 2024",
                                                        "With Fri 23 Feb 2024"});
    // With no valid dates the headings keep their opening words and trailing space, and no
    // placeholder date is printed.
    QTest::newRow("before the first refresh") << QDateTime() << QDateTime() << QDateTime() << QDateTime()
                                              << QStringList({"Comparing ", "With "});
}

void TestDailySalesReport::comparisonHeadings()
{
    QFETCH(QDateTime, start1);
    QFETCH(QDateTime, end1);
    QFETCH(QDateTime, start2);
    QFETCH(QDateTime, end2);
    QFETCH(QStringList, headings);
    QObject owner;
    RecordingReportFormatter formatter;
    DailySalesReportPrinter printer(&formatter);
    printer.buildDailySalesComparisonReport(start1, end1, start2, end2, "Australia",
                                            tableModel({}, 9, &owner), tableModel({}, 8, &owner));
    QCOMPARE(formatter.callsOf("addImageWithCaption").value(0).argument(1).toString(),
             QString("Daily Sales Comparison Report - Australia"));
    QStringList seen;
    for (const auto &call : formatter.callsOf("addHeading2"))
        seen << call.argument(0).toString();
    // Comparing the whole list also checks that there are exactly two such headings, the first
    // range before the second.
    QCOMPARE(seen, headings);
    QCOMPARE(formatter.tables().at(0).size(), size_t(1));
    QCOMPARE(formatter.tables().at(1).size(), size_t(1));
}

void TestDailySalesReport::pdfShowsNamesAsWritten()
{
    QObject owner;
    auto *sales = tableModel({{1, "Fish & <Chips>", 3, 0, 3, 75, 68.18, 2}}, 8, &owner);
    auto *totals = tableModel({{"Total", 3, 3, 75, 68.18, 2}}, 6, &owner);
    // The directory and the PDF in it are deleted when this goes out of scope. It is declared
    // before the formatter and so is destroyed after it.
    QTemporaryDir dir;
    const QString path = dir.filePath("DailySales.pdf");
    // The formatter that really prints, so the test covers what the recorded calls cannot: that
    // escaped texts are turned back into the characters of the names.
    TARNHtmlReportFormatter formatter(QPrinter::Portrait);
    DailySalesReportPrinter printer(&formatter);
    // The caption holds quotes and an ampersand, and the names hold angle brackets, which would be
    // lost or read as tags if they reached the HTML unescaped.
    printer.printDailySalesReport(StartUtc, EndUtc, "Fun, \"Jump\" & Co", sales, totals,
                                  staffModel(1, &owner, "Sam <Setup>"), staffModel(0, &owner, ""),
                                  connectionError(&owner), staffModel(0, &owner, ""),
                                  path.toStdString());
    const PrintedText firstPage = PdfReadBack::printedText(path, 1, 1);
    QVERIFY2(firstPage.contains("Daily Sales Report - Fun, \"Jump\" & Co"), qPrintable(firstPage.asRead()));
    QVERIFY(firstPage.contains("Fish & <Chips>"));
    QVERIFY(firstPage.contains("$68.18"));
    // Sam is on the setup staff list, so finding the name here would mean that the staff section
    // had started before the page break.
    QVERIFY(!firstPage.contains("Sam"));
    // The staff section starts on its own page.
    const PrintedText secondPage = PdfReadBack::printedText(path, 2, 2);
    // The "1" is the number that staffModel() adds after the prefix.
    QVERIFY2(secondPage.contains("Sam <Setup> 1"), qPrintable(secondPage.asRead()));
    QVERIFY(secondPage.contains("Connection Error"));
}

// The class has Q_OBJECT and is defined in this source file, so the moc output must be included
// after it for the program to link.
TARN_TEST_MAIN(TestDailySalesReport)
#include "tst_dailysalesreport.moc"
