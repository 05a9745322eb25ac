// Report data tables: padding of short rows, column widths, header rows, cell padding and
// the cell directives (merges, pictures, colours).

#include "InspectableReportFormatter.h"
#include "PdfReadBack.h"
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
#include <QAbstractTextDocumentLayout>
#include <QTextTable>

#include <algorithm>

using Kalvex::ReportCellDirective;

namespace {

// Rows from texts; every cell has width -1 and the given style.
std::vector<ReportTableRow> rowsOf(const QList<QStringList> &texts, int style = 0)
{
    std::vector<ReportTableRow> rows;
    for (const QStringList &cells : texts) {
        ReportTableRow row;
        // Rows keep the lengths they are given; evening them out is left to addTable, which the
        // padding test relies on.
        for (const QString &cell : cells)
            row.addCell(cell.toStdString(), -1, style);
        rows.push_back(row);
    }
    return rows;
}

using TestImages::pngBytes;

// A cell text of count words that name their cell: "r2c1w0 r2c1w1 ...".
QString cellWords(int row, int column, int count)
{
    // The row, column and word numbers make each name unique within a table, so a printed word can
    // be traced to its cell and its place in the text. The pattern in printedWordsStayInTheirCells
    // must match this form.
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << QStringLiteral("r%1c%2w%3").arg(row).arg(column).arg(i);
    return words.join(QLatin1Char(' '));
}

// What one table cell holds: its text and the sizes of the pictures in it.
struct CellContents
{
    QString text;
    QList<QSizeF> images;
    // The character format of the first text fragment; it stays default-constructed while hasText
    // is false, so it means something only for a cell with text.
    QTextCharFormat firstTextFormat;
    bool hasText = false;
};

// Walks the blocks of the cell and the fragments of each block. Pictures and text are collected
// apart, so a cell with a picture and no words has an empty text and one size.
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
            // A picture sits in the text as a placeholder character. Leaving the loop here keeps
            // that character out of the text and its format out of firstTextFormat.
            if (format.isImageFormat()) {
                const QTextImageFormat image = format.toImageFormat();
                // The format holds just a name; the pixels are looked up among the document's
                // resources. The size recorded is that of the stored image, so scaling done before
                // storing shows up here.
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
    // Blocks are joined with a line feed, whereas a <br> stays inside its block as a line
    // separator character. The two kinds of break can thus be told apart in the expected texts.
    contents.text = blocks.join(QLatin1Char('\n'));
    return contents;
}

} // namespace

// The tests come in two kinds. Most begin a formatter with an empty file name, add a table and
// inspect the resulting QTextTable or its measured layout in memory. The printing ones write a PDF
// into the shared temporary folder and read words and page images back, comparing them with the
// places that ReportTablePainter gives for the same table. The picture files used by several tests
// are made once in initTestCase.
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
    void printedWordsStayInTheirCells_data();
    void printedWordsStayInTheirCells();
    void cellLinesAreSpacedAsTheTextDocumentSpacesThem_data();
    void cellLinesAreSpacedAsTheTextDocumentSpacesThem();
    void framesAreDrawnInWholePixels_data();
    void framesAreDrawnInWholePixels();

private:
    // Lives as long as the test object, so pictures made in initTestCase are still there for the
    // last test.
    QTemporaryDir m_dir;
    QString m_imagePath;
    // A picture higher than a page, and one nearly as high as a page.
    QString m_tallImagePath;
    QString m_pageHighImagePath;
    // Kept beside the path because the printing test adds up picture heights to know how many
    // lines of pixels to expect.
    int m_nearlyPageHigh = 0;
    QString m_toTheFootImagePath;
    // The slice height less 16. Cell padding of 5 above and below takes 10 of these, which leaves
    // 6 pixels for borders and the gap to the foot of the page.
    int m_toTheFootHigh = 0;
};

// Qt Test runs this once before the other slots. A failure here stops the run early, before tests
// that need the pictures can fail for a misleading reason.
void TestReportTables::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_imagePath = m_dir.filePath("castle.png");
    // The sides differ, so a picture with width and height exchanged would be noticed.
    QVERIFY(QImage::fromData(pngBytes(37, 23)).save(m_imagePath));
    m_tallImagePath = m_dir.filePath("tower.png");
    QVERIFY(QImage::fromData(pngBytes(60, 1400)).save(m_tallImagePath));
    // Fits a page, but not with its cell's padding.
    const int sliceHeight = InspectableReportFormatter().sliceHeight();
    // Two pixels below the page's limit: the picture alone fits, but with 5 pixels of padding
    // above and below it is 8 too high and has to be cut.
    m_nearlyPageHigh = sliceHeight - 2;
    m_pageHighImagePath = m_dir.filePath("wall.png");
    QVERIFY(QImage::fromData(pngBytes(60, m_nearlyPageHigh)).save(m_pageHighImagePath));
    // With its padding and the frame, ends a table a few pixels above the foot of the page.
    m_toTheFootHigh = sliceHeight - 16;
    m_toTheFootImagePath = m_dir.filePath("door.png");
    QVERIFY(QImage::fromData(pngBytes(60, m_toTheFootHigh)).save(m_toTheFootImagePath));
}

