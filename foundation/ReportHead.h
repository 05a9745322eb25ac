#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace Kalvex {
class ReportFormatter;
}

namespace TARNCommon {

// The head that the program's reports share: the logo with the title beside it, the report's
// own centred headings (its period, say "Date: ...") and a centred "As at:" heading with the
// time of printing. Texts are plain and are HTML-escaped here.
class ReportHead
{
public:
    // "ddd dd MMM yyyy", followed by " to " and the end the same way when the end is valid.
    static QString periodText(const QDateTime &startLocal, const QDateTime &endLocal);
    // The usual period heading: "Date: " and periodText.
    static QString dateHeading(const QDateTime &startLocal, const QDateTime &endLocal);
    // Adds the head: logo and title, each of the headings as a centred level-2 heading, then
    // the "As at:" level-3 heading. What follows the head (an empty line or not) is the
    // report's own choice.
    static void add(Kalvex::ReportFormatter *formatter, const QString &title,
                    const QStringList &headings = QStringList(),
                    const QDateTime &asAt = QDateTime::currentDateTime());
};

} // namespace TARNCommon
