/*
 * Turns report cell texts into directives and builds such texts, so both directions of one text
 * format sit together. parse tests the keywords in turn and fills just the fields of the kind it
 * finds; a text that matches none becomes plain text. The three builders write what parse reads
 * back, so a change to a keyword, separator or part order must suit both.
 */
#include "ReportCellDirective.h"

#include <QStringList>

namespace Kalvex {

const char *const ReportCellDirective::MergeColumnKeyword = "KX_MERGE_CELL_COLUMN_KEYWORD";
const char *const ReportCellDirective::MergeRowKeyword = "KX_MERGE_CELL_ROW_KEYWORD";
const char *const ReportCellDirective::ImageFileKeyword = "KX_IMAGE_FILE_KEYWORD";
const char *const ReportCellDirective::ScaledImageKeyword = "KX_IMAGE_SCALED_BYTEARRAY_KEYWORD";
const char *const ReportCellDirective::CellColourKeyword = "KX_CELL_COLOUR_KEYWORD";
const char *const ReportCellDirective::PartSeparator = ":KX_SPLIT:";

ReportCellDirective ReportCellDirective::parse(const QString &cellText)
{
    ReportCellDirective directive;
    const QLatin1String imageFile(ImageFileKeyword);
    const QLatin1String scaledImage(ScaledImageKeyword);
    const QLatin1String cellColour(CellColourKeyword);

    // Merge keywords must be the whole text: with even a trailing space the cell falls through to
    // plain text.
    if (cellText == QLatin1String(MergeColumnKeyword)) {
        directive.kind = MergeColumn;
    } else if (cellText == QLatin1String(MergeRowKeyword)) {
        directive.kind = MergeRow;
    } else if (cellText.startsWith(imageFile)) {
        directive.kind = ImageFile;
        directive.imagePath = cellText.mid(imageFile.size());
    } else if (cellText.startsWith(scaledImage)) {
        // Keyword:width:bytes. Base64 holds no colon, so the bytes are all after the second.
        directive.kind = ScaledImage;
        directive.scaledWidth = cellText.section(QLatin1Char(':'), 1, 1).toInt();
        const int firstColon = cellText.indexOf(QLatin1Char(':'));
        const int secondColon = firstColon < 0 ? -1 : cellText.indexOf(QLatin1Char(':'), firstColon + 1);
        // With fewer than two colons the kind stays ScaledImage and the bytes stay empty.
        if (secondColon >= 0)
            directive.imageBytes = QByteArray::fromBase64(cellText.mid(secondColon + 1).toLatin1());
    } else if (cellText.startsWith(cellColour)) {
        // Part 0 (before the first separator) is not used; missing parts count as empty.
        directive.kind = CellColour;
        // Empty parts must be kept, or later ones would move up:
        // ":KX_SPLIT:red:KX_SPLIT::KX_SPLIT::KX_SPLIT:Hi" splits into "", "red", "", "", "Hi", so
        // the text is still part 4.
        const QStringList parts = cellText.mid(cellColour.size())
                                      .split(QLatin1String(PartSeparator), Qt::KeepEmptyParts);
        directive.backgroundColour = parts.value(1);
        directive.textColour = parts.value(2);
        directive.brushStyle = parts.value(3);
        directive.text = parts.value(4);
    } else {
        directive.text = cellText;
    }
    return directive;
}

std::string ReportCellDirective::imageFileCell(const std::string &path)
{
    return ImageFileKeyword + path;
}

std::string ReportCellDirective::scaledImageCell(int width, const QByteArray &imageBytes)
{
    // The std::string conversion is needed: adding ':' to the bare pointer would move the pointer
    // instead of joining text.
    return std::string(ScaledImageKeyword) + ':' + std::to_string(width) + ':'
           + imageBytes.toBase64().toStdString();
}

// No argument may contain PartSeparator, since parse would split there too and read shifted or
// shortened parts.
std::string ReportCellDirective::colourCell(const std::string &backgroundColour,
                                            const std::string &textColour,
                                            const std::string &brushStyle,
                                            const std::string &text)
{
    const std::string separator(PartSeparator);
    return CellColourKeyword + separator + backgroundColour + separator + textColour
           + separator + brushStyle + separator + text;
}

} // namespace Kalvex