void TestReportTables::shortRowsArePaddedToTheWidestRow()
{
    InspectableReportFormatter formatter;
    formatter.begin("", "");
    // The rows have 3, 5 and 4 cells. The widest is in the middle, so the column count cannot be
    // taken from the first or the last row.
    formatter.addTable(rowsOf({{"a", "b", "c"}, {"1", "2", "3", "4", "5"}, {"w", "x", "y", "z"}}),
                       0, 217, 237, 255, 0);
    QTextTable *table = formatter.lastTable();
    QVERIFY(table);
    QCOMPARE(table->rows(), 3);
    QCOMPARE(table->columns(), 5);
    QCOMPARE(contentsOf(table->cellAt(0, 2)).text, QStringLiteral("c"));
    QCOMPARE(contentsOf(table->cellAt(1, 4)).text, QStringLiteral("5"));
    // Points are (column, row), hence y() comes first in cellAt. They are the cells added to fill
    // up: columns 3 and 4 of row 0, and column 4 of row 2.
    for (const QPoint &padded : {QPoint(3, 0), QPoint(4, 0), QPoint(4, 2)}) {
        const QTextTableCell cell = table->cellAt(padded.y(), padded.x());
        QVERIFY(contentsOf(cell).text.isEmpty());
        // Padding means separate empty cells, not a last cell stretched over the rest of the row,
        // and they carry no background of their own.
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
    // The widths in this row contradict the first row's on purpose; none of them may show up in
    // the result.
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
    // Width -1 in the first row leaves the column free to take its width from its content.
    QCOMPARE(widths[0].type(), QTextLength::VariableLength);
    QCOMPARE(widths[1], QTextLength(QTextLength::PercentageLength, 30));
    QCOMPARE(widths[2], QTextLength(QTextLength::PercentageLength, 70));
    // The first row has no fourth cell, so this column comes from padding. It gets 0 percent, not
    // a free width and not the 40 given in the second row.
    QCOMPARE(widths[3], QTextLength(QTextLength::PercentageLength, 0));
}

void TestReportTables::tableFormatAndPadding_data()
{
    QTest::addColumn<int>("extraPadding");
    QTest::addColumn<qreal>("cellPadding");

    // The padding is 5 plus the extra, and a negative extra counts as none: 3 gives 8, while -2
    // gives 5 and not 3.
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
    // The margins differ by side. freeColumnsShareThePageWidth reads them from the format to find
    // the room between them.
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
    // The second row starts with an empty cell, which must be coloured like its neighbour when two
    // header rows are asked for.
    formatter.addTable(rowsOf({{"Venue", "Sales"}, {"", "ex GST"}, {"Springvale", "10.00"}}), 0,
                       217, 237, 255, headerRowCount);
    QTextTable *table = formatter.lastTable();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column) {
            // The header colour is set on the block format inside the cell, not on the cell
            // format, which is where a colour directive puts its background.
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
    // Taken after begin, so whatever begin itself puts into the document is not counted against
    // the tables.
    const int characters = document->characterCount();
    formatter.addTable({}, 0, 217, 237, 255, 0);
    // Rows without cells make a table zero columns wide, which is treated like a table without
    // rows.
    formatter.addTable({ReportTableRow(), ReportTableRow()}, 0, 217, 237, 255, 0);
    QVERIFY(!formatter.lastTable());
    // An unchanged count shows that not even an empty paragraph was left where the table would
    // have stood.
    QCOMPARE(document->characterCount(), characters);
}

void TestReportTables::cellDirectives_data()
{
    // The table is built from rows; the cell at (row, column) is then checked. In cell
    // texts, %IMAGE% stands for a PNG file of 37 x 23 pixels and %PNG% for a PNG of 60 x 40
    // pixels in Base64.
    QTest::addColumn<QList<QStringList>>("rows");
    // The checks read this number as 0 plain, 1 bold, 2 underlined and 3 both.
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("rowSpan");
    QTest::addColumn<int>("columnSpan");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QSizeF>>("images");
    QTest::addColumn<QString>("background");  // colour name; empty for none
    // Compared only when a background is expected; the 0 in the other rows is a filler.
    QTest::addColumn<int>("brushStyle");
    QTest::addColumn<QString>("textColour");  // colour of the text; empty for the default

    // The keywords are spelled out here, so a change to their spelling in the program makes these
    // cases fail. Stored reports or callers that write them by hand would break in the same way.
    const QString merge = "KX_MERGE_CELL_COLUMN_KEYWORD";
    const QString mergeRow = "KX_MERGE_CELL_ROW_KEYWORD";
    const QString colour = "KX_CELL_COLOUR_KEYWORD";
    const QString split = ":KX_SPLIT:";
    const QList<QSizeF> none;

    // After the rows come style, then row and column of the cell to check, then its spans: here
    // the cell at (0, 0) is 3 rows high and 1 wide. "Venue B" ends the merge.
    QTest::newRow("column merge over three rows")
        << QList<QStringList> {{"Venue A", "1"}, {merge, "2"}, {merge, "3"}, {"Venue B", "4"}}
        << 0 << 0 << 0 << 3 << 1 << "Venue A" << none << "" << 0 << "";
    QTest::newRow("row merge over three columns")
        << QList<QStringList> {{"Totals", mergeRow, mergeRow, "9"}}
        << 0 << 0 << 0 << 1 << 3 << "Totals" << none << "" << 0 << "";
    // There is no cell above to join, so the cell stays on its own. It is left empty: the keyword
    // is consumed, not printed.
    QTest::newRow("column merge in the first row merges nothing")
        << QList<QStringList> {{merge, "a"}, {"b", "c"}}
        << 0 << 0 << 0 << 1 << 1 << "" << none << "" << 0 << "";
    QTest::newRow("row merge in the first column merges nothing")
        << QList<QStringList> {{mergeRow, "a"}}
        << 0 << 0 << 0 << 1 << 1 << "" << none << "" << 0 << "";
    // The cell above covers columns 0 and 1. Growing down in column 0 alone would make it an L
    // shape, which a table cannot hold, so the cell at (1, 0) stays single.
    QTest::newRow("column merge under a cell two columns wide merges nothing")
        << QList<QStringList> {{"a", mergeRow}, {merge, "b"}}
        << 0 << 1 << 0 << 1 << 1 << "" << none << "" << 0 << "";
    // The left neighbour is already part of "a", which starts a row higher. Widening "a" to the
    // right would swallow "b", so the cell at (1, 1) stays single.
    QTest::newRow("row merge beside a cell from the row above merges nothing")
        << QList<QStringList> {{"a", "b"}, {merge, mergeRow}}
        << 0 << 1 << 1 << 1 << 1 << "" << none << "" << 0 << "";
    // Merges build on each other: the first keyword makes "a" two columns wide, the second finds
    // that wider cell on its left, starting in the same row, and makes it three.
    QTest::newRow("row merge beside a cell two columns wide")
        << QList<QStringList> {{"a", mergeRow, mergeRow, "b"}, {"c", "d", "e", "f"}}
        << 0 << 0 << 0 << 1 << 3 << "a" << none << "" << 0 << "";
    // Columns merge independently: "a" grows to three rows while the keyword in the last row of
    // the other column joins "d".
    QTest::newRow("column merge under a cell two rows high")
        << QList<QStringList> {{"a", "b"}, {merge, "c"}, {merge, "d"}, {"e", merge}}
        << 0 << 0 << 0 << 3 << 1 << "a" << none << "" << 0 << "";
    // Nearly right keywords are ordinary text: the lower-case form here and the one with a
    // trailing space below are printed as they stand.
    QTest::newRow("merge keyword compared case-sensitively")
        << QList<QStringList> {{"a"}, {merge.toLower()}}
        << 0 << 1 << 0 << 1 << 1 << merge.toLower() << none << "" << 0 << "";
    QTest::newRow("merge keyword must be the whole text")
        << QList<QStringList> {{"a"}, {merge + " "}}
        << 0 << 1 << 0 << 1 << 1 << merge + " " << none << "" << 0 << "";

    // The parts after the keyword are background, text colour, brush and text. With the middle two
    // empty the three separators stand together, the text keeps its default colour and the brush
    // is solid.
    QTest::newRow("colour with empty text colour and brush")
        << QList<QStringList> {{colour + split + "#ff8000" + split + split + split + "42"}}
        << 0 << 0 << 0 << 1 << 1 << "42" << none << "#ff8000" << int(Qt::SolidPattern) << "";
    // The colour directive sits on top of the cell's style: style 1 must still come out bold.
    // Colour names work as well as hex values, yellow being #ffff00.
    QTest::newRow("colour with text colour keeps the bold style")
        << QList<QStringList> {{colour + split + "yellow" + split + "#0000ff" + split + split + "Late"}}
        << 1 << 0 << 0 << 1 << 1 << "Late" << none << "#ffff00" << int(Qt::SolidPattern)
        << "#0000ff";
    // The brush part is the number of a Qt brush style; 2 is Dense1Pattern.
    QTest::newRow("colour with a brush pattern")
        << QList<QStringList> {{colour + split + "red" + split + split + "2" + split + "x"}}
        << 0 << 0 << 0 << 1 << 1 << "x" << none << "#ff0000" << int(Qt::Dense1Pattern) << "";
    // An empty background sets no brush at all, so the cell format must lack the property and not
    // merely hold a white one.
    QTest::newRow("colour with only a text colour")
        << QList<QStringList> {{colour + split + split + "green" + split + split + "ok"}}
        << 0 << 0 << 0 << 1 << 1 << "ok" << none << "" << 0 << "#008000";
    // Parts that are left off count as empty: a solid background and no text.
    QTest::newRow("colour with missing parts")
        << QList<QStringList> {{colour + split + "#00ff00"}}
        << 0 << 0 << 0 << 1 << 1 << "" << none << "#00ff00" << int(Qt::SolidPattern) << "";
    // Unreadable colours are dropped one by one, and the text is still shown in a cell without
    // background.
    QTest::newRow("colour with an unreadable colour")
        << QList<QStringList> {{colour + split + "not a colour" + split + "nor this" + split + split + "7"}}
        << 0 << 0 << 0 << 1 << 1 << "7" << none << "" << 0 << "";
    // The text part goes through the same markup handling as an ordinary cell, so its <br> breaks
    // the line.
    QTest::newRow("colour with markup in its text")
        << QList<QStringList> {{colour + split + "#eeeeee" + split + split + split + "a<br>b"}}
        << 0 << 0 << 0 << 1 << 1 << QString("a") + QChar(QChar::LineSeparator) + "b" << none
        << "#eeeeee" << int(Qt::SolidPattern) << "";

    // The path follows the keyword without a separator, and the picture keeps its own size.
    QTest::newRow("image file")
        << QList<QStringList> {{"KX_IMAGE_FILE_KEYWORD%IMAGE%", "x"}}
        << 0 << 0 << 0 << 1 << 1 << "" << QList<QSizeF> {QSizeF(37, 23)} << "" << 0 << "";
    // A missing file leaves an empty cell, with no placeholder picture in it.
    QTest::newRow("image file that is missing")
        << QList<QStringList> {{"KX_IMAGE_FILE_KEYWORD%IMAGE%.missing"}}
        << 0 << 0 << 0 << 1 << 1 << "" << none << "" << 0 << "";
    // The height follows the width: 60 x 40 at a width of 120 becomes 120 x 80, so small pictures
    // are enlarged too.
    QTest::newRow("scaled image")
        << QList<QStringList> {{"KX_IMAGE_SCALED_BYTEARRAY_KEYWORD:120:%PNG%"}}
        << 0 << 0 << 0 << 1 << 1 << "" << QList<QSizeF> {QSizeF(120, 80)} << "" << 0 << "";
    // This case and the three after it each spoil one part of the directive: the width's form, its
    // value, the picture bytes, and the bytes part being there at all. The result is an empty cell
    // each time, without the directive's text showing.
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
    // The loops change this run's fetched copy of the rows, not the stored test data.
    for (QStringList &cells : rows) {
        for (QString &cell : cells)
            cell.replace("%IMAGE%", m_imagePath).replace("%PNG%", base64);
    }

    InspectableReportFormatter formatter;
    formatter.begin("", "");
    formatter.addTable(rowsOf(rows, style), 0, 217, 237, 255, 0);
    QTextTable *table = formatter.lastTable();
    QVERIFY(table);
    // For a place covered by a merge, cellAt returns the covering cell. Comparing the cell's own
    // row and column below therefore proves that a cell starts here and has not been absorbed.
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
        // The property has to be absent; a brush that happens to draw nothing would not pass.
        QVERIFY(!cellFormat.hasProperty(QTextFormat::BackgroundBrush));
    } else {
        QCOMPARE(cellFormat.background().color(), QColor(background));
        QCOMPARE(int(cellFormat.background().style()), brushStyle);
    }

    // An empty cell has no text fragment, so there is no character format to look at.
    if (!text.isEmpty()) {
        const QTextCharFormat format = contents.firstTextFormat;
        QCOMPARE(format.fontFamily(), QStringLiteral("Arial"));
        // Bold is tested as heavier than normal and expected exactly for styles 1 and 3, so the
        // other styles must not come out bold by accident.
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
    // The place at (1, 0) is answered by "North", whose own row is 0.
    QCOMPARE(table->cellAt(1, 0).row(), 0);
    QCOMPARE(table->cellAt(2, 0).rowSpan(), 2);
    QCOMPARE(contentsOf(table->cellAt(3, 0)).text, QStringLiteral("South"));
    // "Total" takes in column 2 of its row only. The "30" below it and the "20" above keep their
    // places, as the checks below show.
    QCOMPARE(table->cellAt(2, 1).columnSpan(), 2);
    QCOMPARE(contentsOf(table->cellAt(2, 2)).text, QStringLiteral("Total"));
    QCOMPARE(contentsOf(table->cellAt(1, 1)).text, QStringLiteral("Tue"));
    QCOMPARE(contentsOf(table->cellAt(3, 2)).text, QStringLiteral("30"));
    QCOMPARE(contentsOf(table->cellAt(0, 2)).text, QStringLiteral("10"));
}

void TestReportTables::directiveTextsAreBuiltInTheirForms()
{
    // The empty text colour still has its place between two separators. Leaving it out would shift
    // the brush and the text one part to the left when the directive is parsed.
    QCOMPARE(ReportCellDirective::colourCell("#ff0000", "", "1", "5"),
             std::string("KX_CELL_COLOUR_KEYWORD:KX_SPLIT:#ff0000:KX_SPLIT::KX_SPLIT:1:KX_SPLIT:5"));
    // The colon belongs to the resource path; the keyword adds no separator of its own.
    QCOMPARE(ReportCellDirective::imageFileCell(":/equipmentImages/C1.png"),
             std::string("KX_IMAGE_FILE_KEYWORD:/equipmentImages/C1.png"));
    QCOMPARE(ReportCellDirective::scaledImageCell(120, "abc"),
             std::string("KX_IMAGE_SCALED_BYTEARRAY_KEYWORD:120:YWJj"));

    // Building and parsing undo each other. The wanted width of 64 and the 8 x 8 picture come back
    // side by side, so parsing does not scale; that is done later, when the cell is filled.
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

    // 39 characters repeated 12 times make 468, well over the 100 from which the test expects a
    // text to wrap.
    const QString paragraph = QStringLiteral("Inflatable castle cleaned and checked. ").repeated(12);
    const QString longWord = QStringLiteral("Supercalifragilisticexpialidocious");
    QTest::newRow("texts that fit keep their widths")
        << QStringList {"2024-03-01", "Fairfield", "1,234.50"} << QList<int> {0, 1, 2} << -1;
    // The name lacks little and gets all it needs; the paragraph takes the rest, wrapped.
    QTest::newRow("the column lacking least is served first")
        << QStringList {paragraph, "Ann Able Smith Jones", paragraph} << QList<int> {1} << 0;
    // Twelve columns of one 34-letter word, which cannot be wrapped at a space. Each text is
    // shorter than 100 characters and none is listed as unwrapped, so this case checks the table's
    // width alone.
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
    // The painter works out the column places from the table and the paper width; nothing is
    // printed in this test.
    const Kalvex::ReportTablePainter painter({table}, paperWidth);

    QCOMPARE(painter.left(), format.leftMargin());
    // The three cases leave a tolerance of one pixel around the right margin. A table too wide for
    // the margins may run into the right one but must stop 5 pixels before the edge of the paper.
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
        // At a width of a million nothing wraps except at a forced break, so this is the least
        // height the cell can have.
        const double oneLine = content.layOut(1e6);
        // The text has the column's width less padding and border on both sides: with 5 and 0.2
        // that is 10.4 less. Each call to layOut lays the same content out anew and returns its
        // height.
        const double height = content.layOut(painter.columnWidths()[size_t(column)] - 2 * inset);
        if (unwrapped.contains(column))
            QVERIFY2(qFuzzyCompare(height, oneLine), qPrintable(QString::number(column)));
        else if (cells.at(column).size() > 100)
            QVERIFY2(height > oneLine, qPrintable(QString::number(column)));
    }
}

