/*
 * Turns every drawing operation into an entry of one ordered list and answers questions about that
 * list. The overrides convert their arguments to QVariants and pass them to record(), the three
 * heading levels by way of recordHeading(). The reading methods go over the same list without
 * changing it. texts() finds its values by argument position, so the order in which an override
 * lists its arguments must stay in step with it.
 */
#include "RecordingReportFormatter.h"

namespace {

// Decodes UTF-8 up to the first null character, so a value with an embedded null is cut there.
QString text(const std::string &value)
{
    return QString::fromUtf8(value.c_str());
}

// Strings get quotes so that an empty text stays visible and the text "1" differs from the number
// 1.
QString argumentText(const QVariant &value)
{
    // A colour is shown as "#rrggbb": QColor(255, 0, 0) reads #ff0000.
    if (value.type() == QVariant::Color)
        return value.value<QColor>().name();
    if (value.type() == QVariant::String)
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    return value.toString();
}

} // namespace

// An image call, for example, reads addImage("logo.png", 50, true).
QString RecordingReportFormatter::Call::toString() const
{
    QStringList shown;
    for (const QVariant &value : arguments)
        shown << argumentText(value);
    // The rows are kept outside the arguments, so only their number is shown, last: addTable(2,
    // #c0c0c0, 1, 5 rows).
    if (operation == QLatin1String("addTable"))
        shown << QStringLiteral("%1 rows").arg(rows.size());
    return operation + QLatin1Char('(') + shown.join(QStringLiteral(", ")) + QLatin1Char(')');
}

void RecordingReportFormatter::record(const QString &operation, const QVariantList &arguments,
                                      const std::vector<ReportTableRow> &rows)
{
    // The call keeps its own copy of the rows, so the printer may reuse or change its vector
    // afterwards.
    m_calls.append(Call {operation, arguments, rows});
}

// Packs the six colour numbers into two QColors, leaving five arguments with the foreground at
// index 4. A component outside 0 to 255 makes the QColor invalid, and the number passed can then
// no longer be read back.
void RecordingReportFormatter::recordHeading(const QString &operation, const std::string &value,
                                             bool centred, int indent, int bgRed, int bgGreen,
                                             int bgBlue, int fgRed, int fgGreen, int fgBlue)
{
    record(operation, {text(value), centred, indent, QColor(bgRed, bgGreen, bgBlue),
                       QColor(fgRed, fgGreen, fgBlue)});
}

void RecordingReportFormatter::begin(const std::string &pdfFileName,
                                     const std::string &printerName)
{
    // Earlier calls stay in the list: two reports printed in a row follow each other unless
    // clear() comes between them.
    record(QStringLiteral("begin"), {text(pdfFileName), text(printerName)});
}

void RecordingReportFormatter::end()
{
    record(QStringLiteral("end"), {});
}

void RecordingReportFormatter::newPage()
{
    record(QStringLiteral("newPage"), {});
}

void RecordingReportFormatter::addHeading1(const std::string &value, bool centred, int indent,
                                           int bgRed, int bgGreen, int bgBlue, int fgRed,
                                           int fgGreen, int fgBlue)
{
    recordHeading(QStringLiteral("addHeading1"), value, centred, indent, bgRed, bgGreen, bgBlue,
                  fgRed, fgGreen, fgBlue);
}

void RecordingReportFormatter::addHeading2(const std::string &value, bool centred, int indent,
                                           int bgRed, int bgGreen, int bgBlue, int fgRed,
                                           int fgGreen, int fgBlue)
{
    recordHeading(QStringLiteral("addHeading2"), value, centred, indent, bgRed, bgGreen, bgBlue,
                  fgRed, fgGreen, fgBlue);
}

void RecordingReportFormatter::addHeading3(const std::string &value, bool centred, int indent,
                                           int bgRed, int bgGreen, int bgBlue, int fgRed,
                                           int fgGreen, int fgBlue)
{
    recordHeading(QStringLiteral("addHeading3"), value, centred, indent, bgRed, bgGreen, bgBlue,
                  fgRed, fgGreen, fgBlue);
}

