#pragma once

#include "ReportFormatter.h"

#include <QByteArray>
#include <QHash>
#include <QTextCharFormat>
#include <QList>
#include <QPrinter>
#include <QString>

class QPainter;
class QTextBlock;
class QTextBlockFormat;
class QTextCursor;
class QTextDocument;
class QTextTable;

namespace Kalvex {

class ReportPageFlow;
class ReportTableSpans;

// The report formatter on Qt's rich-text document: each section is a QTextDocument filled
// through a text cursor, with each table in a document of its own; end places every
// section's lines and table rows on the printer's pages, each section starting on a new page
// (one PDF file or one print job per report).
class QtHtmlReportFormatter : public ReportFormatter
{
public:
    QtHtmlReportFormatter(QPrinter::Orientation orientation, int leftMargin, int rightMargin,
                          int topMargin, int bottomMargin);
    ~QtHtmlReportFormatter() override;

    QtHtmlReportFormatter(const QtHtmlReportFormatter &) = delete;
    QtHtmlReportFormatter &operator=(const QtHtmlReportFormatter &) = delete;

    void begin(const std::string &pdfFileName, const std::string &printerName) override;
    void end() override;
    void newPage() override;
    void addHeading1(const std::string &text, bool centred, int indent, int bgRed, int bgGreen,
                     int bgBlue, int fgRed, int fgGreen, int fgBlue) override;
    void addHeading2(const std::string &text, bool centred, int indent, int bgRed, int bgGreen,
                     int bgBlue, int fgRed, int fgGreen, int fgBlue) override;
    void addHeading3(const std::string &text, bool centred, int indent, int bgRed, int bgGreen,
                     int bgBlue, int fgRed, int fgGreen, int fgBlue) override;
    void addParagraph(const std::string &text, bool centred, int indent, int bgRed, int bgGreen,
                      int bgBlue, int style, int fgRed, int fgGreen, int fgBlue) override;
    void addTable(const std::vector<ReportTableRow> &rows, int extraPadding, int headerRed,
                  int headerGreen, int headerBlue, int headerRowCount) override;
    void addImage(const std::string &imageName, double widthPercent, bool centred) override;
    void addImageWithCaption(const std::string &imageName, const std::string &caption,
                             int pointSize) override;
    int deviceWidth() const override;
    int deviceHeight() const override;

    // Hooks for a subclass to draw on each page, the painter's origin at the page's top-left
    // corner: the header on every page but the report's first, the footer on every page
    // with its index counted from 0 over the whole report.
    virtual void drawPageHeader(QPainter *painter);
    virtual void drawPageFooter(QPainter *painter, int pageIndex);
    // Deletes the finished sections.
    virtual void clearPages();

    // Adds a picture held in memory (any format Qt reads) at widthPercent, left-aligned.
    void addImageData(const QByteArray &imageBytes, double widthPercent);

    // Public so that a caller can choose the printer before begin.
    QPrinter *printer;

protected:
    // Rows in one part of a long table, give or take the rows kept with the row above.
    static constexpr int tablePartRows = 250;
    // The most rows a part holds: a cell spanning more rows goes on into the next part.
    static constexpr int tablePartRowsAtMost = 4 * tablePartRows;

    // Opens a new current section.
    void createSection();
    // Keeps the interface painting while a long report is built or painted.
    void letPendingEventsRun();
    // The height of a section that one page shows: the page less the top and bottom
    // margins, the footer reserve and 20 pixels.
    int sliceHeight() const;
    // The documents of the parts of a section's tables, in the order they were made.
    static QList<QTextDocument *> tablePartsOf(const QTextDocument *section);
    // The parts of the table a section's block stands for, first to last, out of the
    // section's table parts; none for a block that stands for no table.
    QList<QTextTable *> tablesOf(const QTextBlock &block,
                                 const QList<QTextDocument *> &documents) const;
    // The parts of the last table of a section, first to last; none when it has no table.
    QList<QTextTable *> lastTableOf(const QTextDocument *section) const;

    QPrinter::Orientation orientation;
    int leftMargin;
    int rightMargin;
    int topMargin;
    int bottomMargin;
    // Kept free at the foot of every page.
    int footerReserve = 0;
    // Width of one indent step.
    int indentWidth = 20;
    // Numbers the in-memory images; never reset, so names stay unique per formatter.
    int imageCounter = 1;
    QList<QTextDocument *> sections;
    QTextDocument *currentSection = nullptr;
    // The table parts made so far for the current section.
    int currentSectionParts = 0;
    // What the last end() painted: the page count and each section's first page (from 0).
    int pageCount = 0;
    QList<int> sectionFirstPages;

private:
    void addHeading(const std::string &text, bool centred, int indent, int bgRed, int bgGreen,
                    int bgBlue, int fgRed, int fgGreen, int fgBlue, int pointSize);
    int paperWidth() const;
    void paintSection(ReportPageFlow &flow, QTextDocument *section);
    // Fills a part of a table with rows from firstRow on, as many as the part has, merging
    // its cells as spans says.
    void fillTablePart(QTextTable *table, const std::vector<ReportTableRow> &rows, int firstRow,
                       const ReportTableSpans &spans, int headerRowCount,
                       const QTextBlockFormat &headerFormat);
    // Writes one table cell's text. Plain text (most cells) is inserted with the character
    // format its HTML would give, read once per format: parsing HTML for every cell is the
    // largest cost of a long table.
    void insertCellText(QTextCursor &cursor, const QString &cellHtml, const QString &bodyStyle,
                        const QString &colour, bool underlined);

    QHash<QString, QTextCharFormat> m_plainCellFormats;
};

} // namespace Kalvex