// The main function and the moc code need only the class declaration above, so the remaining slots
// can be defined after this point.
TARN_TEST_MAIN(TestReportTables)
#include "tst_reporttables.moc"

void TestReportTables::dataTextsPrintAsWritten_data()
{
    // A text from data, put through the cell-text helper, is one plain cell showing exactly
    // that text, whatever directive or markup it begins with.
    QTest::addColumn<QString>("dataText");
    // Below, this text stands under another cell, where a working keyword would merge it upwards.
    // The unchanged spans show that it has lost its effect.
    QTest::newRow("column merge") << "KX_MERGE_CELL_COLUMN_KEYWORD";
    QTest::newRow("row merge") << "KX_MERGE_CELL_ROW_KEYWORD";
    QTest::newRow("local file") << "KX_IMAGE_FILE_KEYWORD%IMAGE%";
    QTest::newRow("scaled picture") << "KX_IMAGE_SCALED_BYTEARRAY_KEYWORD:120:%PNG%";
    QTest::newRow("colour") << "KX_CELL_COLOUR_KEYWORD:KX_SPLIT:red:KX_SPLIT::KX_SPLIT::KX_SPLIT:x";
    QTest::newRow("markup") << "<b>Fun & Games</b> <img src=\"%IMAGE%\">";
    // An entity in the data is text like any other: it must print with its ampersand and
    // semicolon, not as the character it names.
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
    // Only the text under test goes through reportCellText. The cells around it are plain, so a
    // span or an extra picture can come from that text alone.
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
    // A directive that was obeyed would leave an empty or shortened text here, and markup that was
    // read would lose its tags.
    QCOMPARE(contents.text, dataText);
    QVERIFY(contents.images.isEmpty());
}