void RecordingReportFormatter::addParagraph(const std::string &value, bool centred, int indent,
                                            int bgRed, int bgGreen, int bgBlue, int style,
                                            int fgRed, int fgGreen, int fgBlue)
{
    // The style sits at index 4, which moves the foreground to index 5, one further than in a
    // heading.
    record(QStringLiteral("addParagraph"),
           {text(value), centred, indent, QColor(bgRed, bgGreen, bgBlue), style,
            QColor(fgRed, fgGreen, fgBlue)});
}

void RecordingReportFormatter::addTable(const std::vector<ReportTableRow> &rows,
                                        int extraPadding, int headerRed, int headerGreen,
                                        int headerBlue, int headerRowCount)
{
    record(QStringLiteral("addTable"),
           {extraPadding, QColor(headerRed, headerGreen, headerBlue), headerRowCount}, rows);
}

void RecordingReportFormatter::addImage(const std::string &imageName, double widthPercent,
                                        bool centred)
{
    record(QStringLiteral("addImage"), {text(imageName), widthPercent, centred});
}

void RecordingReportFormatter::addImageWithCaption(const std::string &imageName,
                                                   const std::string &caption, int pointSize)
{
    record(QStringLiteral("addImageWithCaption"), {text(imageName), text(caption), pointSize});
}

void RecordingReportFormatter::setDeviceSize(int width, int height)
{
    // Taken as given, without a range check. clear() leaves the size as it is.
    m_deviceWidth = width;
    m_deviceHeight = height;
}

QStringList RecordingReportFormatter::operations() const
{
    QStringList names;
    for (const Call &call : m_calls)
        names << call.operation;
    return names;
}

// Compares the whole name, so "addHeading" finds nothing although "addHeading1" was recorded.
// Without a match the list is empty.
QList<RecordingReportFormatter::Call>
RecordingReportFormatter::callsOf(const QString &operation) const
{
    QList<Call> found;
    for (const Call &call : m_calls) {
        if (call.operation == operation)
            found << call;
    }
    return found;
}

// A table without rows still gives an entry, so the index of an entry is the position of its
// addTable call among the tables.
QList<std::vector<ReportTableRow>> RecordingReportFormatter::tables() const
{
    QList<std::vector<ReportTableRow>> found;
    for (const Call &call : callsOf(QStringLiteral("addTable")))
        found << call.rows;
    return found;
}

// Each row keeps its own number of cells; short rows are not filled up.
QList<QStringList> RecordingReportFormatter::cellTexts(const std::vector<ReportTableRow> &rows)
{
    QList<QStringList> result;
    for (const ReportTableRow &row : rows) {
        QStringList cells;
        for (const std::string &cell : row.cells)
            cells << text(cell);
        result << cells;
    }
    return result;
}

QStringList RecordingReportFormatter::texts() const
{
    QStringList found;
    for (const Call &call : m_calls) {
        // The prefix takes in all three heading levels, whose text is argument 0 as it is for a
        // paragraph.
        if (call.operation.startsWith(QLatin1String("addHeading"))
            || call.operation == QLatin1String("addParagraph")) {
            found << call.argument(0).toString();
        } else if (call.operation == QLatin1String("addImageWithCaption")) {
            // Argument 0 is the image's name, which is not report text; the caption follows it.
            found << call.argument(1).toString();
        } else if (call.operation == QLatin1String("addTable")) {
            // The cells are added one by one, row after row, so a table of two rows with two cells
            // each adds four texts, empty cells included.
            for (const QStringList &cells : cellTexts(call.rows))
                found << cells;
        }
    }
    return found;
}

QString RecordingReportFormatter::describe() const
{
    QStringList lines;
    for (const Call &call : m_calls)
        lines << call.toString();
    return lines.join(QLatin1Char('\n'));
}
