// Report data tables: padding of short rows, column widths, header rows, cell padding and
// the cell directives (merges, pictures, colours).

#include "InspectableReportFormatter.h"
#include "ReportCellDirective.h"
#include "ReportCellLayout.h"
#include "ReportCellText.h"
#include "ReportTablePainter.h"
#include "TestEnvironment.h"
#include "TestImages.h"

#include <QtCrypto>
#include <QtTest>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>

using Kalvex::ReportCellDirective;

namespace {

// Rows from texts; every cell has width -1 and the given style.
std::vector<ReportTableRow> rowsOf(const QList<QStringList> &texts, int style = 0)
{
    std::vector<ReportTableRow> rows;
    for (const QStringList &cells : texts) {
        ReportTableRow row;
        for (const QString &cell : cells)
            row.addCell(cell.toStdString(), -1, style);
        rows.push_back(row);
    }
    return rows;
}

using TestImages::pngBytes;

// What one table cell holds: its text and the sizes of the pictures in it.
struct CellContents
{
    QString text;
    QList<QSizeF> images;
    QTextCharFormat firstTextFormat;
    bool hasText = false;
};

CellContents contentsOf(const QTextTableCell &cell)
{
    CellContents contents;
    QStringList blocks;
    for (auto frameIt = cell.begin(); !frameIt.atEnd(); ++frameIt) {
        const QTextBlock block = frameIt.currentBlock();
        QString blockText;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                const QTextImageFormat image = format.toImageFormat();
                const QImage picture = block.document()
                                           ->resource(QTextDocument::ImageResource, QUrl(image.name()))
                                           .value<QImage>();
                contents.images << QSizeF(picture.size());
                continue;
            }
            if (!contents.hasText)
                contents.firstTextFormat = format;
            contents.hasText = true;
            blockText += fragment.text();
        }
        blocks << blockText;
    }
    contents.text = blocks.join(QLatin1Char('\n'));
    return contents;
}

} // namespace

class TestReportTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void shortRowsArePaddedToTheWidestRow();
    void columnWidthsComeFromTheFirstRow();
    void tableFormatAndPadding_data();
    void tableFormatAndPadding();
    void headerRowsGetTheHeaderColour_data();
    void headerRowsGetTheHeaderColour();
    void emptyTablesAddNothing();

    void cellDirectives_data();
    void cellDirectives();
    void mergesSpanOnlyTheirCells();
    void plainCellsReadLikeTheirHtml_data();
    void plainCellsReadLikeTheirHtml();
    void directiveTextsAreBuiltInTheirForms();
    void hugeScaledPictureIsCappedAtThePrintableWidth();
    void dataTextsPrintAsWritten_data();
    void dataTextsPrintAsWritten();
    void freeColumnsShareThePageWidth_data();
    void freeColumnsShareThePageWidth();

private:
    QTemporaryDir m_dir;
    QString m_imagePath;
};

void TestReportTables::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_imagePath = m_dir.filePath("castle.png");
    QVERIFY(QImage::fromData(pngBytes(37, 23)).save(m_imagePath));
}

void TestReportTables::shortRowsArePaddedToTheWidestRow()
{
    InspectableReportFormatter formatter;
    formatter.begin("", "");
    formatter.addTable(rowsOf({{"a", "b", "c"}, {"1", "2", "3", "4", "5"}, {"w", "x", "y", "z"}}),
                       0, 217, 237, 255, 0);
    QTextTable *table = formatter.lastTable();
    QVERIFY(table);
    QCOMPARE(table->rows(), 3);
    QCOMPARE(table->columns(), 5);
    QCOMPARE(contentsOf(table->cellAt(0, 2)).text, QStringLiteral("c"));
    QCOMPARE(contentsOf(table->cellAt(1, 4)).text, QStringLiteral("5"));
    for (const QPoint &padded : {QPoint(3, 0), QPoint(4, 0), QPoint(4, 2)}) {
        const QTextTableCell cell = table->cellAt(padded.y(), padded.x());
        QVERIFY(contentsOf(cell).text.isEmpty());
        QCOMPARE(cell.rowSpan(), 1);
        QCOMPARE(cell.columnSpan(), 1);
        QVERIFY(!cell.format().hasProperty(QTextFormat::BackgroundBrush));
    }
}