void TestReportTables::plainCellsReadLikeTheirHtml_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("style");
    // Covers each style from 0 to 6, so a style that the quick path formats differently from the
    // HTML path shows up under its own name.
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
    // Only the visible words are wrapped. In the coloured cases the directive around them stays as
    // it is, so both cells are parsed as the same directive and differ just in their text part.
    asHtml.replace(QStringLiteral("Fairfield 12.50"), QStringLiteral("<span>Fairfield 12.50</span>"));
    InspectableReportFormatter formatter;
    formatter.begin("", "");
    QList<QTextCharFormat> formats;
    for (const QString &text : {cell, asHtml}) {
        ReportTableRow row;
        row.addCell(text.toStdString(), -1, style);
        // Both tables go into one document, one after the other, and lastTable gives the one just
        // added.
        formatter.addTable({row}, 0, 255, 255, 255, 0);
        const CellContents contents = contentsOf(formatter.lastTable()->cellAt(0, 0));
        QCOMPARE(contents.text, QStringLiteral("Fairfield 12.50"));
        formats << contents.firstTextFormat;
    }
    // The complete property maps are compared, so a property set on one path and missing on the
    // other fails even if both would look the same on paper.
    QCOMPARE(formats.at(0).properties(), formats.at(1).properties());
}

void TestReportTables::hugeScaledPictureIsCappedAtThePrintableWidth()
{
    // A cell asking for 23,000 pixels gets the printable width, quickly; the proportions stay.
    InspectableReportFormatter formatter;
    formatter.begin("", "");
    const QString cell = QStringLiteral("KX_IMAGE_SCALED_BYTEARRAY_KEYWORD:23000:%1")
                             .arg(QString::fromLatin1(pngBytes(60, 40).toBase64()));
    // Scaled as asked, the picture would be 23000 x 15333 pixels, about 1.4 GB at four bytes each.
    // The time limit catches a version that scales first and reduces afterwards.
    QElapsedTimer timer;
    timer.start();
    formatter.addTable(rowsOf({{cell}}), 0, 217, 237, 255, 0);
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    const CellContents contents = contentsOf(formatter.lastTable()->cellAt(0, 0));
    QCOMPARE(contents.images.size(), 1);
    const QSizeF size = contents.images.first();
    QVERIFY2(size.width() <= formatter.currentDocument()->pageSize().width(), qPrintable(QString::number(size.width())));
    // Rules out the opposite mistake of falling back to the picture's own 60 pixels.
    QVERIFY(size.width() > 100);
    // The height is two thirds of the capped width, as 40 is of 60; both sides are rounded because
    // pixels are whole.
    QCOMPARE(qRound(size.height()), qRound(size.width() * 40 / 60));
}

