// The HTML report formatter: paragraphs, headings, images, sections, page slicing, page
// hooks and the PDF it prints.

#include "InspectableReportFormatter.h"
#include "PdfReadBack.h"
#include "RecordingReportFormatter.h"
#include "ReportCellDirective.h"
#include "ReportStyle.h"
#include "ReportTableGrid.h"
#include "TestEnvironment.h"
#include "TestImages.h"

#include <QtCrypto>
#include <QtTest>

#include <QApplication>
#include <QPageLayout>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>

namespace {

using TestImages::pngBytes;

// Passed for all three background components, so 255, 255, 255 gives a white background.
const int White = 255;

// Paragraph with black text on white.
void addPlainParagraph(Kalvex::ReportFormatter &formatter, const std::string &text, int style = 0)
{
    // The argument order is text, centred, indent, background red, green and blue, style, then
    // text red, green and blue. The style sits between the two colours, so a swapped argument
    // still compiles and just changes the look.
    formatter.addParagraph(text, false, 0, White, White, White, style, 0, 0, 0);
}

// Row numbers are printed from 1 while the vector counts from 0: index 0 holds "Row 1" and "10",
// index 149 holds "Row 150" and "1500". The tests that search a PDF for rows depend on this shift.
// The style applies to the first column; the second stays plain.
std::vector<ReportTableRow> numberedRows(int count, int style = 0)
{
    std::vector<ReportTableRow> rows;
    for (int i = 0; i < count; ++i) {
        ReportTableRow row;
        row.addCell("Row " + std::to_string(i + 1), -1, style);
        row.addCell(std::to_string((i + 1) * 10), 30, 0);
        rows.push_back(row);
    }
    return rows;
}

// Numbered rows whose second column is one cell, "Spanning cell", merged down all of them.
std::vector<ReportTableRow> rowsBesideSpanningCell(int count)
{
    // The count must be at least 1, because the first row is written to without a check. The texts
    // in the first column stay as they were, so each row can still be found by its number.
    std::vector<ReportTableRow> rows = numberedRows(count);
    rows[0].cells[1] = "Spanning cell";
    // Starts at the second row: the first holds the text that the keyword cells below it join.
    for (int row = 1; row < count; ++row)
        rows[size_t(row)].cells[1] = Kalvex::ReportCellDirective::MergeColumnKeyword;
    return rows;
}

// A row's number as its first cell prints it, in text whose line breaks became spaces.
QRegularExpression rowPattern(int row)
{
    // The word boundaries keep "Row 1" from matching inside "Row 10" or "Row 150". The space must
    // be a plain one, which is why page texts are mostly passed through simplified() first.
    return QRegularExpression(QStringLiteral("\\bRow %1\\b").arg(row));
}

// The first text fragment of a block.
QTextFragment firstFragment(const QTextBlock &block)
{
    // A block without text gives a default fragment whose text is empty, so a caller comparing it
    // with the expected text gets a failed check rather than a crash.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().isValid())
            return it.fragment();
    }
    return QTextFragment();
}

// Measures the whole sheet, margins included, in pixels at the printer's own resolution. Expected
// image widths are worked out from it, so they hold at any resolution.
int paperWidth(const QPrinter *printer)
{
    return printer->pageLayout().fullRectPixels(printer->resolution()).width();
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data fills the rows
// for the test of the same name. Tests build their own formatters, so the temporary folder is the
// one thing they share. Most either look at the document in memory before end(), or call end() and
// read the PDF back.
class TestReportFormatter : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void tableRowKeepsCellsWidthsAndStylesTogether();
    void styleCodesGiveFonts_data();
    void styleCodesGiveFonts();
    void headingsHaveTheirSizesColoursAndPlacement_data();
    void headingsHaveTheirSizesColoursAndPlacement();
    void paragraphsSkipEmptyTextAndTakeBreaksAndMarkup();
    void imagesAreSizedBetweenTheMargins();
    void imageDataIsNumberedAcrossReports();
    void reportHeadIsLogoFollowedByCaption();
    void programFormatterHasItsPageAndMargins();

    void longTableIsSlicedOverPagesWithHooks();
    void tableLongerThanOnePartKeepsJoinedRowsTogether();
    void cellSpanningMoreThanAPageBreaksBetweenRows();
    void cellSpanningMoreRowsThanAPartHoldsGoesOnInTheNext();
    void sectionsStartOnNewPages_data();
    void sectionsStartOnNewPages();
    void secondReportDropsTheFirst();
    void pdfReadsBackWithTitleHeadingAndCell();
    void missingFolderIsCreatedAndUnwritableFileIsSkipped();
    void recordingFormatterRecordsOperationsInOrder();

private:
    // Lives as long as the test object and is deleted with it. Tests that write into it use
    // different file names; the rows of one data-driven test reuse a name and overwrite the file.
    QTemporaryDir m_dir;
};

void TestReportFormatter::init()
{
    // Runs before each test function and each data row. When a check fails here, Qt Test does not
    // run the test that would follow, so no test works with a folder that could not be made.
    QVERIFY(m_dir.isValid());
}

void TestReportFormatter::tableRowKeepsCellsWidthsAndStylesTogether()
{
    // A row is three parallel lists, and index i in each belongs to the same cell. The third cell
    // has empty text to show that it still takes its place: dropping it would shift the widths and
    // styles of later cells.
    ReportTableRow row;
    row.addCell("Venue", -1, 1);
    row.addCell("Sales", 30, 0);
    row.addCell("", 70, 4);
    QCOMPARE(row.cells, (std::vector<std::string> {"Venue", "Sales", ""}));
    QCOMPARE(row.widths, (std::vector<int> {-1, 30, 70}));
    QCOMPARE(row.styles, (std::vector<int> {1, 0, 4}));
}