void TestReportTables::columnWidthsComeFromTheFirstRow()
{
    ReportTableRow first;
    first.addCell("free", -1, 0);
    first.addCell("thirty", 30, 0);
    first.addCell("seventy", 70, 0);
    ReportTableRow second;
    second.addCell("x", 50, 0);
    second.addCell("y", 10, 0);
    second.addCell("z", -1, 0);
    second.addCell("padded in the first row", 40, 0);

    InspectableReportFormatter formatter;
    formatter.begin("", "");
    formatter.addTable({first, second}, 0, 217, 237, 255, 0);
    const QVector<QTextLength> widths = formatter.lastTable()->format().columnWidthConstraints();
    QCOMPARE(widths.size(), 4);
    QCOMPARE(widths[0].type(), QTextLength::VariableLength);
    QCOMPARE(widths[1], QTextLength(QTextLength::PercentageLength, 30));
    QCOMPARE(widths[2], QTextLength(QTextLength::PercentageLength, 70));
    QCOMPARE(widths[3], QTextLength(QTextLength::PercentageLength, 0));
}

void TestReportTables::tableFormatAndPadding_data()
{
    QTest::addColumn<int>("extraPadding");
    QTest::addColumn<qreal>("cellPadding");

    QTest::newRow("none") << 0 << 5.0;
    QTest::newRow("three more") << 3 << 8.0;
    QTest::newRow("negative") << -2 << 5.0;
}

void TestReportTables::tableFormatAndPadding()
{
    QFETCH(int, extraPadding);
    QFETCH(qreal, cellPadding);

    InspectableReportFormatter formatter;
    formatter.begin("", "");
    formatter.addTable(rowsOf({{"a", "b"}}), extraPadding, 217, 237, 255, 0);
    const QTextTableFormat format = formatter.lastTable()->format();
    QCOMPARE(format.cellPadding(), cellPadding);
    QCOMPARE(format.cellSpacing(), 1.0);
    QCOMPARE(format.border(), 0.2);
    QCOMPARE(format.borderStyle(), QTextFrameFormat::BorderStyle_Solid);
    QCOMPARE(format.padding(), 0.0);
    QCOMPARE(format.leftMargin(), 65.0);
    QCOMPARE(format.rightMargin(), 60.0);
}

void TestReportTables::headerRowsGetTheHeaderColour_data()
{
    QTest::addColumn<int>("headerRowCount");
    QTest::newRow("no header rows") << 0;
    QTest::newRow("two header rows") << 2;
}

void TestReportTables::headerRowsGetTheHeaderColour()
{
    QFETCH(int, headerRowCount);

    InspectableReportFormatter formatter;
    formatter.begin("", "");
    formatter.addTable(rowsOf({{"Venue", "Sales"}, {"", "ex GST"}, {"Springvale", "10.00"}}), 0,
                       217, 237, 255, headerRowCount);
    QTextTable *table = formatter.lastTable();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column) {
            const QTextBlockFormat block =
                table->cellAt(row, column).firstCursorPosition().blockFormat();
            if (row < headerRowCount) {
                QCOMPARE(block.background().color(), QColor(217, 237, 255));
                QCOMPARE(block.background().style(), Qt::SolidPattern);
            } else {
                QCOMPARE(block.background().style(), Qt::NoBrush);
            }
        }
    }
}

void TestReportTables::emptyTablesAddNothing()
{
    InspectableReportFormatter formatter;
    formatter.begin("", "");
    QTextDocument *document = formatter.currentDocument();
    const int characters = document->characterCount();
    formatter.addTable({}, 0, 217, 237, 255, 0);
    formatter.addTable({ReportTableRow(), ReportTableRow()}, 0, 217, 237, 255, 0);
    QVERIFY(!formatter.lastTable());
    QCOMPARE(document->characterCount(), characters);
}