void TestReportTables::printedWordsStayInTheirCells_data()
{
    // Each case's cells hold words that name their cell (see cellWords); %IMAGE% stands for a
    // picture file of 37 x 23 pixels, %TALL% for one of 60 x 1400 pixels, higher than a page,
    // %PAGE% for one that a page holds, but not with its cell's padding, and %FOOT% for one
    // that fills a page to a few pixels above its foot.
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QList<int>>("firstRowWidths");  // empty: every column free
    // Counts drawn images, not picture files: one that is cut by a page break is drawn once on
    // each page, so a single tall picture counts as 2.
    QTest::addColumn<int>("pictures");
    // At 0.2 no frame line is drawn, so the frame checks have work to do only in the case with
    // 1.0.
    QTest::addColumn<double>("borderWidth");
    // Whether a heading stands above the table.
    QTest::addColumn<bool>("heading");

    const QString merge = "KX_MERGE_CELL_COLUMN_KEYWORD";
    const QList<int> free;

    QTest::newRow("first row higher than a page")
        << QList<QStringList> {{cellWords(0, 0, 1500), cellWords(0, 1, 3)},
                               {cellWords(1, 0, 2), cellWords(1, 1, 2)}}
        << free << 0 << 0.2 << true;
    QTest::newRow("row higher than a page after others")
        << QList<QStringList> {{cellWords(0, 0, 5), cellWords(0, 1, 1)},
                               {cellWords(1, 0, 4), cellWords(1, 1, 900)},
                               {cellWords(2, 0, 2), cellWords(2, 1, 2)}}
        << free << 0 << 0.2 << true;
    // The second column is one cell of 700 words spanning all 70 rows, so page breaks must cut it
    // while the short rows beside it go on.
    QList<QStringList> joined;
    for (int row = 0; row < 70; ++row)
        joined << QStringList {cellWords(row, 0, 3), row == 0 ? cellWords(0, 1, 700) : merge,
                               cellWords(row, 2, 1)};
    QTest::newRow("rows joined by a cell higher than a page")
        << joined << free << 0 << 0.2 << true;
    // The first row has one cell, so columns 1 and 2 start from a width of 0 percent. Their words
    // must still get room to print in.
    QTest::newRow("short first row with free widths")
        << QList<QStringList> {{cellWords(0, 0, 2)},
                               {cellWords(1, 0, 3), cellWords(1, 1, 6), cellWords(1, 2, 4)},
                               {cellWords(2, 0, 1), cellWords(2, 1, 2)}}
        << free << 0 << 0.2 << true;
    // The two given widths already use up 100 percent, and the third column, missing from the
    // first row, has to be fitted in as well.
    QTest::newRow("short first row with percentages")
        << QList<QStringList> {{cellWords(0, 0, 2), cellWords(0, 1, 2)},
                               {cellWords(1, 0, 3), cellWords(1, 1, 3), cellWords(1, 2, 8)}}
        << QList<int> {40, 60} << 0 << 0.2 << true;
    // 70, 70 and 60 add up to 200, so the shares cannot be taken literally without leaving the
    // paper.
    QTest::newRow("widths adding up to more than 100")
        << QList<QStringList> {{cellWords(0, 0, 20), cellWords(0, 1, 20), cellWords(0, 2, 20)},
                               {cellWords(1, 0, 2), cellWords(1, 1, 2), cellWords(1, 2, 2)}}
        << QList<int> {70, 70, 60} << 0 << 0.2 << true;
    // The same picture arrives by both routes, as markup among words and as a directive filling
    // its cell.
    QTest::newRow("picture beside text")
        << QList<QStringList> {{"<img src=\"%IMAGE%\"> " + cellWords(0, 0, 12), cellWords(0, 1, 2)},
                               {"KX_IMAGE_FILE_KEYWORD%IMAGE%", cellWords(1, 1, 3)}}
        << free << 2 << 0.2 << true;

    // Pictures higher than a page are cut across the pages as text is; such a picture starts
    // a page after other rows, but a table's first starts under the heading, so the heading
    // is not left alone on a page.
    QTest::newRow("first row a picture higher than a page")
        << QList<QStringList> {{"KX_IMAGE_FILE_KEYWORD%TALL%"}, {cellWords(1, 0, 3)}}
        << free << 2 << 0.2 << true;
    QTest::newRow("section starting with a picture higher than a page")
        << QList<QStringList> {{"KX_IMAGE_FILE_KEYWORD%TALL%"}, {cellWords(1, 0, 3)}}
        << free << 2 << 0.2 << false;
    QTest::newRow("later row a picture higher than a page")
        << QList<QStringList> {{cellWords(0, 0, 3)}, {"KX_IMAGE_FILE_KEYWORD%TALL%"},
                               {cellWords(2, 0, 3)}}
        << free << 2 << 0.2 << true;
    // Without a heading the whole page is there for the table, so the picture is drawn in one
    // piece. One row cut needlessly would raise the count to 2.
    QTest::newRow("table ending at the foot of the page")
        << QList<QStringList> {{"KX_IMAGE_FILE_KEYWORD%FOOT%", cellWords(0, 1, 1)}}
        << free << 1 << 0.2 << false;
    QTest::newRow("picture a page holds, but not with its padding")
        << QList<QStringList> {{cellWords(0, 0, 3)}, {"KX_IMAGE_FILE_KEYWORD%PAGE%"}}
        << free << 2 << 0.2 << true;
    QTest::newRow("text beside a picture, higher than a page")
        << QList<QStringList> {{"<img src=\"%IMAGE%\"> " + cellWords(0, 0, 1400), cellWords(0, 1, 2)}}
        << free << 1 << 0.2 << true;
    QTest::newRow("text beside a picture higher than a page")
        << QList<QStringList> {{cellWords(0, 0, 3)},
                               {"<img src=\"%TALL%\"> " + cellWords(1, 0, 300), cellWords(1, 1, 2)}}
        << free << 2 << 0.2 << true;
    // Beside the picture no place is free of a line of text or picture: the rows start under
    // the heading, each page ends at its foot, and the lines it would cut go on the next page.
    QList<QStringList> besidePicture;
    // The first row holds the picture and the other 59 are merged into its cell, so 60 short rows
    // run down beside one tall picture.
    for (int row = 0; row < 60; ++row)
        besidePicture << QStringList {cellWords(row, 0, 3),
                                      row == 0 ? "KX_IMAGE_FILE_KEYWORD%TALL%" : merge};
    QTest::newRow("rows beside a picture higher than a page, framed")
        << besidePicture << free << 2 << 1.0 << true;
}