// Codes 5 and 6 shrink paragraphs to 6 and 7 points but leave table cells at 9, which is why the
// two sizes have separate columns.
void TestReportFormatter::styleCodesGiveFonts_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("paragraphSize");
    QTest::addColumn<int>("cellSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("underlined");

    QTest::newRow("0 plain") << 0 << 9 << 9 << false << false;
    QTest::newRow("1 bold") << 1 << 9 << 9 << true << false;
    QTest::newRow("2 underlined") << 2 << 9 << 9 << false << true;
    QTest::newRow("3 bold underlined") << 3 << 9 << 9 << true << true;
    QTest::newRow("4 large") << 4 << 12 << 12 << false << false;
    QTest::newRow("5 small paragraph") << 5 << 6 << 9 << false << false;
    QTest::newRow("6 smaller paragraph") << 6 << 7 << 9 << false << false;
    // Codes are whole values, not bit flags: 17 has the lowest bit set and -1 has all bits set,
    // yet both must come out plain at 9 points.
    QTest::newRow("other code") << 17 << 9 << 9 << false << false;
    QTest::newRow("negative code") << -1 << 9 << 9 << false << false;
}

// Puts the same style code through a paragraph and a table cell, and reads the fonts from the
// document in memory. end() is not called, so nothing is printed.
void TestReportFormatter::styleCodesGiveFonts()
{
    QFETCH(int, style);
    QFETCH(int, paragraphSize);
    QFETCH(int, cellSize);
    QFETCH(bool, bold);
    QFETCH(bool, underlined);

    InspectableReportFormatter formatter;
    formatter.begin("", "");
    addPlainParagraph(formatter, "Paragraph text", style);
    const QTextFragment paragraph = firstFragment(formatter.currentDocument()->lastBlock());
    QCOMPARE(paragraph.text(), QStringLiteral("Paragraph text"));
    // QCOMPARE needs the same type on both sides, and Qt gives point sizes as qreal, so the
    // integer from the data row is converted.
    QCOMPARE(paragraph.charFormat().fontPointSize(), qreal(paragraphSize));
    // Compares "heavier than normal" with the expected flag, so one line covers both the bold and
    // the plain rows without fixing an exact weight.
    QCOMPARE(paragraph.charFormat().fontWeight() > QFont::Normal, bold);
    QCOMPARE(paragraph.charFormat().fontUnderline(), underlined);
    QCOMPARE(paragraph.charFormat().fontFamily(), QStringLiteral("Arial"));

    ReportTableRow row;
    row.addCell("Cell text", -1, style);
    formatter.addTable({row}, 0, 217, 237, 255, 0);
    // The cell is reached through the table, because the last block of a document that ends in a
    // table is the one after it, not the cell's.
    const QTextBlock cellBlock = formatter.lastTable()->cellAt(0, 0).firstCursorPosition().block();
    const QTextFragment cell = firstFragment(cellBlock);
    QCOMPARE(cell.text(), QStringLiteral("Cell text"));
    QCOMPARE(cell.charFormat().fontPointSize(), qreal(cellSize));
    QCOMPARE(cell.charFormat().fontWeight() > QFont::Normal, bold);
    QCOMPARE(cell.charFormat().fontUnderline(), underlined);

    // Checks the size functions against the same data row, so the sizes they give and the sizes
    // found in the document cannot drift apart.
    QCOMPARE(Kalvex::ReportStyle::paragraphPointSize(style), paragraphSize);
    QCOMPARE(Kalvex::ReportStyle::cellPointSize(style), cellSize);
}

void TestReportFormatter::headingsHaveTheirSizesColoursAndPlacement_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<int>("indent");

    // The placements differ on purpose: one heading is centred without indent, one is indented but
    // not centred, and one has neither, so the two settings are seen apart.
    QTest::newRow("heading 1 centred") << 1 << 20 << true << 0;
    QTest::newRow("heading 2 indented") << 2 << 14 << false << 2;
    QTest::newRow("heading 3") << 3 << 12 << false << 0;
}

