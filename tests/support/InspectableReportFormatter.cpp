/*
 * Logs each page hook call, draws the optional test text and then passes the call on to the base
 * formatter.
 */
#include "InspectableReportFormatter.h"

#include <QPageLayout>
#include <QPainter>
#include <QTextDocument>

InspectableReportFormatter::InspectableReportFormatter(QPrinter::Orientation orientation)
    : TARNHtmlReportFormatter(orientation)
{
}

QTextTable *InspectableReportFormatter::lastTable() const
{
    // An empty list of parts gives null here.
    return lastTableOf(currentSection).value(0);
}

QList<QTextTable *> InspectableReportFormatter::lastTableParts() const
{
    return lastTableOf(currentSection);
}

void InspectableReportFormatter::drawPageHeader(QPainter *painter)
{
    hookLog << QStringLiteral("header");
    // Drawn with its baseline 15 units below the top of the painter's coordinates.
    if (!pageHeaderText.isEmpty())
        painter->drawText(QPointF(leftMargin, 15), pageHeaderText);
    TARNHtmlReportFormatter::drawPageHeader(painter);
}

void InspectableReportFormatter::drawPageFooter(QPainter *painter, int pageIndex)
{
    hookLog << QStringLiteral("footer %1").arg(pageIndex);
    if (writePageNumbers) {
        // The baseline lies 15 pixels above the bottom of the printable area: at a height of 1000
        // it is 985. Index 0 is written as "Page 1", while the log keeps "footer 0".
        const int pageHeight = printer->pageLayout().paintRectPixels(printer->resolution()).height();
        painter->drawText(QPointF(leftMargin, pageHeight - 15),
                          QStringLiteral("Page %1").arg(pageIndex + 1));
    }
    TARNHtmlReportFormatter::drawPageFooter(painter, pageIndex);
}