// Printed and read back with the words' places: every word of every cell is on the paper once,
// inside its cell's columns and between the page's header and footer space, each cell's words in
// order; no page is left without table words or pictures, the heading above the table shares
// its page with the table's start, and a first row's picture higher than a page runs from
// under the heading to the first page's foot. Pages read back as pictures: the
// table's pictures show only between the header and footer space, each part of them once, and
// no frame line crosses a word.
void TestReportTables::printedWordsStayInTheirCells()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<int>, firstRowWidths);
    QFETCH(int, pictures);
    QFETCH(double, borderWidth);
    QFETCH(bool, heading);

    std::vector<ReportTableRow> tableRows;
    // The pictures lie one below the other: together they fill this many lines of pixels.
    int pictureHeights = 0;
    for (int i = 0; i < rows.size(); ++i) {
        ReportTableRow row;
        for (int j = 0; j < rows[i].size(); ++j) {
            QString text = rows[i][j];
            // Counted before the placeholders are replaced by paths. Two small pictures, for
            // example, give 23 + 23 = 46 lines of pixels.
            pictureHeights += 23 * text.count("%IMAGE%") + 1400 * text.count("%TALL%")
                              + m_nearlyPageHigh * text.count("%PAGE%")
                              + m_toTheFootHigh * text.count("%FOOT%");
            text.replace("%IMAGE%", m_imagePath)
                .replace("%TALL%", m_tallImagePath)
                .replace("%PAGE%", m_pageHighImagePath)
                .replace("%FOOT%", m_toTheFootImagePath);
            // Only the first row passes on widths, as only that row sets them; value() gives -1
            // for columns beyond the list, so an empty list leaves them all free.
            row.addCell(text.toStdString(), i == 0 ? firstRowWidths.value(j, -1) : -1, 0);
        }
        tableRows.push_back(row);
    }

    // The name contains the case's tag, so cases do not overwrite one another's files.
    const QString pdf = m_dir.filePath(QStringLiteral("Layout_%1.pdf")
                                           .arg(QString::fromLatin1(QTest::currentDataTag())
                                                    .replace(QLatin1Char(' '), QLatin1Char('_'))));
    InspectableReportFormatter formatter;
    // Page numbers and header text are switched on so that the space above and below the content
    // is in use, and table words straying into it would collide with something real.
    formatter.writePageNumbers = true;
    formatter.pageHeaderText = QStringLiteral("Continued");
    formatter.tableBorderWidth = borderWidth;
    formatter.begin(pdf.toStdString(), "");
    if (heading)
        formatter.addParagraph("Heading", false, 0, 255, 255, 255, 1, 0, 0, 0);
    formatter.addTable(tableRows, 0, 217, 237, 255, 0);
    QTextTable *table = formatter.lastTable();
    QVERIFY(table);
    const Kalvex::ReportTablePainter painter({table}, formatter.currentDocument()->textWidth());
    // The columns each word may print in: its cell's, from the first to the last it spans.
    const QRegularExpression token(QStringLiteral("^r(\\d+)c(\\d+)w(\\d+)$"));
    // Maps each expected word to the left and right edge it may print between, in device pixels as
    // the painter gives them.
    QHash<QString, QPair<double, double>> columnsOf;
    for (int i = 0; i < rows.size(); ++i) {
        for (int j = 0; j < rows[i].size(); ++j) {
            const QTextTableCell cell = table->cellAt(i, j);
            const size_t first = size_t(cell.column());
            // The last column spanned: a cell at column 1 with a span of 2 ends at column 2, and a
            // single cell ends where it starts.
            const size_t last = first + size_t(cell.columnSpan()) - 1;
            const QPair<double, double> across(painter.columnLefts()[first],
                                               painter.columnLefts()[last] + painter.columnWidths()[last]);
            for (const QString &word : rows[i][j].split(QLatin1Char(' '))) {
                // Splitting at spaces also yields pieces of <img> markup and whole directives,
                // which are not printed as words and are left out here.
                if (token.match(word).hasMatch())
                    columnsOf.insert(word, across);
            }
        }
    }
    QVERIFY(!columnsOf.isEmpty());
    // Read together with the table's places before end(), which finishes the PDF that the rest of
    // the test reads.
    const int sliceHeight = formatter.sliceHeight();
    formatter.end();

    QSizeF pageSize;
    const QList<PdfWord> words = PdfReadBack::words(pdf, &pageSize);
    QVERIFY(!words.isEmpty());
    const int pages = formatter.paintedPageCount();
    // The formatter's own count must agree with the file, since the loop over page images below
    // runs to that number.
    QCOMPARE(PdfReadBack::pageCount(pdf), pages);
    // Device pixels to points; content runs from 25 pixels below the top for the slice height.
    const double scale = pageSize.width() / formatter.deviceWidth();
    // At 96 pixels and 72 points to the inch the scale is 0.75, so the 25 pixels above the content
    // are 18.75 points.
    const double contentTop = 25 * scale;
    const double contentBottom = (25 + sliceHeight) * scale;
    // Glyph boxes reach a little beyond their lines, which overlap their neighbours.
    const double slack = 3 * scale;

    QHash<QString, PdfWord> seen;
    QSet<int> pagesWithCells;
    // Pages count from 1, so 0 means that no heading was found and fails the check for page 1
    // below.
    int headingPage = 0;
    for (const PdfWord &word : words) {
        if (word.text == QLatin1String("Heading"))
            headingPage = word.page;
        // The heading, the header text and the page numbers do not have the form of a cell word
        // and are passed over.
        if (!token.match(word.text).hasMatch())
            continue;
        const QString where = QStringLiteral("%1 on page %2 at %3,%4-%5,%6")
                                  .arg(word.text).arg(word.page)
                                  .arg(word.box.left()).arg(word.box.top())
                                  .arg(word.box.right()).arg(word.box.bottom());
        // Three things can go wrong with a word's presence: a stray one belongs to no cell, a
        // doubled one was printed on both sides of a page break, and a missing one is caught by
        // the loop after this.
        QVERIFY2(columnsOf.contains(word.text), qPrintable("stray " + where));
        QVERIFY2(!seen.contains(word.text), qPrintable("twice " + where));
        seen.insert(word.text, word);
        pagesWithCells << word.page;
        QVERIFY2(word.box.left() >= 0 && word.box.right() <= pageSize.width(), qPrintable(where));
        QVERIFY2(word.box.top() >= contentTop - slack && word.box.bottom() <= contentBottom + slack,
                 qPrintable("outside the content " + where));
        const QPair<double, double> across = columnsOf.value(word.text);
        // The edges are converted to points before comparing, with half a point allowed for
        // rounding and glyph overhang.
        QVERIFY2(word.box.left() >= across.first * scale - 0.5
                     && word.box.right() <= across.second * scale + 0.5,
                 qPrintable(QStringLiteral("outside columns %1-%2: ")
                                .arg(across.first * scale).arg(across.second * scale) + where));
    }
    for (auto it = columnsOf.constBegin(); it != columnsOf.constEnd(); ++it)
        QVERIFY2(seen.contains(it.key()), qPrintable("missing " + it.key()));

    // The pages as pictures, a device pixel to an image pixel.
    const auto isPicture = [](QRgb pixel) {
        // Green has to stand well above red and blue, so black text, grey frame lines and the
        // smoothed edges of either, with three nearly equal parts, are not taken for a picture.
        return qRed(pixel) < 60 && qBlue(pixel) < 60 && qGreen(pixel) > 90 && qGreen(pixel) < 170;
    };
    // Rounded inwards, so that the count of dark pixels stays within the table.
    const int tableLeft = qCeil(painter.left());
    const int tableRight = qFloor(painter.right());
    int pictureLines = 0;
    int lowestPictureOnFirstPage = -1;
    for (int page = 1; page <= pages; ++page) {
        // At 96 dots per inch an image row is a device pixel row, so y can be compared with 25 and
        // the slice height directly. RGB32 guarantees the four bytes per pixel that the cast of
        // the scan line below assumes.
        const QImage image =
            PdfReadBack::pageImage(pdf, page, 96).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!image.isNull());
        QVERIFY(qAbs(image.width() - formatter.deviceWidth()) <= 1);
        // Lines of pixels dark across the table: its frame's and its cells' borders.
        QList<int> frameLines;
        bool hasPicture = false;
        for (int y = 0; y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            const bool picture = std::any_of(line, line + image.width(), isPicture);
            const int dark = int(std::count_if(line + tableLeft, line + tableRight,
                                               [](QRgb pixel) { return qGray(pixel) < 160; }));
            // Nine tenths of the width must be dark: 540 pixels in a table 600 wide. The gaps
            // between letters keep a line of text far below that, while small gaps in a frame are
            // tolerated.
            if (dark > 0.9 * (tableRight - tableLeft))
                frameLines << y;
            if (!picture)
                continue;
            hasPicture = true;
            // Counts a row of pixels once however much of it is picture, which is why the cases
            // place their pictures one below the other.
            ++pictureLines;
            // Rows are visited from top to bottom, so the value left at the end is the lowest.
            if (page == 1)
                lowestPictureOnFirstPage = y;
            QVERIFY2(y >= 25 - 1 && y <= 25 + sliceHeight + 1,
                     qPrintable(QStringLiteral("picture outside the content on page %1 at %2")
                                    .arg(page).arg(y)));
        }
        // Thinner borders are rounded to no line, so a frame is demanded only from half a pixel
        // upwards. Each page must show one, also where a row continues from the page before.
        if (borderWidth >= 0.5)
            QVERIFY2(!frameLines.isEmpty(),
                     qPrintable(QStringLiteral("no frame on page %1").arg(page)));
        QVERIFY2(hasPicture || pagesWithCells.contains(page),
                 qPrintable(QStringLiteral("no table on page %1").arg(page)));
        for (const PdfWord &word : words) {
            if (word.page != page)
                continue;
            // Word boxes are in points and are divided by the scale to get pixels. A line may
            // touch the outermost pixel of a box, top or bottom, but not run through it.
            for (int y : qAsConst(frameLines)) {
                QVERIFY2(y <= word.box.top() / scale + 1 || y >= word.box.bottom() / scale - 1,
                         qPrintable(QStringLiteral("frame line at %1 through %2 on page %3")
                                        .arg(y).arg(word.text).arg(page)));
            }
        }
    }
    // Each picture drawn, or part of one cut by a page break, may gain or lose a line at
    // its edges.
    QVERIFY2(qAbs(pictureLines - pictureHeights) <= pictures,
             qPrintable(QStringLiteral("%1 lines of pictures for %2")
                            .arg(pictureLines)
                            .arg(pictureHeights)));
    if (heading)
        QCOMPARE(headingPage, 1);
    // Only a first cell with words has this name; where the table starts with nothing but a
    // picture, the picture check below does this job.
    if (heading && seen.contains(QStringLiteral("r0c0w0")))
        QCOMPARE(seen.value(QStringLiteral("r0c0w0")).page, headingPage);
    // A first row holding a picture higher than a page fills the first page to its foot.
    if (rows.first().join(QLatin1Char(' ')).contains(QLatin1String("%TALL%")))
        QVERIFY2(lowestPictureOnFirstPage >= 25 + sliceHeight - 3,
                 qPrintable(QStringLiteral("the first page's picture ends at %1, its content at %2")
                                .arg(lowestPictureOnFirstPage)
                                .arg(25 + sliceHeight)));

    // Each cell's words read in order: down the pages, down each page, along each line.
    for (auto it = seen.constBegin(); it != seen.constEnd(); ++it) {
        const QRegularExpressionMatch match = token.match(it.key());
        // The first word of a cell has none before it to be compared with.
        if (match.captured(3).toInt() == 0)
            continue;
        const QString previousName = QStringLiteral("r%1c%2w%3")
                                         .arg(match.captured(1), match.captured(2))
                                         .arg(match.captured(3).toInt() - 1);
        // The word before is sure to be there, because the check for missing words has already
        // passed.
        const PdfWord previous = seen.value(previousName);
        const PdfWord word = it.value();
        // Words on one line may differ slightly in height, so tops less than a point apart count
        // as level and the left edge decides.
        const bool sameLine = word.page == previous.page
                              && qAbs(word.box.top() - previous.box.top()) < 1;
        const bool after = word.page > previous.page
                           || (word.page == previous.page && word.box.top() > previous.box.top() + 1)
                           || (sameLine && word.box.left() > previous.box.left());
        QVERIFY2(after, qPrintable(previousName + " then " + it.key()));
    }
    // Compares the number of drawn images, so a picture cut more often than needed fails even when
    // all its lines are on the paper.
    QCOMPARE(PdfReadBack::imageCount(pdf), pictures);
}

