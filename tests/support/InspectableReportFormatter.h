#pragma once

#include "TARNHtmlReportFormatter.h"

#include <QList>
#include <QString>
#include <QStringList>

class QTextDocument;
class QTextTable;

// The program's report formatter with its sections and page hooks open to tests: it logs
// each header and footer hook call and can write "Page N" (N from 1) in each footer and a text
// of its own in each header.
class InspectableReportFormatter : public TARNHtmlReportFormatter
{
public:
    explicit InspectableReportFormatter(QPrinter::Orientation orientation = QPrinter::Portrait);

    QTextDocument *currentDocument() const { return currentSection; }
    QList<QTextDocument *> finishedSections() const { return sections; }
    // The last table of the current section (its first part), or null.
    QTextTable *lastTable() const;
    // The parts of the last table of the current section, first to last.
    QList<QTextTable *> lastTableParts() const;
    using TARNHtmlReportFormatter::sliceHeight;
    using TARNHtmlReportFormatter::tableBorderWidth;
    using TARNHtmlReportFormatter::tablePartRows;
    using TARNHtmlReportFormatter::tablePartRowsAtMost;
    // What the last end() painted: its page count and each section's first page (from 0).
    int paintedPageCount() const { return pageCount; }
    QList<int> firstPagesOfSections() const { return sectionFirstPages; }

    void drawPageHeader(QPainter *painter) override;
    void drawPageFooter(QPainter *painter, int pageIndex) override;

    // "header" and "footer <index>" in call order.
    QStringList hookLog;
    bool writePageNumbers = false;
    // Written at the top of every page that gets the header hook, when not empty.
    QString pageHeaderText;
};