void TestReportFormatter::headingsHaveTheirSizesColoursAndPlacement()
{
    QFETCH(int, level);
    QFETCH(int, pointSize);
    QFETCH(bool, centred);
    QFETCH(int, indent);

    InspectableReportFormatter formatter;
    formatter.begin("", "");
    using Heading = void (Kalvex::ReportFormatter::*)(const std::string &, bool, int, int, int,
                                                      int, int, int, int);
    // The three heading methods share one signature, so a table of member pointers lets one test
    // body serve them all. They take no style argument, unlike addParagraph.
    const Heading headings[] = {&Kalvex::ReportFormatter::addHeading1,
                                &Kalvex::ReportFormatter::addHeading2,
                                &Kalvex::ReportFormatter::addHeading3};
    // Levels count from 1 and the array from 0: level 2 picks index 1, addHeading2. A data row
    // with a level outside 1 to 3 would read past the array.
    const Heading addHeading = headings[level - 1];
    (formatter.*addHeading)("Staff <i>hours</i>", centred, indent, 10, 20, 30, 200, 0, 50);

    QTextDocument *document = formatter.currentDocument();
    const QTextBlock block = document->lastBlock();
    QCOMPARE(block.text(), QStringLiteral("Staff hours"));
    const QTextBlockFormat format = block.blockFormat();
    // The left margin of 65 and the right margin of 60 are the same for paragraphs and images.
    // Together they make the 125 pixels that the image test takes off the paper width.
    QCOMPARE(format.leftMargin(), 65.0);
    QCOMPARE(format.rightMargin(), 60.0);
    QCOMPARE(format.indent(), indent);
    // The alignment value can hold vertical flags too, so it is masked down to the horizontal part
    // before comparing.
    QCOMPARE(format.alignment() & Qt::AlignHorizontal_Mask,
             centred ? Qt::AlignHCenter : Qt::AlignLeft);
    QCOMPARE(format.background().color(), QColor(10, 20, 30));
    // A brush that was never set also has a colour, but its style is NoBrush. Checking for a solid
    // pattern shows that the background is really filled.
    QCOMPARE(format.background().style(), Qt::SolidPattern);
    // The change to italics splits the heading into two fragments, "Staff " and "hours". Size and
    // colour are read from the first.
    const QTextFragment fragment = firstFragment(block);
    QCOMPARE(fragment.charFormat().fontPointSize(), qreal(pointSize));
    QCOMPARE(fragment.charFormat().foreground().color(), QColor(200, 0, 50));
    QCOMPARE(fragment.charFormat().fontFamily(), QStringLiteral("Arial"));
    // The markup in a heading takes effect.
    QTextBlock::iterator it = block.begin();
    // Steps past "Staff " to the fragment that was inside the italic tags.
    ++it;
    QVERIFY(it.fragment().charFormat().fontItalic());

    // An empty heading still adds its block.
    const int blocks = document->blockCount();
    (formatter.*addHeading)("", false, 0, 255, 255, 255, 0, 0, 0);
    // Headings differ from paragraphs here: addParagraph with empty text leaves the block count
    // unchanged.
    QCOMPARE(document->blockCount(), blocks + 1);
}

void TestReportFormatter::paragraphsSkipEmptyTextAndTakeBreaksAndMarkup()
{
    InspectableReportFormatter formatter;
    formatter.begin("", "");
    QTextDocument *document = formatter.currentDocument();
    // Counted after begin(), since a new text document already holds one block. The checks below
    // look at the change, not at a fixed number.
    const int blocks = document->blockCount();

    addPlainParagraph(formatter, "");
    QCOMPARE(document->blockCount(), blocks);

    addPlainParagraph(formatter, "<br>", 4);
    QCOMPARE(document->blockCount(), blocks + 1);
    const QTextBlock empty = document->lastBlock();
    QVERIFY(empty.text().isEmpty());
    // Style 4 would give 12 points, but a paragraph that is just a line break stays at 9, so the
    // height of a blank line does not depend on the style passed in.
    QCOMPARE(empty.charFormat().fontPointSize(), 9.0);
    QCOMPARE(empty.blockFormat().leftMargin(), 65.0);

    // Each colour has unequal parts so that a mix-up shows: 255, 240, 200 must arrive as the
    // background and 0, 0, 128 as the text colour, with the style code 0 between them.
    formatter.addParagraph("Total <b>42</b>", true, 1, 255, 240, 200, 0, 0, 0, 128);
    const QTextBlock paragraph = document->lastBlock();
    QCOMPARE(paragraph.text(), QStringLiteral("Total 42"));
    QCOMPARE(paragraph.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(paragraph.blockFormat().indent(), 1);
    QCOMPARE(paragraph.blockFormat().background().color(), QColor(255, 240, 200));
    QTextBlock::iterator it = paragraph.begin();
    QCOMPARE(it.fragment().charFormat().foreground().color(), QColor(0, 0, 128));
    // The weight is an int, so the enum value is cast to match. This is the fragment "Total ",
    // which must stay normal although bold markup follows it.
    QCOMPARE(it.fragment().charFormat().fontWeight(), int(QFont::Normal));
    ++it;
    QCOMPARE(it.fragment().text(), QStringLiteral("42"));
    QVERIFY(it.fragment().charFormat().fontWeight() > QFont::Normal);

    // A text is read up to its first NUL byte.
    addPlainParagraph(formatter, std::string("Visible\0hidden", 14));
    // The length of 14 counts 7 letters, the NUL and 6 more letters. Without it the string
    // constructor would stop at the NUL, and the formatter would never be handed the hidden part.
    QCOMPARE(document->lastBlock().text(), QStringLiteral("Visible"));
}

void TestReportFormatter::imagesAreSizedBetweenTheMargins()
{
    // The picture named here does not exist. The width comes from the paper and the percentage, so
    // the layout can be checked without loading a file.
    InspectableReportFormatter formatter;
    formatter.begin("", "");
    addPlainParagraph(formatter, "Before the picture");
    QTextDocument *document = formatter.currentDocument();
    // Taken after the paragraph, so that a block added by addImage would show as a difference.
    const int blocks = document->blockCount();
    formatter.addImage(":/no/such/picture.png", 50, true);

    // The image joins the last block, which takes the image's block format.
    QCOMPARE(document->blockCount(), blocks);
    const QTextBlock block = document->lastBlock();
    QCOMPARE(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(block.blockFormat().leftMargin(), 65.0);
    QCOMPARE(block.blockFormat().rightMargin(), 60.0);
    QTextImageFormat image;
    // The block also holds the text "Before the picture", so the image has to be searched for. If
    // none were found, the format would keep its empty name and the name check would fail.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().isImageFormat())
            image = it.fragment().charFormat().toImageFormat();
    }
    QCOMPARE(image.name(), QStringLiteral(":/no/such/picture.png"));
    // The percentage applies to the space between the margins: on paper 794 pixels wide, 50
    // percent of 794 - 125 is 334.5 pixels.
    QCOMPARE(image.width(), (paperWidth(formatter.printer) - 125) / 2.0);
    // With just a width set, Qt works out the height from the picture's own proportions; a fixed
    // height could distort it.
    QVERIFY(!image.hasProperty(QTextFormat::ImageHeight));
}

void TestReportFormatter::imageDataIsNumberedAcrossReports()
{
    // One formatter writes both reports, because the point is that begin() does not restart the
    // image numbers. Each report adds two pictures, so the second must go on with 3 and 4.
    InspectableReportFormatter formatter;
    const QByteArray red = pngBytes(40, 20, Qt::red);
    QStringList names;
    for (int report = 0; report < 2; ++report) {
        formatter.begin(m_dir.filePath("Pictures.pdf").toStdString(), "");
        formatter.addImageData(red, 100);
        formatter.addImageData(pngBytes(10, 10, Qt::blue), 25);
        // The document is walked before end(), while it is still the current one. Names are
        // collected in document order, which is the order the images were added.
        QTextDocument *document = formatter.currentDocument();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (!it.fragment().charFormat().isImageFormat())
                    continue;
                const QTextImageFormat image = it.fragment().charFormat().toImageFormat();
                names << image.name();
                // Registered with the section, so that it is painted.
                QVERIFY(!document->resource(QTextDocument::ImageResource, QUrl(image.name()))
                             .isNull());
            }
        }
        formatter.end();
    }
    QCOMPARE(names, (QStringList {"mydata://image1.png", "mydata://image2.png",
                                  "mydata://image3.png", "mydata://image4.png"}));
}