void TestReportTables::cellLinesAreSpacedAsTheTextDocumentSpacesThem_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("text");
    // Fifteen sentences are enough to wrap at the width used, in each of the styles.
    const QString words = QStringLiteral("Inflatable castle cleaned and checked. ").repeated(15);
    QTest::newRow("plain") << 0 << words;
    QTest::newRow("bold") << 1 << words;
    QTest::newRow("underlined") << 2 << words;
    QTest::newRow("large") << 4 << words;
    // These lines end at forced breaks, not where the width runs out.
    QTest::newRow("line breaks") << 0 << QStringLiteral("Fairfield<br>Leeds<br>Springvale");
}

// A cell's lines are where the text document puts them, laid out at the same width: the same
// number of lines, each at the same height, and the same height for the whole cell.
void TestReportTables::cellLinesAreSpacedAsTheTextDocumentSpacesThem()
{
    QFETCH(int, style);
    QFETCH(QString, text);

    InspectableReportFormatter formatter;
    formatter.begin("", "");
    formatter.addTable(rowsOf({{text}}, style), 0, 217, 237, 255, 0);
    QTextTable *table = formatter.lastTable();
    QVERIFY(table);
    QTextDocument *document = table->document();
    // A fixed width makes the text document wrap the long texts; the other layout is later given
    // the width that results from it.
    document->setTextWidth(500);
    const QTextTableCell cell = table->cellAt(0, 0);
    const QTextBlock block = document->findBlock(cell.firstPosition());
    // The following block must start beyond the cell, so the cell is a single block and one
    // block's height and lines describe it fully.
    QCOMPARE(block.next().position() > cell.lastPosition(), true);
    // Asking for the block's place lays the document out.
    const double expectedHeight = document->documentLayout()->blockBoundingRect(block).height();
    const QTextLayout *reference = block.layout();
    // With one line there would be no spacing to compare.
    QVERIFY(reference->lineCount() > 1);

    Kalvex::ReportCellLayout content(cell, document);
    // Uses the width the document really gave its lines, after margins, padding and border. With
    // another width the words could wrap elsewhere and the line counts would differ for no fault
    // in the spacing.
    const double height = content.layOut(reference->lineAt(0).width());
    const auto spans = content.unbreakableSpans();
    // Each line is one span that a page break may not cut, and a span's first value is its top.
    // Reference tops are taken relative to the first line to match.
    QCOMPARE(int(spans.size()), reference->lineCount());
    for (int i = 0; i < reference->lineCount(); ++i)
        QCOMPARE(spans[size_t(i)].first, reference->lineAt(i).y() - reference->lineAt(0).y());
    QCOMPARE(height, expectedHeight);
}

