#include "InspectableReportFormatter.h"

#include <QPageLayout>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cmath>

InspectableReportFormatter::InspectableReportFormatter(QPrinter::Orientation orientation)
    : TARNHtmlReportFormatter(orientation)
{
}

QTextTable *InspectableReportFormatter::lastTable() const
{
    if (!currentSection)
        return nullptr;
    QTextTable *found = nullptr;
    for (QTextFrame *frame : currentSection->rootFrame()->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(frame))
            found = table;
    }
    return found;
}

int InspectableReportFormatter::expectedPageCount() const
{
    int pages = 0;
    for (QTextDocument *section : sections)
        pages += int(std::ceil(double(section->size().toSize().height()) / sliceHeight()));
    return pages;
}

void InspectableReportFormatter::drawPageHeader(QPainter *painter)
{
    hookLog << QStringLiteral("header");
    TARNHtmlReportFormatter::drawPageHeader(painter);
}

void InspectableReportFormatter::drawPageFooter(QPainter *painter, int pageIndex)
{
    hookLog << QStringLiteral("footer %1").arg(pageIndex);
    if (writePageNumbers) {
        const int pageHeight = printer->pageLayout().paintRectPixels(printer->resolution()).height();
        painter->drawText(QPointF(leftMargin, pageHeight - 15),
                          QStringLiteral("Page %1").arg(pageIndex + 1));
    }
    TARNHtmlReportFormatter::drawPageFooter(painter, pageIndex);
}