void TestReportFormatter::reportHeadIsLogoFollowedByCaption()
{
    InspectableReportFormatter formatter;
    formatter.begin("", "");
    formatter.addImageWithCaption(":/TARNCommon/TARNLogo", "Daily Sales Report", 25);
    QTextDocument *document = formatter.currentDocument();
    // The head goes into the section's first block: the image, then the caption.
    const QTextBlock block = document->firstBlock();
    // Image and caption share one block, so the caption is the fragment right after the image and
    // no new block is looked for.
    QTextBlock::iterator it = block.begin();
    QVERIFY(it.fragment().charFormat().isImageFormat());
    const QTextImageFormat logo = it.fragment().charFormat().toImageFormat();
    QCOMPARE(logo.name(), QStringLiteral(":/TARNCommon/TARNLogo"));
    // The logo is a tenth of the paper width less 150, not less the 125 used by addImage: on paper
    // 794 pixels wide it is 64.4 pixels.
    QCOMPARE(logo.width(), (paperWidth(formatter.printer) - 150) * 0.1);
    ++it;
    QCOMPARE(it.fragment().text(), QStringLiteral("Daily Sales Report"));
    // The last argument of addImageWithCaption is the caption's point size, unlike addImage, where
    // the number after the name is a width in percent.
    QCOMPARE(it.fragment().charFormat().fontPointSize(), 25.0);
    QCOMPARE(block.blockFormat().leftMargin(), 65.0);
}

void TestReportFormatter::programFormatterHasItsPageAndMargins()
{
    TARNHtmlReportFormatter portrait(QPrinter::Portrait);
    TARNHtmlReportFormatter landscape(QPrinter::Landscape);
    // An inch is 25.4 mm, so this turns the A4 sizes in millimetres into pixels at whatever
    // resolution the printer has.
    const double dotsPerMm = portrait.printer->resolution() / 25.4;
    // Device sizes are whole pixels, so up to one pixel of difference is allowed: at 96 dots per
    // inch, 210 mm is 793.7 pixels.
    QVERIFY(qAbs(portrait.deviceWidth() - 210 * dotsPerMm) <= 1.0);
    QVERIFY(qAbs(portrait.deviceHeight() - 297 * dotsPerMm) <= 1.0);
    QCOMPARE(landscape.deviceWidth(), portrait.deviceHeight());
    QCOMPARE(landscape.deviceHeight(), portrait.deviceWidth());
    // Full page mode puts the origin at the corner of the paper instead of the printable area, so
    // positions and margins are measured from the paper's edge.
    QVERIFY(portrait.printer->fullPage());

    // Top 20 and footer reserve 40: each page shows the page height less 80 pixels.
    InspectableReportFormatter formatter;
    QCOMPARE(formatter.sliceHeight(), formatter.deviceHeight() - 80);
}

