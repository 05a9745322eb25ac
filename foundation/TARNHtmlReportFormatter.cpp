/*
 * Passes the fixed margins on and reserves room for the footer.
 */
#include "TARNHtmlReportFormatter.h"

TARNHtmlReportFormatter::TARNHtmlReportFormatter(QPrinter::Orientation orientation)
    : Kalvex::QtHtmlReportFormatter(orientation, 65, 60, 20, 0)
{
    footerReserve = 40;
}