void TestReportTables::cellDirectives_data()
{
    // The table is built from rows; the cell at (row, column) is then checked. In cell
    // texts, %IMAGE% stands for a PNG file of 37 x 23 pixels and %PNG% for a PNG of 60 x 40
    // pixels in Base64.
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("rowSpan");
    QTest::addColumn<int>("columnSpan");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QSizeF>>("images");
    QTest::addColumn<QString>("background");  // colour name; empty for none
    QTest::addColumn<int>("brushStyle");
    QTest::addColumn<QString>("textColour");  // colour of the text; empty for the default

    const QString merge = "KX_MERGE_CELL_COLUMN_KEYWORD";
    const QString mergeRow = "KX_MERGE_CELL_ROW_KEYWORD";
    const QString colour = "KX_CELL_COLOUR_KEYWORD";
    const QString split = ":KX_SPLIT:";
    const QList<QSizeF> none;

    QTest::newRow("column merge over three rows")
        << QList<QStringList> {{"Venue A", "1"}, {merge, "2"}, {merge, "3"}, {"Venue B", "4"}}
        << 0 << 0 << 0 << 3 << 1 << "Venue A" << none << "" << 0 << "";
    QTest::newRow("row merge over three columns")
        << QList<QStringList> {{"Totals", mergeRow, mergeRow, "9"}}
        << 0 << 0 << 0 << 1 << 3 << "Totals" << none << "" << 0 << "";
    QTest::newRow("column merge in the first row merges nothing")
        << QList<QStringList> {{merge, "a"}, {"b", "c"}}
        << 0 << 0 << 0 << 1 << 1 << "" << none << "" << 0 << "";
    QTest::newRow("row merge in the first column merges nothing")
        << QList<QStringList> {{mergeRow, "a"}}
        << 0 << 0 << 0 << 1 << 1 << "" << none << "" << 0 << "";
    QTest::newRow("merge keyword compared case-sensitively")
        << QList<QStringList> {{"a"}, {merge.toLower()}}
        << 0 << 1 << 0 << 1 << 1 << merge.toLower() << none << "" << 0 << "";
    QTest::newRow("merge keyword must be the whole text")
        << QList<QStringList> {{"a"}, {merge + " "}}
        << 0 << 1 << 0 << 1 << 1 << merge + " " << none << "" << 0 << "";

    QTest::newRow("colour with empty text colour and brush")
        << QList<QStringList> {{colour + split + "#ff8000" + split + split + split + "42"}}
        << 0 << 0 << 0 << 1 << 1 << "42" << none << "#ff8000" << int(Qt::SolidPattern) << "";
    QTest::newRow("colour with text colour keeps the bold style")
        << QList<QStringList> {{colour + split + "yellow" + split + "#0000ff" + split + split + "Late"}}
        << 1 << 0 << 0 << 1 << 1 << "Late" << none << "#ffff00" << int(Qt::SolidPattern)
        << "#0000ff";
    QTest::newRow("colour with a brush pattern")
        << QList<QStringList> {{colour + split + "red" + split + split + "2" + split + "x"}}
        << 0 << 0 << 0 << 1 << 1 << "x" << none << "#ff0000" << int(Qt::Dense1Pattern) << "";
    QTest::newRow("colour with only a text colour")
        << QList<QStringList> {{colour + split + split + "green" + split + split + "ok"}}
        << 0 << 0 << 0 << 1 << 1 << "ok" << none << "" << 0 << "#008000";
    QTest::newRow("colour with missing parts")
        << QList<QStringList> {{colour + split + "#00ff00"}}
        << 0 << 0 << 0 << 1 << 1 << "" << none << "#00ff00" << int(Qt::SolidPattern) << "";
    QTest::newRow("colour with an unreadable colour")
        << QList<QStringList> {{colour + split + "not a colour" + split + "nor this" + split + split + "7"}}
        << 0 << 0 << 0 << 1 << 1 << "7" << none << "" << 0 << "";
    QTest::newRow("colour with markup in its text")
        << QList<QStringList> {{colour + split + "#eeeeee" + split + split + split + "a<br>b"}}
        << 0 << 0 << 0 << 1 << 1 << QString("a") + QChar(QChar::LineSeparator) + "b" << none
        << "#eeeeee" << int(Qt::SolidPattern) << "";

    QTest::newRow("image file")
        << QList<QStringList> {{"KX_IMAGE_FILE_KEYWORD%IMAGE%", "x"}}
        << 0 << 0 << 0 << 1 << 1 << "" << QList<QSizeF> {QSizeF(37, 23)} << "" << 0 << "";
    QTest::newRow("image file that is missing")
        << QList<QStringList> {{"KX_IMAGE_FILE_KEYWORD%IMAGE%.missing"}}
        << 0 << 0 << 0 << 1 << 1 << "" << none << "" << 0 << "";
    QTest::newRow("scaled image")
        << QList<QStringList> {{"KX_IMAGE_SCALED_BYTEARRAY_KEYWORD:120:%PNG%"}}
        << 0 << 0 << 0 << 1 << 1 << "" << QList<QSizeF> {QSizeF(120, 80)} << "" << 0 << "";
    QTest::newRow("scaled image with a width that is not a number")
        << QList<QStringList> {{"KX_IMAGE_SCALED_BYTEARRAY_KEYWORD:wide:%PNG%"}}
        << 0 << 0 << 0 << 1 << 1 << "" << none << "" << 0 << "";
    QTest::newRow("scaled image with width 0")
        << QList<QStringList> {{"KX_IMAGE_SCALED_BYTEARRAY_KEYWORD:0:%PNG%"}}
        << 0 << 0 << 0 << 1 << 1 << "" << none << "" << 0 << "";
    QTest::newRow("scaled image whose bytes are no picture")
        << QList<QStringList> {{"KX_IMAGE_SCALED_BYTEARRAY_KEYWORD:120:bm90IGEgcGljdHVyZQ=="}}
        << 0 << 0 << 0 << 1 << 1 << "" << none << "" << 0 << "";
    QTest::newRow("scaled image without bytes")
        << QList<QStringList> {{"KX_IMAGE_SCALED_BYTEARRAY_KEYWORD:120"}}
        << 0 << 0 << 0 << 1 << 1 << "" << none << "" << 0 << "";

    QTest::newRow("plain text with markup and underline")
        << QList<QStringList> {{"Line one<br>Line two"}}
        << 2 << 0 << 0 << 1 << 1 << QString("Line one") + QChar(QChar::LineSeparator) + "Line two"
        << none << "" << 0 << "";
}