void TestReportFormatter::longTableIsSlicedOverPagesWithHooks()
{
    const QString pdf = m_dir.filePath("LongTable.pdf");
    InspectableReportFormatter formatter;
    // Needed for the "Page N" check further down, which looks for the number in the text of each
    // page.
    formatter.writePageNumbers = true;
    formatter.begin(pdf.toStdString(), "");
    formatter.addImageWithCaption(":/TARNCommon/TARNLogo", "Long Report", 25);
    // The large style makes the rows taller, which helps 150 of them fill the three or more pages
    // that the test needs to see first, middle and last pages.
    formatter.addTable(numberedRows(150, Kalvex::ReportStyle::Large), 0, 217, 237, 255, 0);
    formatter.end();

    const int pages = formatter.paintedPageCount();
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    // The formatter's own count is compared with the finished file, so a blank or lost page shows
    // up as a difference.
    QCOMPARE(PdfReadBack::pageCount(pdf), pages);

    // No header on the first page; a header and a footer on every later page, with the page
    // index over the whole report.
    QStringList expected {"footer 0"};
    // For three pages the log must read footer 0, header, footer 1, header, footer 2. The hooks
    // count pages from 0, while the printed page numbers start at 1.
    for (int page = 1; page < pages; ++page)
        expected << "header" << QStringLiteral("footer %1").arg(page);
    QCOMPARE(formatter.hookLog, expected);

    // Every row is printed whole on exactly one page (a row cut by a page boundary would
    // show on two), in order, the first on the first page and the last on the last.
    QStringList pageTexts;
    // PdfReadBack counts pages from 1 and the list from 0. simplified() turns line breaks into
    // single spaces, which rowPattern needs to match.
    for (int page = 1; page <= pages; ++page) {
        pageTexts << PdfReadBack::text(pdf, page, page).simplified();
        QVERIFY2(pageTexts.last().contains(QStringLiteral("Page %1").arg(page)),
                 qPrintable(QStringLiteral("page %1").arg(page)));
    }
    int previousPage = 0;
    for (int row = 1; row <= 150; ++row) {
        // Collects all pages showing the row rather than stopping at the first, so that both a
        // lost row (0 pages) and a cut row (2 pages) are caught.
        QList<int> pagesWithRow;
        for (int page = 0; page < pages; ++page) {
            if (pageTexts[page].contains(rowPattern(row)))
                pagesWithRow << page;
        }
        QVERIFY2(pagesWithRow.size() == 1, qPrintable(QStringLiteral("row %1 on %2 pages")
                                                          .arg(row).arg(pagesWithRow.size())));
        // Many rows share a page, so the page may stay the same from row to row but must not go
        // back.
        QVERIFY(pagesWithRow.first() >= previousPage);
        previousPage = pagesWithRow.first();
    }
    QVERIFY(pageTexts.first().contains(rowPattern(1)));
    QVERIFY(pageTexts.last().contains(rowPattern(150)));
}

void TestReportFormatter::tableLongerThanOnePartKeepsJoinedRowsTogether()
{
    // A long table is kept in parts; here the row where the second part would start joins
    // the row above, and so does a row well inside the second part.
    const int parts = InspectableReportFormatter::tablePartRows;
    // Sized from the formatter's constant so that the table passes two part lengths whatever its
    // value, with 20 rows over.
    const int rowCount = 2 * parts + 20;
    // Counted from 0, so this is the row right after the first full part. Printed numbers are one
    // higher.
    const int joinAtBoundary = parts;
    const int joinInside = parts + 10;
    std::vector<ReportTableRow> rows = numberedRows(rowCount);
    // The keyword replaces the text that held the row number, so these two rows must not be found
    // in the PDF. Their second cells keep their values.
    rows[size_t(joinAtBoundary)].cells[0] = Kalvex::ReportCellDirective::MergeColumnKeyword;
    rows[size_t(joinInside)].cells[0] = Kalvex::ReportCellDirective::MergeColumnKeyword;

    const QString pdf = m_dir.filePath("PartedTable.pdf");
    InspectableReportFormatter formatter;
    formatter.begin(pdf.toStdString(), "");
    addPlainParagraph(formatter, "Before the table");
    formatter.addTable(rows, 0, 217, 237, 255, 1);
    addPlainParagraph(formatter, "After the table");
    // For a table in several parts this gives the first part, even though a paragraph has been
    // added since.
    QTextTable *firstPart = formatter.lastTable();
    QVERIFY(firstPart);
    // The joined row stays in the first part, joined to the row above.
    QCOMPARE(firstPart->rows(), parts + 1);
    // The last regular row, index parts - 1, spans itself and the joined row. Splitting at the
    // usual place would have cut this cell in two, so the part grows by one row.
    QCOMPARE(firstPart->cellAt(parts - 1, 0).rowSpan(), 2);
    formatter.end();

    // Every row that shows a number shows once, in order, between the texts around the
    // table; the header colour is in the first row only, which the first part holds.
    const QString text = PdfReadBack::text(pdf).simplified();
    int previous = text.indexOf(QStringLiteral("Before the table"));
    QVERIFY(previous >= 0);
    for (int row = 1; row <= rowCount; ++row) {
        const QRegularExpression pattern = rowPattern(row);
        const QRegularExpressionMatch match = pattern.match(text);
        // Turns the printed number back into an index before comparing: the joined row at index
        // parts would have been printed as parts + 1.
        if (row - 1 == joinAtBoundary || row - 1 == joinInside) {
            QVERIFY2(!match.hasMatch(), qPrintable(QStringLiteral("row %1").arg(row)));
            continue;
        }
        QVERIFY2(match.hasMatch(), qPrintable(QStringLiteral("row %1").arg(row)));
        QVERIFY2(match.capturedStart() > previous, qPrintable(QStringLiteral("row %1").arg(row)));
        // Searches again from the end of the first match, so a row printed by two parts would be
        // found a second time.
        QVERIFY(!pattern.match(text, match.capturedEnd()).hasMatch());
        previous = match.capturedStart();
    }
    QVERIFY(text.indexOf(QStringLiteral("After the table")) > previous);
    QCOMPARE(PdfReadBack::pageCount(pdf), formatter.paintedPageCount());
}