void TestReportTables::framesAreDrawnInWholePixels_data()
{
    QTest::addColumn<double>("borderWidth");
    QTest::addColumn<bool>("lines");
    // The program's width: the text document rounds it to no line at all.
    QTest::newRow("0.2") << 0.2 << false;
    QTest::newRow("1") << 1.0 << true;
}

// Printed and rendered: between two cells of a row, the page shows a frame line only where the
// border is at least half a pixel wide.
void TestReportTables::framesAreDrawnInWholePixels()
{
    QFETCH(double, borderWidth);
    QFETCH(bool, lines);

    const QString pdf = m_dir.filePath(QStringLiteral("Frames_%1.pdf").arg(QTest::currentDataTag()));
    InspectableReportFormatter formatter;
    formatter.tableBorderWidth = borderWidth;
    formatter.begin(pdf.toStdString(), "");
    formatter.addTable(rowsOf({{"Springvale", "12.50"}, {"Leeds", "7.25"}}), 0, 217, 237, 255, 0);
    QTextTable *table = formatter.lastTable();
    QVERIFY(table);
    // Gives the place of the gap between the columns, taken from the table while the document is
    // still in use and before end() finishes the file.
    const Kalvex::ReportTablePainter painter({table}, formatter.currentDocument()->textWidth());
    formatter.end();

    const QImage page = PdfReadBack::pageImage(pdf, 1, 96);
    QVERIFY(!page.isNull());
    QVERIFY(qAbs(page.width() - formatter.deviceWidth()) <= 1);
    // The gap between the columns, level with the middle of the first row's text.
    QSizeF pageSize;
    const QList<PdfWord> words = PdfReadBack::words(pdf, &pageSize);
    QVERIFY(!words.isEmpty());
    // The first word must be the one in the first cell, since its height on the page is used to
    // pick the row of pixels to look at.
    QCOMPARE(words.first().text, QStringLiteral("Springvale"));
    // From points to image pixels: the middle of the word as a share of the page's height, times
    // the height of the image.
    const int y = qRound(words.first().box.center().y() * page.height() / pageSize.height());
    const int gap = qFloor(painter.columnLefts()[1]);
    // Starts at white and keeps the darkest of six pixels around the start of the second column.
    // The cell padding of 5 on either side keeps letters out of this stretch, so only a border can
    // darken it.
    int darkest = 255;
    for (int x = gap - 3; x <= gap + 2; ++x)
        darkest = std::min(darkest, qGray(page.pixel(x, y)));
    // The limits lie apart on purpose: a faint line between 220 and 250 passes neither way, so a
    // half-drawn border fails in both cases.
    if (lines)
        QVERIFY2(darkest < 220, qPrintable(QString::number(darkest)));
    else
        QVERIFY2(darkest > 250, qPrintable(QString::number(darkest)));
}
