/*
 * Feeds small item models to the two report printers and checks what they send to the formatter
 * they are given. The first four tests pass a recording formatter, then compare the order of its
 * calls and the cells and styles of its table. The last one passes the HTML formatter instead,
 * lets it write a PDF into a temporary folder and searches the text read back from it. Inspection
 * dates are counted back from today, so a row keeps the same age whenever the tests run.
 */
#include "EquipmentReportPrinter.h"
#include "PdfReadBack.h"
#include "RecordingReportFormatter.h"
#include "TARNHtmlReportFormatter.h"
#include "TestEnvironment.h"
#include "VenueEquipmentReportPrinter.h"

#include <QApplication>
#include <QDate>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtCrypto>
#include <QtTest>

namespace {

// Gives ISO text, the form in which the inventory rows hold their inspection date: with 28 on 29
// March 2024 the result is 2024-03-01.
QString daysAgo(int days)
{
    return QDate::currentDate().addDays(-days).toString(Qt::ISODate);
}

// Rows as the inventory tree shows them: code, name, serial, venue, deployed, last inspected.
void addInventoryRow(QStandardItemModel *model, const QString &code, const QString &serial,
                     const QString &venue, const QString &lastInspected)
{
    QList<QStandardItem *> row;
    for (const QString &text : {code, QStringLiteral("Name of ") + code, serial, venue,
                                QStringLiteral("Mon Mar 4 2024"), lastInspected})
        row << new QStandardItem(text);
    // appendRow hands the items over to the model, which deletes them along with itself.
    model->appendRow(row);
}

// Takes the style of a row's first cell for the whole row, so each row must have at least one
// style. In the expected lists, 1 belongs to the header row and to rows inspected too long ago.
QList<int> rowStyles(const std::vector<ReportTableRow> &rows)
{
    QList<int> styles;
    for (const ReportTableRow &row : rows)
        styles << row.styles.front();
    return styles;
}

} // namespace

class TestEquipmentReportPrinters : public QObject
{
    Q_OBJECT

private slots:
    void equipmentReportHoldsFilteredRowsInOrder();
    void inventoryBoldAfter28Days();
    void dataTextPrintsAsWritten();
    void emptyModelGivesHeadAndHeaderRow();
    void inventoryPdfReadsBack();
};

void TestEquipmentReportPrinters::equipmentReportHoldsFilteredRowsInOrder()
{
    QStandardItemModel model;
    for (const QString &code : {QStringLiteral("ZED"), QStringLiteral("ALPHA"), QStringLiteral("GUM"), QStringLiteral("BETA")})
        model.appendRow({new QStandardItem(code), new QStandardItem(code.toLower() + " castle")});
    QSortFilterProxyModel shown;
    shown.setSourceModel(&model);
    // The pattern keeps codes with a capital A or E, so GUM drops out, and the descending sort
    // leaves ZED, BETA, ALPHA. The source order differs, so a printer that read the model behind
    // the proxy would fail here.
    shown.setFilterRegExp(QStringLiteral("[AE]"));
    shown.sort(0, Qt::DescendingOrder);

    RecordingReportFormatter formatter;
    EquipmentReportPrinter(&shown, &formatter).printReport("/tmp/equipment.pdf");
    QCOMPARE(formatter.operations(),
             (QStringList{"begin", "addImageWithCaption", "addHeading3", "addParagraph", "addTable", "end"}));
    QCOMPARE(formatter.calls().first().argument(0).toString(), QStringLiteral("/tmp/equipment.pdf"));
    QCOMPARE(formatter.calls().first().argument(1).toString(), QString());
    const auto caption = formatter.callsOf("addImageWithCaption").first();
    QCOMPARE(caption.argument(1).toString(), QStringLiteral("Vornholm Inventory"));
    QVERIFY(formatter.callsOf("addHeading3").first().argument(0).toString().startsWith("As at: "));

    const QList<QStringList> cells = RecordingReportFormatter::cellTexts(formatter.tables().first());
    QCOMPARE(cells.size(), 4);
    QCOMPARE(cells.at(0), (QStringList{"Image", "Code", "Name"}));
    // mid(1) skips the image cell, which is checked once, for ALPHA, below.
    QCOMPARE(cells.at(1).mid(1), (QStringList{"ZED", "zed castle"}));
    QCOMPARE(cells.at(2).mid(1), (QStringList{"BETA", "beta castle"}));
    QCOMPARE(cells.at(3).mid(1), (QStringList{"ALPHA", "alpha castle"}));
    QCOMPARE(cells.at(3).at(0),
             QStringLiteral("KX_IMAGE_FILE_KEYWORD:/equipmentImages/Resources/images/equipment/ALPHA.png"));
    QCOMPARE(rowStyles(formatter.tables().first()), (QList<int>{1, 0, 0, 0}));
}