void TestReportFormatter::cellSpanningMoreThanAPageBreaksBetweenRows()
{
    // The second column of every row joins the first row's: the rows cannot all stay on one
    // page, so they break between rows, each row whole on one page.
    const int rowCount = 150;
    const std::vector<ReportTableRow> rows = rowsBesideSpanningCell(rowCount);

    const QString pdf = m_dir.filePath("SpanningCell.pdf");
    InspectableReportFormatter formatter;
    formatter.begin(pdf.toStdString(), "");
    formatter.addTable(rows, 0, 217, 237, 255, 0);
    // The span covers all 150 rows, so in memory they form one table with one cell. Any break
    // between pages therefore comes from the printing, not from a split into parts.
    QCOMPARE(formatter.lastTable()->cellAt(0, 1).rowSpan(), rowCount);
    formatter.end();

    const int pages = formatter.paintedPageCount();
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    QCOMPARE(PdfReadBack::pageCount(pdf), pages);
    QStringList pageTexts;
    for (int page = 1; page <= pages; ++page)
        pageTexts << PdfReadBack::text(pdf, page, page).simplified();
    QVERIFY(pageTexts.first().contains(QStringLiteral("Spanning cell")));
    // The first page is filled before the next starts: the rows begin on it.
    QVERIFY(pageTexts.first().contains(rowPattern(1)));
    int previousPage = 0;
    for (int row = 1; row <= rowCount; ++row) {
        int onPages = 0;
        int page = 0;
        for (int p = 0; p < pages; ++p) {
            // Counts the matching pages and remembers the last one. Once the count is known to be
            // 1, that is the page the row is on.
            if (pageTexts[p].contains(rowPattern(row))) {
                ++onPages;
                page = p;
            }
        }
        QVERIFY2(onPages == 1, qPrintable(QStringLiteral("row %1 on %2 pages").arg(row).arg(onPages)));
        QVERIFY(page >= previousPage);
        previousPage = page;
    }
}

void TestReportFormatter::cellSpanningMoreRowsThanAPartHoldsGoesOnInTheNext()
{
    // The second column of every row joins the first row's, over more rows than one part of a
    // long table holds: the first part ends at its most rows and the cell goes on in the next,
    // where it counts as the same cell; it prints once, beside every row in order.
    const int partRows = InspectableReportFormatter::tablePartRowsAtMost;
    // The 30 rows over the limit force a second part even though the spanning cell gives no row
    // boundary where the table could be split without cutting it.
    const int rowCount = partRows + 30;
    const std::vector<ReportTableRow> rows = rowsBesideSpanningCell(rowCount);

    const QString pdf = m_dir.filePath("SpanningParts.pdf");
    InspectableReportFormatter formatter;
    formatter.begin(pdf.toStdString(), "");
    formatter.addTable(rows, 0, 217, 237, 255, 0);
    const QList<QTextTable *> parts = formatter.lastTableParts();
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts[0]->rows(), partRows);
    // A text table cell cannot reach into another table, so each part has its own piece of the
    // cell: partRows rows in the first and the remaining 30 in the second.
    QCOMPARE(parts[0]->cellAt(0, 1).rowSpan(), partRows);
    QCOMPARE(parts[1]->cellAt(0, 1).rowSpan(), rowCount - partRows);
    // The grid numbers rows across the parts, so row partRows is the first row of the second part.
    // Asking about the last row must lead back to the cell that starts at row 0.
    const Kalvex::ReportTableGrid grid(parts);
    QCOMPARE(grid.rows(), rowCount);
    const Kalvex::ReportTableGrid::Cell &spanning = grid.cellAt(rowCount - 1, 1);
    QCOMPARE(spanning.row, 0);
    QCOMPARE(spanning.rowSpan, rowCount);
    // At the start of the second part, the second column carries on a cell from above and is not
    // an anchor, while the first column starts a cell of its own.
    QVERIFY(!grid.isAnchor(partRows, 1));
    QVERIFY(grid.isAnchor(partRows, 0));
    formatter.end();

    const QString text = PdfReadBack::text(pdf);
    // The cell has a piece in both parts, so a second copy of its text would show here if each
    // piece printed it.
    QCOMPARE(text.count(QStringLiteral("Spanning cell")), 1);
    // Starts below 0 so that a first row found at the very start of the text still counts as
    // later.
    int previous = -1;
    for (int row = 1; row <= rowCount; ++row) {
        const QRegularExpressionMatch match = rowPattern(row).match(text);
        QVERIFY2(match.hasMatch() && match.capturedStart() > previous,
                 qPrintable(QStringLiteral("row %1").arg(row)));
        QVERIFY(!rowPattern(row).match(text, match.capturedEnd()).hasMatch());
        previous = match.capturedStart();
    }
    QCOMPARE(PdfReadBack::pageCount(pdf), formatter.paintedPageCount());
}

void TestReportFormatter::sectionsStartOnNewPages_data()
{
    QTest::addColumn<QStringList>("plan");
    QTest::addColumn<int>("sectionCount");
    QTest::addColumn<int>("pageCount");

    // "p" adds a paragraph, "t" a table of several pages, "n" starts a new section.
    // A page count of 0 means more pages than sections.
    QTest::newRow("one short section") << QStringList {"p"} << 1 << 1;
    QTest::newRow("one long section") << QStringList {"p", "t"} << 1 << 0;
    QTest::newRow("long then short section") << QStringList {"p", "t", "n", "p"} << 2 << 0;
    // Two new sections in a row leave the second one empty. It still prints a page, so there are
    // three pages, the middle one blank.
    QTest::newRow("empty section between") << QStringList {"p", "n", "n", "p"} << 3 << 3;
    // Starting a section at the very end is not ignored: it makes an empty second section with a
    // page of its own.
    QTest::newRow("new page at the end") << QStringList {"p", "n"} << 2 << 2;
}

