#pragma once

#include "ReportTableRow.h"

#include <string>
#include <vector>

namespace Kalvex {

// The interface through which every printed or PDF report is described: a report printer
// calls begin, then adds the report head, headings, paragraphs, images and data tables in
// report order (newPage where a part must start on its own page), then end. No operation
// reports failure. Texts are UTF-8 and may hold HTML markup.
class ReportFormatter
{
public:
    virtual ~ReportFormatter();

    // Directs the output (a PDF file when pdfFileName is not empty, the named printer when
    // printerName is not empty), drops any earlier report and opens the first section.
    virtual void begin(const std::string &pdfFileName, const std::string &printerName) = 0;
    // Closes the current section and paints every section onto the output.
    virtual void end() = 0;
    // Closes the current section; what follows starts on a new page.
    virtual void newPage() = 0;

    // Headings at 20, 14 and 12 pt; indent counts indent steps; colours are 0-255 each.
    virtual void addHeading1(const std::string &text, bool centred, int indent, int bgRed,
                             int bgGreen, int bgBlue, int fgRed, int fgGreen, int fgBlue) = 0;
    virtual void addHeading2(const std::string &text, bool centred, int indent, int bgRed,
                             int bgGreen, int bgBlue, int fgRed, int fgGreen, int fgBlue) = 0;
    virtual void addHeading3(const std::string &text, bool centred, int indent, int bgRed,
                             int bgGreen, int bgBlue, int fgRed, int fgGreen, int fgBlue) = 0;
    // A paragraph in a style code (see ReportStyle); an empty text adds nothing and the
    // text "<br>" adds an empty line.
    virtual void addParagraph(const std::string &text, bool centred, int indent, int bgRed,
                              int bgGreen, int bgBlue, int style, int fgRed, int fgGreen,
                              int fgBlue) = 0;
    // A data table, header rows first; cells may hold cell directives.
    virtual void addTable(const std::vector<ReportTableRow> &rows, int extraPadding,
                          int headerRed, int headerGreen, int headerBlue,
                          int headerRowCount) = 0;
    // An image by resource or file name at widthPercent of the width between the margins.
    virtual void addImage(const std::string &imageName, double widthPercent, bool centred) = 0;
    // The report head: a small image (the logo) followed directly by the caption.
    virtual void addImageWithCaption(const std::string &imageName, const std::string &caption,
                                     int pointSize) = 0;
    // The output device's size in device pixels.
    virtual int deviceWidth() const = 0;
    virtual int deviceHeight() const = 0;

protected:
    // Width of table frames in device pixels.
    double tableBorderWidth = 0.0;
};

} // namespace Kalvex