void TestEquipmentReportPrinters::inventoryBoldAfter28Days()
{
    QStandardItemModel model;
    addInventoryRow(&model, "C1", "S-28", "Tarn North", daysAgo(28));
    addInventoryRow(&model, "C2", "S-29", "Tarn North", daysAgo(29));
    addInventoryRow(&model, "C3", "S-NEVER", "Tarn South", QString());

    RecordingReportFormatter formatter;
    VenueEquipmentReportPrinter(&model, &formatter).printReport("/tmp/inventory.pdf");
    const std::vector<ReportTableRow> rows = formatter.tables().first();
    // The limit lies between 28 and 29 days: exactly 28 stays plain and 29 turns bold. A row
    // without an inspection date stays plain too.
    QCOMPARE(rowStyles(rows), (QList<int>{1, 0, 1, 0}));
    const QList<QStringList> cells = RecordingReportFormatter::cellTexts(rows);
    QCOMPARE(cells.at(0), (QStringList{"Stadium", "Code", "Name", "Serial No", "Date Deployed", "Last Inspected"}));
    QCOMPARE(cells.at(2).mid(0, 5),
             (QStringList{"Tarn North", "C2", "Name of C2", "S-29", "Mon Mar 4 2024"}));
    // The model holds this date as ISO text, yet the cell is expected in Qt's text form, so the
    // printer has to parse and rewrite it. A missing date must stay an empty cell.
    QCOMPARE(cells.at(2).at(5), QDate::currentDate().addDays(-29).toString(Qt::TextDate));
    QCOMPARE(cells.at(3).at(5), QString());
}

void TestEquipmentReportPrinters::dataTextPrintsAsWritten()
{
    QStandardItemModel model;
    // The code is spelled like a formatter keyword, and the serial and venue hold characters that
    // mean something in HTML. All three are data and must not act as instructions to the
    // formatter.
    addInventoryRow(&model, "KX_MERGE_CELL_ROW_KEYWORD", "<b>S1</b>", "Tarn & Co", daysAgo(1));
    RecordingReportFormatter formatter;
    VenueEquipmentReportPrinter(&model, &formatter).printReport("/tmp/inventory.pdf");
    const QStringList cells = RecordingReportFormatter::cellTexts(formatter.tables().first()).at(1);
    QCOMPARE(cells.at(0), QStringLiteral("Tarn &amp; Co"));
    QVERIFY(!cells.at(1).startsWith("KX_"));
    QCOMPARE(cells.at(3), QStringLiteral("&lt;b&gt;S1&lt;/b&gt;"));
}

void TestEquipmentReportPrinters::emptyModelGivesHeadAndHeaderRow()
{
    // This model has neither rows nor columns, and both printers must still make the full run of
    // six calls with a table of one row.
    QStandardItemModel model;
    RecordingReportFormatter equipment;
    EquipmentReportPrinter(&model, &equipment).printReport("/tmp/e.pdf");
    RecordingReportFormatter inventory;
    VenueEquipmentReportPrinter(&model, &inventory).printReport("/tmp/i.pdf");
    for (const RecordingReportFormatter *formatter : {&equipment, &inventory}) {
        QCOMPARE(formatter->operations().size(), 6);
        QCOMPARE(formatter->tables().size(), 1);
        QCOMPARE(formatter->tables().first().size(), std::size_t(1));
    }
}

void TestEquipmentReportPrinters::inventoryPdfReadsBack()
{
    QStandardItemModel model;
    addInventoryRow(&model, "CASTLE-A", "SER-0001", "Tarn North", daysAgo(40));
    addInventoryRow(&model, "BLOWER", "SER-0002", "Tarn South", daysAgo(2));
    // The folder is deleted when this object goes out of scope, so it has to outlive the reading
    // of the PDF.
    QTemporaryDir dir;
    const QString file = dir.filePath("inventory.pdf");
    TARNHtmlReportFormatter formatter(QPrinter::Portrait);
    VenueEquipmentReportPrinter(&model, &formatter).printReport(file.toStdString());
    const PrintedText text = PdfReadBack::printedText(file);
    QVERIFY2(text.contains("Vornholm Inventory"), qPrintable(text.asRead()));
    QVERIFY(text.contains("Last Inspected"));
    // A missing serial would give a negative index, which is less than any found position, so
    // presence is checked before the order.
    QVERIFY(text.indexOf("SER-0001") >= 0);
    QVERIFY(text.indexOf("SER-0001") < text.indexOf("SER-0002"));
}

// The class with Q_OBJECT is declared in this source file, not in a header, so its moc output is
// included here; without it the test slots would have no meta-object code.
TARN_TEST_MAIN(TestEquipmentReportPrinters)
#include "tst_EquipmentReportPrinters.moc"