void TestReportFormatter::sectionsStartOnNewPages()
{
    QFETCH(QStringList, plan);
    QFETCH(int, sectionCount);
    QFETCH(int, pageCount);

    const QString pdf = m_dir.filePath("Sections.pdf");
    InspectableReportFormatter formatter;
    formatter.begin(pdf.toStdString(), "");
    int section = 0;
    // Holds section indexes from 0, while the printed text counts from 1. Tables are not recorded,
    // as in these plans a table always follows a paragraph in the same section.
    QSet<int> sectionsWithText;
    for (const QString &step : plan) {
        if (step == "p") {
            addPlainParagraph(formatter, QStringLiteral("Section %1 starts").arg(section + 1).toStdString());
            sectionsWithText << section;
        } else if (step == "t") {
            formatter.addTable(numberedRows(120), 0, 217, 237, 255, 0);
        } else if (step == "n") {
            formatter.newPage();
            ++section;
        }
    }
    formatter.end();

    // The sections can still be read after end(); they go away at the next begin().
    const QList<QTextDocument *> sections = formatter.finishedSections();
    QCOMPARE(sections.size(), sectionCount);
    // Each section starts on a page after the last page of the one before (an empty section
    // still takes its page), and no blank page follows the last section.
    const int pages = formatter.paintedPageCount();
    const QList<int> firstPages = formatter.firstPagesOfSections();
    QCOMPARE(firstPages.size(), sectionCount);
    QCOMPARE(firstPages.first(), 0);
    // Strictly greater, because two sections must not share a page, even when one of them is
    // empty.
    for (int s = 1; s < firstPages.size(); ++s)
        QVERIFY(firstPages[s] > firstPages[s - 1]);
    if (pageCount > 0)
        QCOMPARE(pages, pageCount);
    else
        QVERIFY(pages > sectionCount);
    QCOMPARE(PdfReadBack::pageCount(pdf), pages);

    for (int s = 0; s < sections.size(); ++s) {
        // Every page of a section shows its text, and none is left blank between sections.
        const int last = s + 1 < sections.size() ? firstPages[s + 1] : pages;
        // First pages count from 0 and PDF pages from 1, so the next section's first index equals
        // this section's last page number. With first pages 0 and 3 and four pages in all, the
        // first section covers pages 1 to 3 and the second page 4.
        for (int page = firstPages[s] + 1; page <= last && sectionsWithText.contains(s); ++page)
            QVERIFY2(!PdfReadBack::printedText(pdf, page, page).isBlank(),
                     qPrintable(QStringLiteral("page %1").arg(page)));
        // Looks at the section's first page, where its opening paragraph must be, or nothing at
        // all for an empty section.
        const PrintedText text = PdfReadBack::printedText(pdf, firstPages[s] + 1, firstPages[s] + 1);
        if (sectionsWithText.contains(s))
            QVERIFY2(text.contains(QStringLiteral("Section %1 starts").arg(s + 1)), qPrintable(text.asRead()));
        else
            QVERIFY2(text.isBlank(), qPrintable(text.asRead()));
    }
}

void TestReportFormatter::secondReportDropsTheFirst()
{
    const QString first = m_dir.filePath("First.pdf");
    const QString second = m_dir.filePath("Second.pdf");
    InspectableReportFormatter formatter;
    formatter.begin(first.toStdString(), "");
    addPlainParagraph(formatter, "First report");
    formatter.newPage();
    addPlainParagraph(formatter, "First report, part two");
    formatter.end();
    // Two sections exist after the first report, so the empty list after the next begin() shows
    // that they were dropped, not that there were none.
    QCOMPARE(formatter.finishedSections().size(), 2);

    formatter.begin(second.toStdString(), "");
    QVERIFY(formatter.finishedSections().isEmpty());
    addPlainParagraph(formatter, "Second report");
    // An unfinished report is dropped as well.
    formatter.begin(second.toStdString(), "");
    addPlainParagraph(formatter, "Third report");
    formatter.end();

    // The first file is read after the later reports are done, to show that reusing the formatter
    // left it as it was.
    QCOMPARE(PdfReadBack::pageCount(first), 2);
    // One page shows that neither the first report nor the unfinished one was carried over into
    // this file.
    QCOMPARE(PdfReadBack::pageCount(second), 1);
    const PrintedText text = PdfReadBack::printedText(second);
    QVERIFY(text.contains("Third report"));
    QVERIFY(!text.contains("First report"));
    QVERIFY(!text.contains("Second report"));
}

void TestReportFormatter::pdfReadsBackWithTitleHeadingAndCell()
{
    const QString pdf = m_dir.filePath("DailySalesReport_202403150930.pdf");
    // Uses the program's own formatter rather than the inspectable one, so the checks rest on the
    // finished PDF alone.
    TARNHtmlReportFormatter formatter(QPrinter::Portrait);
    formatter.begin(pdf.toStdString(), "");
    formatter.addImageWithCaption(":/TARNCommon/TARNLogo", "Daily Sales Report", 25);
    formatter.addHeading2("Bounce Land Springvale", false, 0, 255, 255, 255, 0, 0, 0);
    addPlainParagraph(formatter, "From 1 March to 15 March");
    ReportTableRow header;
    header.addCell("Date", -1, 1);
    header.addCell("Sales (ex GST)", 40, 1);
    ReportTableRow row;
    row.addCell("15/03/2024", -1, 0);
    row.addCell("1,234.50", 40, 0);
    ReportTableRow pictures;
    // Cells are plain strings, so a picture is put into one as a directive: one names an image,
    // the other carries the picture's bytes with a scale.
    pictures.addCell(Kalvex::ReportCellDirective::imageFileCell(":/TARNCommon/Check"), -1, 0);
    pictures.addCell(Kalvex::ReportCellDirective::scaledImageCell(50, pngBytes(20, 10, Qt::red)),
                     -1, 0);
    formatter.addTable({header, row, pictures}, 0, 217, 237, 255, 0);
    formatter.addImageData(pngBytes(30, 30, Qt::blue), 20);
    formatter.end();

    QCOMPARE(PdfReadBack::pageCount(pdf), 1);
    // The logo, the two pictures in cells and the one held in memory.
    QCOMPARE(PdfReadBack::imageCount(pdf), 4);
    const PrintedText text = PdfReadBack::printedText(pdf);
    // These checks come before the order checks below, which compare positions and mean something
    // only for texts that were found. On failure the text as read is shown.
    QVERIFY2(text.contains("Daily Sales Report"), qPrintable(text.asRead()));
    QVERIFY2(text.contains("Bounce Land Springvale"), qPrintable(text.asRead()));
    QVERIFY2(text.contains("From 1 March to 15 March"), qPrintable(text.asRead()));
    QVERIFY2(text.contains("Sales (ex GST)"), qPrintable(text.asRead()));
    QVERIFY2(text.contains("1,234.50"), qPrintable(text.asRead()));
    // Report order is kept on the page.
    QVERIFY(text.indexOf("Daily Sales Report") < text.indexOf("Bounce Land Springvale"));
    QVERIFY(text.indexOf("Bounce Land Springvale") < text.indexOf("1,234.50"));
}