void TestReportTables::cellDirectives()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(int, style);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, rowSpan);
    QFETCH(int, columnSpan);
    QFETCH(QString, text);
    QFETCH(QList<QSizeF>, images);
    QFETCH(QString, background);
    QFETCH(int, brushStyle);
    QFETCH(QString, textColour);

    const QString base64 = QString::fromLatin1(pngBytes(60, 40).toBase64());
    for (QStringList &cells : rows) {
        for (QString &cell : cells)
            cell.replace("%IMAGE%", m_imagePath).replace("%PNG%", base64);
    }

    InspectableReportFormatter formatter;
    formatter.begin("", "");
    formatter.addTable(rowsOf(rows, style), 0, 217, 237, 255, 0);
    QTextTable *table = formatter.lastTable();
    QVERIFY(table);
    const QTextTableCell cell = table->cellAt(row, column);
    QCOMPARE(cell.row(), row);
    QCOMPARE(cell.column(), column);
    QCOMPARE(cell.rowSpan(), rowSpan);
    QCOMPARE(cell.columnSpan(), columnSpan);

    const CellContents contents = contentsOf(cell);
    QCOMPARE(contents.text, text);
    QCOMPARE(contents.images, images);

    const QTextCharFormat cellFormat = cell.format();
    if (background.isEmpty()) {
        QVERIFY(!cellFormat.hasProperty(QTextFormat::BackgroundBrush));
    } else {
        QCOMPARE(cellFormat.background().color(), QColor(background));
        QCOMPARE(int(cellFormat.background().style()), brushStyle);
    }

    if (!text.isEmpty()) {
        const QTextCharFormat format = contents.firstTextFormat;
        QCOMPARE(format.fontFamily(), QStringLiteral("Arial"));
        QCOMPARE(format.fontWeight() > QFont::Normal, style == 1 || style == 3);
        QCOMPARE(format.fontUnderline(), style == 2 || style == 3);
        if (textColour.isEmpty())
            QVERIFY(!format.hasProperty(QTextFormat::ForegroundBrush));
        else
            QCOMPARE(format.foreground().color(), QColor(textColour));
    }
}

