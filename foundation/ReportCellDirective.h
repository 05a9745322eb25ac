#pragma once

#include <QByteArray>
#include <QString>

#include <string>

namespace Kalvex {

// A report table cell's text read as a cell directive: a keyword that merges the cell with a
// neighbour, puts a picture in it or colours it. Plain texts are cells of kind PlainText.
// Keywords are compared case-sensitively and only at the start of the cell text.
struct ReportCellDirective
{
    static const char *const MergeColumnKeyword;  // joins the cell above (exact text)
    static const char *const MergeRowKeyword;     // joins the cell to the left (exact text)
    static const char *const ImageFileKeyword;    // followed directly by a path
    static const char *const ScaledImageKeyword;  // ":<width>:<Base64 bytes>"
    static const char *const CellColourKeyword;   // parts separated by PartSeparator
    static const char *const PartSeparator;

    enum Kind { PlainText, MergeColumn, MergeRow, ImageFile, ScaledImage, CellColour };

    Kind kind = PlainText;
    // The text to write: the whole cell text, or the text part of a colour directive.
    QString text;
    // ImageFile: the path (a file or a Qt resource path).
    QString imagePath;
    // ScaledImage: the width (0 when it is not a number) and the decoded bytes.
    int scaledWidth = 0;
    QByteArray imageBytes;
    // CellColour: background colour, text colour and brush style; empty keeps the default.
    QString backgroundColour;
    QString textColour;
    QString brushStyle;

    static ReportCellDirective parse(const QString &cellText);

    // Cell texts in the directives' own forms, for report printers.
    static std::string imageFileCell(const std::string &path);
    static std::string scaledImageCell(int width, const QByteArray &imageBytes);
    static std::string colourCell(const std::string &backgroundColour,
                                  const std::string &textColour, const std::string &brushStyle,
                                  const std::string &text);
};

} // namespace Kalvex
