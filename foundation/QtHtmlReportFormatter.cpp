#include "QtHtmlReportFormatter.h"

#include "ReportCellDirective.h"
#include "ReportPageFlow.h"
#include "ReportStyle.h"
#include "ReportTableGrid.h"
#include "ReportTablePainter.h"
#include "ReportTableSpans.h"
#include "UrlMaker.h"

#include <QAbstractTextDocumentLayout>
#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cstring>

namespace Kalvex {

namespace {

// Mark the block of a section that stands for a table: the index of the document of the
// table's first part among the section's child documents, and the number of parts.
const int TableFirstPartProperty = QTextFormat::UserProperty + 1;
const int TablePartCountProperty = QTextFormat::UserProperty + 2;

// Whether a cell text is the keyword, read as every cell text is: up to its first NUL byte.
bool isKeyword(const std::string &cell, const char *keyword)
{
    return std::strcmp(cell.c_str(), keyword) == 0;
}

// Texts arrive as UTF-8 and count up to their first NUL byte.
QString fromReportText(const std::string &text)
{
    return QString::fromUtf8(text.c_str());
}

// Whether a section's block shows nothing: an empty line on the paper's white, standing for no
// table.
bool showsNothing(const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    const QBrush background = format.background();
    return block.length() <= 1 && !format.hasProperty(TableFirstPartProperty)
           && (background.style() == Qt::NoBrush
               || (background.style() == Qt::SolidPattern
                   && background.color() == QColor(Qt::white)));
}

QColor opaqueColour(int red, int green, int blue)
{
    return QColor(qBound(0, red, 255), qBound(0, green, 255), qBound(0, blue, 255));
}

QTextBlockFormat paragraphBlockFormat(int leftMargin, int rightMargin, bool centred, int indent,
                                      const QColor &background, const QColor &foreground)
{
    QTextBlockFormat format;
    format.setLeftMargin(leftMargin);
    format.setRightMargin(rightMargin);
    format.setIndent(indent);
    format.setAlignment(centred ? Qt::AlignHCenter : Qt::AlignLeft);
    format.setBackground(QBrush(background, Qt::SolidPattern));
    format.setForeground(QBrush(foreground, Qt::SolidPattern));
    return format;
}

QString bodyStyle(int pointSize, int weight)
{
    return QStringLiteral(" font-family:'Arial'; font-size:%1pt; font-weight:%2; font-style:normal;")
        .arg(pointSize)
        .arg(weight);
}

} // namespace

QtHtmlReportFormatter::QtHtmlReportFormatter(QPrinter::Orientation orientation, int leftMargin,
                                             int rightMargin, int topMargin, int bottomMargin)
    : printer(new QPrinter(QPrinter::ScreenResolution))
    , orientation(orientation)
    , leftMargin(leftMargin)
    , rightMargin(rightMargin)
    , topMargin(topMargin)
    , bottomMargin(bottomMargin)
{
    tableBorderWidth = 0.2;
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setFullPage(true);
    printer->setPageOrientation(orientation == QPrinter::Landscape ? QPageLayout::Landscape
                                                                   : QPageLayout::Portrait);
}

QtHtmlReportFormatter::~QtHtmlReportFormatter()
{
    qDeleteAll(sections);
    delete currentSection;
    delete printer;
}

void QtHtmlReportFormatter::letPendingEventsRun()
{
    QCoreApplication::processEvents();
}

int QtHtmlReportFormatter::sliceHeight() const
{
    const int pageHeight = printer->pageLayout().paintRectPixels(printer->resolution()).height();
    return pageHeight - topMargin - footerReserve - bottomMargin - 20;
}

int QtHtmlReportFormatter::paperWidth() const
{
    return printer->pageLayout().fullRectPixels(printer->resolution()).width();
}

void QtHtmlReportFormatter::createSection()
{
    letPendingEventsRun();
    currentSection = new QTextDocument;
    currentSectionParts = 0;
    // A report is never edited back, so the undo history would only cost memory.
    currentSection->setUndoRedoEnabled(false);
    currentSection->setIndentWidth(indentWidth);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    currentSection->setDefaultTextOption(option);
    // One long page: end() places the section's lines and table rows on the pages itself.
    currentSection->setTextWidth(
        printer->pageLayout().paintRectPixels(printer->resolution()).width());
    currentSection->setDocumentMargin(0);
    letPendingEventsRun();
}

void QtHtmlReportFormatter::begin(const std::string &pdfFileName, const std::string &printerName)
{
    const QString fileName = fromReportText(pdfFileName);
    if (!fileName.isEmpty()) {
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        printer->setOutputFileName(fileName);
        printer->setOutputFormat(QPrinter::PdfFormat);
    }
    // After the file, so that a named printer takes over the output when both are given.
    const QString name = fromReportText(printerName);
    if (!name.isEmpty())
        printer->setPrinterName(name);

    delete currentSection;
    currentSection = nullptr;
    clearPages();
    createSection();
}

void QtHtmlReportFormatter::newPage()
{
    if (!currentSection)
        return;
    sections.append(currentSection);
    currentSection = nullptr;
    createSection();
}

void QtHtmlReportFormatter::end()
{
    letPendingEventsRun();
    if (!currentSection)
        return;
    sections.append(currentSection);
    currentSection = nullptr;
    sectionFirstPages.clear();
    pageCount = 0;

    const QRect pageRect = printer->pageLayout().paintRectPixels(printer->resolution());
    const int slice = sliceHeight();
    // Margins that leave no room on the page would never finish placing.
    if (slice <= 0)
        return;

    QPainter painter;
    if (!painter.begin(printer))
        return;
    ReportPageFlow flow(&painter, printer, topMargin + 5, slice,
                        [this, &pageRect](QPainter *pagePainter, int pageIndex) {
                            letPendingEventsRun();
                            pagePainter->translate(pageRect.topLeft());
                            if (pageIndex != 0)
                                drawPageHeader(pagePainter);
                            drawPageFooter(pagePainter, pageIndex);
                        });
    for (QTextDocument *section : qAsConst(sections)) {
        letPendingEventsRun();
        flow.startSection();
        sectionFirstPages.append(flow.pageCount() - 1);
        paintSection(flow, section);
    }
    pageCount = flow.pageCount();
    painter.end();
}

void QtHtmlReportFormatter::paintSection(ReportPageFlow &flow, QTextDocument *section)
{
    const double width = section->textWidth();
    // Lays the whole section out before its lines are read.
    section->size();
    const QList<QTextDocument *> parts = tablePartsOf(section);
    // The bottom of what has been placed, in the section's coordinates: each line goes on
    // the pages with the space above it, so that paragraph spacing is kept.
    double placed = 0.0;
    // Empty lines after the last block that shows something would only open a blank page.
    QTextBlock last = section->lastBlock();
    while (last.isValid() && showsNothing(last))
        last = last.previous();
    const QTextBlock end = last.isValid() ? last.next() : section->begin();
    for (QTextBlock block = section->begin(); block != end; block = block.next()) {
        const QTextLayout *lines = block.layout();
        const double blockTop = lines->position().y();
        const QList<QTextTable *> table = tablesOf(block, parts);
        if (!table.isEmpty()) {
            ReportTablePainter(table, width).paint(flow, [this] { letPendingEventsRun(); });
            placed = blockTop + lines->boundingRect().height();
            continue;
        }
        // An empty line shows nothing: at the top of a page it gives way to what does not fit
        // below it, rather than leave a blank page.
        const bool empty = showsNothing(block);
        for (int i = 0; i < lines->lineCount(); ++i) {
            const double bottom = blockTop + lines->lineAt(i).rect().bottom();
            if (bottom <= placed)
                continue;
            const double top = placed;
            if (empty) {
                flow.placeSpace(bottom - top);
                placed = bottom;
                continue;
            }
            flow.place(bottom - top, [section, width, top](QPainter *painter, const QRectF &visible) {
                painter->translate(0, -top);
                // The document draws every line that touches the rectangle; kept a hair inside
                // the strip, the line above it is not drawn again (clipped away, its text and
                // pictures would still be in the PDF twice).
                const double hair = 0.05;
                section->drawContents(painter, QRectF(0, top + visible.top() + hair, width,
                                                      visible.height() - 2 * hair));
            });
            placed = bottom;
        }
    }
}

QList<QTextDocument *> QtHtmlReportFormatter::tablePartsOf(const QTextDocument *section)
{
    return section->findChildren<QTextDocument *>(QString(), Qt::FindDirectChildrenOnly);
}

QList<QTextTable *> QtHtmlReportFormatter::tablesOf(const QTextBlock &block,
                                                    const QList<QTextDocument *> &documents) const
{
    const QTextBlockFormat format = block.blockFormat();
    if (!format.hasProperty(TableFirstPartProperty))
        return {};
    const int first = format.intProperty(TableFirstPartProperty);
    const int count = format.intProperty(TablePartCountProperty);
    QList<QTextTable *> parts;
    for (int i = std::max(0, first); i < std::min(first + count, documents.size()); ++i) {
        const QList<QTextFrame *> frames = documents.at(i)->rootFrame()->childFrames();
        if (!frames.isEmpty()) {
            if (auto *part = qobject_cast<QTextTable *>(frames.first()))
                parts.append(part);
        }
    }
    return parts;
}

QList<QTextTable *> QtHtmlReportFormatter::lastTableOf(const QTextDocument *section) const
{
    if (!section)
        return {};
    const QList<QTextDocument *> documents = tablePartsOf(section);
    for (QTextBlock block = section->lastBlock(); block.isValid(); block = block.previous()) {
        const QList<QTextTable *> parts = tablesOf(block, documents);
        if (!parts.isEmpty())
            return parts;
    }
    return {};
}

void QtHtmlReportFormatter::drawPageHeader(QPainter *)
{
    letPendingEventsRun();
}

void QtHtmlReportFormatter::drawPageFooter(QPainter *, int)
{
    letPendingEventsRun();
}

void QtHtmlReportFormatter::clearPages()
{
    while (!sections.isEmpty())
        delete sections.takeFirst();
}

void QtHtmlReportFormatter::addHeading(const std::string &text, bool centred, int indent,
                                       int bgRed, int bgGreen, int bgBlue, int fgRed,
                                       int fgGreen, int fgBlue, int pointSize)
{
    letPendingEventsRun();
    if (!currentSection)
        return;
    const QColor foreground = opaqueColour(fgRed, fgGreen, fgBlue);
    QTextCursor cursor(currentSection);
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.mergeBlockFormat(paragraphBlockFormat(leftMargin, rightMargin, centred, indent,
                                                 opaqueColour(bgRed, bgGreen, bgBlue),
                                                 foreground));
    cursor.insertHtml(QStringLiteral("<body style=\"%1color:%2;\"><p><span style=\"font-size:%3pt;\">%4</span></p></body>")
                          .arg(bodyStyle(10, 400), foreground.name())
                          .arg(pointSize)
                          .arg(fromReportText(text)));
}

void QtHtmlReportFormatter::addHeading1(const std::string &text, bool centred, int indent,
                                        int bgRed, int bgGreen, int bgBlue, int fgRed,
                                        int fgGreen, int fgBlue)
{
    addHeading(text, centred, indent, bgRed, bgGreen, bgBlue, fgRed, fgGreen, fgBlue, 20);
}

void QtHtmlReportFormatter::addHeading2(const std::string &text, bool centred, int indent,
                                        int bgRed, int bgGreen, int bgBlue, int fgRed,
                                        int fgGreen, int fgBlue)
{
    addHeading(text, centred, indent, bgRed, bgGreen, bgBlue, fgRed, fgGreen, fgBlue, 14);
}

void QtHtmlReportFormatter::addHeading3(const std::string &text, bool centred, int indent,
                                        int bgRed, int bgGreen, int bgBlue, int fgRed,
                                        int fgGreen, int fgBlue)
{
    addHeading(text, centred, indent, bgRed, bgGreen, bgBlue, fgRed, fgGreen, fgBlue, 12);
}

void QtHtmlReportFormatter::addParagraph(const std::string &text, bool centred, int indent,
                                         int bgRed, int bgGreen, int bgBlue, int style,
                                         int fgRed, int fgGreen, int fgBlue)
{
    letPendingEventsRun();
    const QString paragraph = fromReportText(text);
    if (paragraph.isEmpty() || !currentSection)
        return;
    const QColor foreground = opaqueColour(fgRed, fgGreen, fgBlue);
    QTextCursor cursor(currentSection);
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.mergeBlockFormat(paragraphBlockFormat(leftMargin, rightMargin, centred, indent,
                                                 opaqueColour(bgRed, bgGreen, bgBlue),
                                                 foreground));
    if (paragraph == QLatin1String("<br>")) {
        cursor.insertHtml(QStringLiteral("<body style=\"-qt-paragraph-type:empty; font-family:'Arial'; font-size:9pt; font-weight:400; font-style:normal;\"></body>"));
        // An empty fragment leaves the block's font alone; the line must still be 9 pt high.
        QTextCharFormat emptyLine;
        emptyLine.setFontFamily(QStringLiteral("Arial"));
        emptyLine.setFontPointSize(9);
        emptyLine.setFontWeight(QFont::Normal);
        cursor.setBlockCharFormat(emptyLine);
        return;
    }
    const QString shown = ReportStyle::isUnderlined(style)
                              ? QStringLiteral("<u>%1</u>").arg(paragraph)
                              : paragraph;
    cursor.insertHtml(QStringLiteral("<body style=\"%1 color:%2;\"><p><span>%3</span></p></body>")
                          .arg(bodyStyle(ReportStyle::paragraphPointSize(style),
                                         ReportStyle::fontWeight(style)),
                               foreground.name(), shown));
}

void QtHtmlReportFormatter::addImage(const std::string &imageName, double widthPercent,
                                     bool centred)
{
    letPendingEventsRun();
    if (!currentSection)
        return;
    QTextCursor cursor(currentSection);
    cursor.movePosition(QTextCursor::End);
    QTextImageFormat image;
    image.setName(fromReportText(imageName));
    image.setWidth((paperWidth() - rightMargin - leftMargin) * widthPercent / 100.0);
    QTextBlockFormat block;
    block.setLeftMargin(leftMargin);
    block.setRightMargin(rightMargin);
    block.setTopMargin(0);
    block.setBottomMargin(0);
    block.setAlignment(centred ? Qt::AlignHCenter : Qt::AlignLeft);
    cursor.mergeBlockFormat(block);
    cursor.insertImage(image);
}

void QtHtmlReportFormatter::addImageData(const QByteArray &imageBytes, double widthPercent)
{
    if (!currentSection)
        return;
    const QString name = QStringLiteral("mydata://image%1.png").arg(imageCounter);
    currentSection->addResource(QTextDocument::ImageResource, UrlMaker::documentResource(name), imageBytes);
    addImage(name.toStdString(), widthPercent, false);
    ++imageCounter;
}

void QtHtmlReportFormatter::addImageWithCaption(const std::string &imageName,
                                                const std::string &caption, int pointSize)
{
    letPendingEventsRun();
    if (!currentSection)
        return;
    QTextCursor cursor(currentSection);
    cursor.movePosition(QTextCursor::End);
    QTextImageFormat image;
    image.setName(fromReportText(imageName));
    image.setWidth((paperWidth() - 150) * 0.1);
    QTextBlockFormat block;
    block.setLeftMargin(leftMargin);
    block.setRightMargin(rightMargin);
    block.setTopMargin(0);
    block.setBottomMargin(0);
    cursor.mergeBlockFormat(block);
    cursor.insertImage(image);
    cursor.insertHtml(QStringLiteral("<body style=\"%1\"><p><span>%2</span></p></body>")
                          .arg(bodyStyle(pointSize, 400), fromReportText(caption)));
}

int QtHtmlReportFormatter::deviceWidth() const
{
    return printer->width();
}

int QtHtmlReportFormatter::deviceHeight() const
{
    return printer->height();
}

void QtHtmlReportFormatter::addTable(const std::vector<ReportTableRow> &rows, int extraPadding,
                                     int headerRed, int headerGreen, int headerBlue,
                                     int headerRowCount)
{
    letPendingEventsRun();
    if (rows.empty() || !currentSection)
        return;

    size_t columnCount = 0;
    for (const ReportTableRow &row : rows)
        columnCount = std::max(columnCount, row.cells.size());
    if (columnCount == 0)
        return;
    const int rowCount = static_cast<int>(rows.size());
    const int columns = static_cast<int>(columnCount);

    QTextTableFormat tableFormat;
    tableFormat.setLeftMargin(leftMargin);
    tableFormat.setRightMargin(rightMargin);
    tableFormat.setCellPadding(extraPadding <= 0 ? 5 : extraPadding + 5);
    tableFormat.setCellSpacing(1);
    tableFormat.setBorder(tableBorderWidth);
    tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tableFormat.setPadding(0);
    QVector<QTextLength> widths;
    const ReportTableRow &firstRow = rows.front();
    for (int j = 0; j < columns; ++j) {
        const int width = size_t(j) < firstRow.widths.size() ? firstRow.widths[size_t(j)] : 0;
        widths.append(width == -1 ? QTextLength(QTextLength::VariableLength, 0)
                                  : QTextLength(QTextLength::PercentageLength, width));
    }
    tableFormat.setColumnWidthConstraints(widths);

    QTextBlockFormat headerFormat;
    headerFormat.setBackground(QBrush(opaqueColour(headerRed, headerGreen, headerBlue),
                                      Qt::SolidPattern));

    // Which cells the merge directives join, worked out for the whole table at once.
    ReportTableSpans spans(rowCount, columns);
    for (int i = 0; i < rowCount; ++i) {
        const ReportTableRow &row = rows[size_t(i)];
        for (int j = 0; j < int(row.cells.size()); ++j) {
            if (isKeyword(row.cells[size_t(j)], ReportCellDirective::MergeColumnKeyword))
                spans.joinAbove(i, j);
            else if (isKeyword(row.cells[size_t(j)], ReportCellDirective::MergeRowKeyword))
                spans.joinLeft(i, j);
        }
    }

    // The table is kept in documents of its own, which end() never lays out as a whole: a
    // long table in the section's document would cost more than its length to lay out and
    // paint. A long table is cut into parts of about tablePartRows rows, each in its own
    // document, so that filling it costs in proportion to its rows too; a part does not start
    // with a row that a cell spans into from the row above, unless that cell spans more than
    // tablePartRowsAtMost rows (merging a cell costs its span times its part's length). The
    // section gets a block that stands for the table, then an empty block as after any
    // table, where what follows goes.
    const int firstPart = currentSectionParts;
    int partCount = 0;
    for (int begin = 0; begin < rowCount; ++partCount) {
        int end = std::min(rowCount, begin + tablePartRows);
        while (end < rowCount && end - begin < tablePartRowsAtMost && spans.joinsRowAbove(end))
            ++end;
        auto *part = new QTextDocument(currentSection);
        part->setUndoRedoEnabled(false);
        QTextCursor partCursor(part);
        // One edit block for the whole part: otherwise every merge rescans the frames.
        partCursor.beginEditBlock();
        fillTablePart(partCursor.insertTable(end - begin, columns, tableFormat), rows, begin,
                      spans, headerRowCount, headerFormat);
        partCursor.endEditBlock();
        begin = end;
    }
    currentSectionParts += partCount;
    QTextCursor sectionCursor(currentSection);
    sectionCursor.movePosition(QTextCursor::End);
    QTextBlockFormat placeholder;
    placeholder.setProperty(TableFirstPartProperty, firstPart);
    placeholder.setProperty(TablePartCountProperty, partCount);
    sectionCursor.insertBlock(placeholder, QTextCharFormat());
    sectionCursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
}

void QtHtmlReportFormatter::fillTablePart(QTextTable *table,
                                          const std::vector<ReportTableRow> &rows, int firstRow,
                                          const ReportTableSpans &spans, int headerRowCount,
                                          const QTextBlockFormat &headerFormat)
{
    const int rowCount = table->rows();
    const int columns = table->columns();
    // Short rows are padded with empty plain cells of width and style 0.
    auto cellText = [&](int i, int j) {
        const ReportTableRow &row = rows[size_t(firstRow + i)];
        return size_t(j) < row.cells.size() ? fromReportText(row.cells[size_t(j)]) : QString();
    };
    auto cellStyle = [&](int i, int j) {
        const ReportTableRow &row = rows[size_t(firstRow + i)];
        return size_t(j) < row.styles.size() ? row.styles[size_t(j)] : 0;
    };

    // The merges first, each cell merged once at its final size within the part; a cell that
    // goes on from the part before goes on in the part's first row, marked so. The places a
    // cell joins write nothing.
    for (int i = 0; i < rowCount; ++i) {
        for (int j = 0; j < columns; ++j) {
            const ReportTableSpans::Cell cell = spans.cellAt(firstRow + i, j);
            if (cell.row == firstRow + i && cell.column == j) {
                const int rowSpan = std::min(cell.rowSpan, rowCount - i);
                if (rowSpan > 1 || cell.columnSpan > 1)
                    table->mergeCells(i, j, rowSpan, cell.columnSpan);
            } else if (i == 0 && cell.column == j) {
                const int rowSpan = std::min(cell.row + cell.rowSpan - firstRow, rowCount);
                if (rowSpan > 1)
                    table->mergeCells(0, j, rowSpan, 1);
                QTextTableCell goesOn = table->cellAt(0, j);
                ReportTableGrid::markContinued(goesOn);
            }
        }
    }

    for (int i = 0; i < rowCount; ++i) {
        for (int j = 0; j < columns; ++j) {
            const ReportTableSpans::Cell covering = spans.cellAt(firstRow + i, j);
            if (covering.row != firstRow + i || covering.column != j)
                continue;
            QTextTableCell cell = table->cellAt(i, j);
            QTextCursor cursor = cell.firstCursorPosition();
            if (firstRow + i < headerRowCount)
                cursor.mergeBlockFormat(headerFormat);

            // A merge that joined nothing leaves an empty cell.
            const ReportCellDirective directive = ReportCellDirective::parse(cellText(i, j));
            if (directive.kind == ReportCellDirective::MergeColumn
                || directive.kind == ReportCellDirective::MergeRow)
                continue;

            QString textColour;
            QString text;
            switch (directive.kind) {
            case ReportCellDirective::ImageFile: {
                const QImage image(directive.imagePath);
                if (!image.isNull())
                    cursor.insertImage(image);
                break;
            }
            case ReportCellDirective::ScaledImage: {
                // Bytes that are no picture leave the cell empty. A picture is never
                // scaled wider than the page's printable width: a cell asking for tens of
                // thousands of pixels would cost seconds and gigabytes for nothing visible.
                const QImage image = QImage::fromData(directive.imageBytes);
                const int width = std::min(directive.scaledWidth,
                                           std::max(1, paperWidth() - rightMargin - leftMargin));
                if (!image.isNull() && width > 0)
                    cursor.insertImage(image.scaledToWidth(width, Qt::FastTransformation));
                break;
            }
            case ReportCellDirective::CellColour: {
                QTextTableCellFormat format = cell.format().toTableCellFormat();
                const QColor background(directive.backgroundColour);
                if (background.isValid()) {
                    bool styleIsNumber = false;
                    const int style = directive.brushStyle.toInt(&styleIsNumber);
                    const bool usableStyle = styleIsNumber && style >= Qt::NoBrush
                                             && style <= Qt::DiagCrossPattern;
                    format.setBackground(QBrush(background, usableStyle
                                                                ? Qt::BrushStyle(style)
                                                                : Qt::SolidPattern));
                }
                const QColor foreground(directive.textColour);
                if (foreground.isValid()) {
                    format.setForeground(foreground);
                    textColour = directive.textColour;
                }
                cell.setFormat(format);
                text = directive.text;
                break;
            }
            default:
                text = directive.text;
                break;
            }
            if (text.isEmpty())
                continue;

            const int style = cellStyle(i, j);
            insertCellText(cursor, text,
                           bodyStyle(ReportStyle::cellPointSize(style),
                                     ReportStyle::fontWeight(style)),
                           textColour,
                           ReportStyle::isUnderlined(style));
        }
    }
}

namespace {

// Text that HTML would show exactly as written: no markup, no entity, and no white space
// that HTML would fold.
bool readsTheSameAsHtml(const QString &text)
{
    QChar previous = QLatin1Char(' ');
    for (const QChar c : text) {
        if (c == QLatin1Char('<') || c == QLatin1Char('&') || c == QLatin1Char('>'))
            return false;
        if (c.isSpace() && (c != QLatin1Char(' ') || previous == QLatin1Char(' ')))
            return false;
        previous = c;
    }
    return !text.endsWith(QLatin1Char(' '));
}

QString cellHtml(const QString &bodyStyle, const QString &colour, bool underlined,
                 const QString &text)
{
    const QString shown = underlined ? QStringLiteral("<u>%1</u>").arg(text) : text;
    if (colour.isEmpty())
        return QStringLiteral("<body style=\"%1\">%2</body>").arg(bodyStyle, shown);
    return QStringLiteral("<body style=\"%1\"><span style=\"color: %2\">%3</span></body>")
        .arg(bodyStyle, colour, shown);
}

} // namespace

void QtHtmlReportFormatter::insertCellText(QTextCursor &cursor, const QString &text,
                                           const QString &bodyStyle, const QString &colour,
                                           bool underlined)
{
    if (!readsTheSameAsHtml(text)) {
        cursor.insertHtml(cellHtml(bodyStyle, colour, underlined, text));
        return;
    }
    const QString key = bodyStyle + QLatin1Char('|') + colour
                        + (underlined ? QLatin1String("|u") : QLatin1String(""));
    auto found = m_plainCellFormats.constFind(key);
    if (found == m_plainCellFormats.constEnd()) {
        QTextDocument sample;
        QTextCursor sampleCursor(&sample);
        sampleCursor.insertHtml(cellHtml(bodyStyle, colour, underlined, QStringLiteral("x")));
        sampleCursor.setPosition(1);
        found = m_plainCellFormats.insert(key, sampleCursor.charFormat());
    }
    cursor.insertText(text, found.value());
}

} // namespace Kalvex