void TestReportTables::mergesSpanOnlyTheirCells()
{
    // A block merged down and a row merged right in one table: the other cells keep their
    // own texts and places.
    const QString merge = "KX_MERGE_CELL_COLUMN_KEYWORD";
    const QString mergeRow = "KX_MERGE_CELL_ROW_KEYWORD";
    InspectableReportFormatter formatter;
    formatter.begin("", "");
    formatter.addTable(rowsOf({{"North", "Mon", "10"},
                               {merge, "Tue", "20"},
                               {"South", "Total", mergeRow},
                               {merge, "Wed", "30"}}),
                       0, 217, 237, 255, 0);
    QTextTable *table = formatter.lastTable();
    QCOMPARE(table->cellAt(0, 0).rowSpan(), 2);
    QCOMPARE(table->cellAt(1, 0).row(), 0);
    QCOMPARE(table->cellAt(2, 0).rowSpan(), 2);
    QCOMPARE(contentsOf(table->cellAt(3, 0)).text, QStringLiteral("South"));
    QCOMPARE(table->cellAt(2, 1).columnSpan(), 2);
    QCOMPARE(contentsOf(table->cellAt(2, 2)).text, QStringLiteral("Total"));
    QCOMPARE(contentsOf(table->cellAt(1, 1)).text, QStringLiteral("Tue"));
    QCOMPARE(contentsOf(table->cellAt(3, 2)).text, QStringLiteral("30"));
    QCOMPARE(contentsOf(table->cellAt(0, 2)).text, QStringLiteral("10"));
}

void TestReportTables::directiveTextsAreBuiltInTheirForms()
{
    QCOMPARE(ReportCellDirective::colourCell("#ff0000", "", "1", "5"),
             std::string("KX_CELL_COLOUR_KEYWORD:KX_SPLIT:#ff0000:KX_SPLIT::KX_SPLIT:1:KX_SPLIT:5"));
    QCOMPARE(ReportCellDirective::imageFileCell(":/equipmentImages/C1.png"),
             std::string("KX_IMAGE_FILE_KEYWORD:/equipmentImages/C1.png"));
    QCOMPARE(ReportCellDirective::scaledImageCell(120, "abc"),
             std::string("KX_IMAGE_SCALED_BYTEARRAY_KEYWORD:120:YWJj"));

    const ReportCellDirective scaled = ReportCellDirective::parse(
        QString::fromStdString(ReportCellDirective::scaledImageCell(64, pngBytes(8, 8))));
    QCOMPARE(scaled.kind, ReportCellDirective::ScaledImage);
    QCOMPARE(scaled.scaledWidth, 64);
    QCOMPARE(QImage::fromData(scaled.imageBytes).size(), QSize(8, 8));
}

