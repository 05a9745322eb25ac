#include "RevenueReportPrinter.h"

#include "QtHtmlReportFormatter.h"
#include "ReportHead.h"
#include "RevenueGraphWidget.h"

#include <QBuffer>
#include <QPixmap>

RevenueReportPrinter::RevenueReportPrinter(Kalvex::QtHtmlReportFormatter *reportFormatter)
    : formatter(reportFormatter)
{
}

RevenueReportPrinter::~RevenueReportPrinter() = default;

void RevenueReportPrinter::printReport(RevenueGraphWidget *graph, const std::string &pdfFileName)
{
    formatter->begin(pdfFileName, std::string());
    buildRevenueReport(graph);
    formatter->end();
}

// Neither begins nor ends the document, so a direct caller must do both.
void RevenueReportPrinter::buildRevenueReport(RevenueGraphWidget *graph)
{
    // The common label is a venue name: the shared head writes it as text.
    QString title = QStringLiteral("Revenue Report");
    if (!graph->stadiumName.isEmpty())
        title += QStringLiteral(" - %1").arg(graph->stadiumName);
    TARNCommon::ReportHead::add(formatter, title);
    const auto gap = [this](const std::string &text) {
        formatter->addParagraph(text, false, 0, 255, 255, 255, 0, 0, 0, 0);
    };
    gap("<br>");

    const QPixmap picture =
        graph->renderToPixmap(formatter->deviceWidth(), formatter->deviceHeight() * 0.8);
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer must be open for writing before save() can put the PNG bytes into the array.
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");

    gap(std::string());
    formatter->addImageData(png, 100);
    gap(std::string());
}
