#pragma once

#include <string>

class RevenueGraphWidget;

namespace Kalvex {
class QtHtmlReportFormatter;
}

// Prints the revenue graph as a short PDF report: the head with the series' common label,
// the time of printing and the graph as a picture across the page.
class RevenueReportPrinter
{
public:
    explicit RevenueReportPrinter(Kalvex::QtHtmlReportFormatter *formatter);
    virtual ~RevenueReportPrinter();

    virtual void printReport(RevenueGraphWidget *graph, const std::string &pdfFileName);
    void buildRevenueReport(RevenueGraphWidget *graph);

private:
    // Borrowed; the picture needs the HTML formatter's addImageData.
    Kalvex::QtHtmlReportFormatter *formatter;
};