void TestReportTables::freeColumnsShareThePageWidth_data()
{
    QTest::addColumn<QStringList>("cells");
    // The columns whose texts must show unwrapped.
    QTest::addColumn<QList<int>>("unwrapped");
    // -1: narrower than the room between the margins, 0: as wide, 1: into the right margin.
    QTest::addColumn<int>("tableWidth");

    const QString paragraph = QStringLiteral("Inflatable castle cleaned and checked. ").repeated(12);
    const QString longWord = QStringLiteral("Supercalifragilisticexpialidocious");
    QTest::newRow("texts that fit keep their widths")
        << QStringList {"2024-03-01", "Fairfield", "1,234.50"} << QList<int> {0, 1, 2} << -1;
    // The name lacks little and gets all it needs; the paragraph takes the rest, wrapped.
    QTest::newRow("the column lacking least is served first")
        << QStringList {paragraph, "Ann Able Smith Jones", paragraph} << QList<int> {1} << 0;
    QStringList words;
    for (int i = 0; i < 12; ++i)
        words << longWord;
    QTest::newRow("words too wide for the margins stay on the paper")
        << words << QList<int>() << 1;
}

void TestReportTables::freeColumnsShareThePageWidth()
{
    QFETCH(QStringList, cells);
    QFETCH(QList<int>, unwrapped);
    QFETCH(int, tableWidth);

    InspectableReportFormatter formatter;
    formatter.begin("", "");
    formatter.addTable(rowsOf({cells}), 0, 217, 237, 255, 0);
    QTextTable *table = formatter.lastTable();
    QVERIFY(table);
    const double paperWidth = formatter.currentDocument()->textWidth();
    const QTextTableFormat format = table->format();
    const double marginRight = paperWidth - format.rightMargin();
    const Kalvex::ReportTablePainter painter({table}, paperWidth);

    QCOMPARE(painter.left(), format.leftMargin());
    if (tableWidth < 0)
        QVERIFY2(painter.right() < marginRight - 1, qPrintable(QString::number(painter.right())));
    else if (tableWidth == 0)
        QVERIFY2(qAbs(painter.right() - marginRight) < 1, qPrintable(QString::number(painter.right())));
    else
        QVERIFY2(painter.right() > marginRight && painter.right() <= paperWidth - 5,
                 qPrintable(QString::number(painter.right())));

    // A cell shows unwrapped when it is no higher at its column's width than at any width.
    const double inset = format.cellPadding() + format.border();
    for (int column = 0; column < cells.size(); ++column) {
        Kalvex::ReportCellLayout content(table->cellAt(0, column), table->document());
        const double oneLine = content.layOut(1e6);
        const double height = content.layOut(painter.columnWidths()[size_t(column)] - 2 * inset);
        if (unwrapped.contains(column))
            QVERIFY2(qFuzzyCompare(height, oneLine), qPrintable(QString::number(column)));
        else if (cells.at(column).size() > 100)
            QVERIFY2(height > oneLine, qPrintable(QString::number(column)));
    }
}

TARN_TEST_MAIN(TestReportTables)
#include "tst_reporttables.moc"

void TestReportTables::dataTextsPrintAsWritten_data()
{
    // A text from data, put through the cell-text helper, is one plain cell showing exactly
    // that text, whatever directive or markup it begins with.
    QTest::addColumn<QString>("dataText");
    QTest::newRow("column merge") << "KX_MERGE_CELL_COLUMN_KEYWORD";
    QTest::newRow("row merge") << "KX_MERGE_CELL_ROW_KEYWORD";
    QTest::newRow("local file") << "KX_IMAGE_FILE_KEYWORD%IMAGE%";
    QTest::newRow("scaled picture") << "KX_IMAGE_SCALED_BYTEARRAY_KEYWORD:120:%PNG%";
    QTest::newRow("colour") << "KX_CELL_COLOUR_KEYWORD:KX_SPLIT:red:KX_SPLIT::KX_SPLIT::KX_SPLIT:x";
    QTest::newRow("markup") << "<b>Fun & Games</b> <img src=\"%IMAGE%\">";
    QTest::newRow("character reference") << "Caf&eacute; &#75;X";
    QTest::newRow("plain") << "Jump Zone Leeds";
}