void TestReportFormatter::missingFolderIsCreatedAndUnwritableFileIsSkipped()
{
    const QString pdf = m_dir.filePath("reports/2024/March/Report.pdf");
    InspectableReportFormatter formatter;
    formatter.begin(pdf.toStdString(), "");
    // Checked before end(), which shows that begin() already makes the folders, including the
    // levels above the last.
    QVERIFY(QFileInfo(m_dir.filePath("reports/2024/March")).isDir());
    addPlainParagraph(formatter, "In a new folder");
    formatter.end();
    QVERIFY(PdfReadBack::printedText(pdf).contains("In a new folder"));

    // A file that cannot be written leaves no output and no hook calls; nothing fails.
    QFile blocker(m_dir.filePath("plain-file"));
    // An ordinary file now stands where the path needs a folder, so the report cannot be created
    // there, whatever rights the user running the test has.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unwritable = m_dir.filePath("plain-file/Report.pdf");
    // A second formatter, since the first one's hook log already has entries from the report that
    // was written.
    InspectableReportFormatter failing;
    failing.begin(unwritable.toStdString(), "");
    addPlainParagraph(failing, "Nowhere to go");
    // Must be set before end(), which is where the painter tries to open the file. Qt Test also
    // fails the test if the expected warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QPainter::begin.*"));
    failing.end();
    QVERIFY(!QFileInfo::exists(unwritable));
    QVERIFY(failing.hookLog.isEmpty());
}

void TestReportFormatter::recordingFormatterRecordsOperationsInOrder()
{
    RecordingReportFormatter recorder;
    // The calls go through the base class, as they would from code that knows just the
    // ReportFormatter interface.
    Kalvex::ReportFormatter &formatter = recorder;
    formatter.begin("/tmp/Report.pdf", "");
    formatter.addImageWithCaption(":/TARNCommon/TARNLogo", "Staff Report", 25);
    formatter.addHeading1("Staff", true, 0, 255, 255, 255, 0, 0, 0);
    addPlainParagraph(formatter, "Hours", 1);
    ReportTableRow row;
    row.addCell("Alex", -1, 0);
    // The recorder keeps this cell as the text it was given and merges nothing, so tests can see
    // exactly which directives a report sent.
    row.addCell("KX_MERGE_CELL_ROW_KEYWORD", -1, 0);
    formatter.addTable({row}, 0, 217, 237, 255, 0);
    formatter.newPage();
    formatter.addImage(":/picture.png", 50, false);
    formatter.end();

    QCOMPARE(recorder.operations(),
             (QStringList {"begin", "addImageWithCaption", "addHeading1", "addParagraph",
                           "addTable", "newPage", "addImage", "end"}));
    // Captions, headings, paragraphs and cells are gathered in call order. File paths and image
    // names are left out.
    QCOMPARE(recorder.texts(),
             (QStringList {"Staff Report", "Staff", "Hours", "Alex", "KX_MERGE_CELL_ROW_KEYWORD"}));
    const RecordingReportFormatter::Call paragraph = recorder.callsOf("addParagraph").first();
    // The recorder folds three colour numbers into one QColor, so positions differ from the call:
    // text 0, centred 1, indent 2, background 3, style 4.
    QCOMPARE(paragraph.argument(4).toInt(), 1);
    QCOMPARE(paragraph.argument(3).value<QColor>(), QColor(Qt::white));
    const RecordingReportFormatter::Call table = recorder.callsOf("addTable").first();
    // The colour is argument 1 here because the number before it is argument 0. The rows are read
    // separately through tables().
    QCOMPARE(table.argument(1).value<QColor>(), QColor(217, 237, 255));
    QCOMPARE(RecordingReportFormatter::cellTexts(recorder.tables().first()),
             (QList<QStringList> {{"Alex", "KX_MERGE_CELL_ROW_KEYWORD"}}));
    QCOMPARE(recorder.calls().first().toString(), QStringLiteral("begin(\"/tmp/Report.pdf\", \"\")"));
    QCOMPARE(formatter.deviceWidth(), 794);
}

// The Q_OBJECT class is defined in a .cpp file, so the code that moc generates for it has to be
// included below; without it the class would not link.
TARN_TEST_MAIN(TestReportFormatter)
#include "tst_reportformatter.moc"
