#pragma once

#include "QtHtmlReportFormatter.h"

// The program's report formatter: an A4 HTML formatter with the program's page margins and
// room for a footer at the foot of each page.
class TARNHtmlReportFormatter : public Kalvex::QtHtmlReportFormatter
{
public:
    explicit TARNHtmlReportFormatter(QPrinter::Orientation orientation);
};