void TestReportTables::dataTextsPrintAsWritten()
{
    QFETCH(QString, dataText);
    dataText.replace("%IMAGE%", m_imagePath)
        .replace("%PNG%", QString::fromLatin1(pngBytes(60, 40).toBase64()));

    InspectableReportFormatter formatter;
    formatter.begin("", "");
    formatter.addTable(rowsOf({{"above", "left"},
                               {Kalvex::reportCellText(dataText), "right"}}),
                       0, 217, 237, 255, 0);
    QTextTable *table = formatter.lastTable();
    QVERIFY(table);
    const QTextTableCell cell = table->cellAt(1, 0);
    QCOMPARE(cell.row(), 1);
    QCOMPARE(cell.rowSpan(), 1);
    QCOMPARE(cell.columnSpan(), 1);
    QVERIFY(!cell.format().hasProperty(QTextFormat::BackgroundBrush));
    const CellContents contents = contentsOf(cell);
    QCOMPARE(contents.text, dataText);
    QVERIFY(contents.images.isEmpty());
}

void TestReportTables::plainCellsReadLikeTheirHtml_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("style");
    for (int style = 0; style <= 6; ++style)
        QTest::addRow("style %d", style) << QStringLiteral("Fairfield 12.50") << style;
    QTest::newRow("coloured") << QString::fromStdString(Kalvex::ReportCellDirective::colourCell(
                                     "#ffd0d0", "#a00000", "", "Fairfield 12.50"))
                              << 1;
    QTest::newRow("coloured, default text colour")
        << QString::fromStdString(
               Kalvex::ReportCellDirective::colourCell("#ffd0d0", "", "", "Fairfield 12.50"))
        << 2;
}

// Plain cell texts skip the HTML parser; each must come out with the character format and
// text that the same cell written as HTML gets.
void TestReportTables::plainCellsReadLikeTheirHtml()
{
    QFETCH(QString, cell);
    QFETCH(int, style);
    // A <span> sends the second table's cell through the HTML path.
    QString asHtml = cell;
    asHtml.replace(QStringLiteral("Fairfield 12.50"), QStringLiteral("<span>Fairfield 12.50</span>"));
    InspectableReportFormatter formatter;
    formatter.begin("", "");
    QList<QTextCharFormat> formats;
    for (const QString &text : {cell, asHtml}) {
        ReportTableRow row;
        row.addCell(text.toStdString(), -1, style);
        formatter.addTable({row}, 0, 255, 255, 255, 0);
        const CellContents contents = contentsOf(formatter.lastTable()->cellAt(0, 0));
        QCOMPARE(contents.text, QStringLiteral("Fairfield 12.50"));
        formats << contents.firstTextFormat;
    }
    QCOMPARE(formats.at(0).properties(), formats.at(1).properties());
}

void TestReportTables::hugeScaledPictureIsCappedAtThePrintableWidth()
{
    // A cell asking for 23,000 pixels gets the printable width, quickly; the proportions stay.
    InspectableReportFormatter formatter;
    formatter.begin("", "");
    const QString cell = QStringLiteral("KX_IMAGE_SCALED_BYTEARRAY_KEYWORD:23000:%1")
                             .arg(QString::fromLatin1(pngBytes(60, 40).toBase64()));
    QElapsedTimer timer;
    timer.start();
    formatter.addTable(rowsOf({{cell}}), 0, 217, 237, 255, 0);
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    const CellContents contents = contentsOf(formatter.lastTable()->cellAt(0, 0));
    QCOMPARE(contents.images.size(), 1);
    const QSizeF size = contents.images.first();
    QVERIFY2(size.width() <= formatter.currentDocument()->pageSize().width(), qPrintable(QString::number(size.width())));
    QVERIFY(size.width() > 100);
    QCOMPARE(qRound(size.height()), qRound(size.width() * 40 / 60));
}
