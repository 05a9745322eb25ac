#pragma once

#include <QString>
#include <QStringList>

class QTableView;
class QWidget;

namespace Kalvex {

// Writes comma-separated files the way RFC 4180 describes them: a field that holds a comma,
// a double quote or a line break is quoted, its quotes doubled, and lines end with CR LF.
class CsvWriter
{
public:
    // One field, quoted only when it needs to be.
    static QString field(const QString &text);
    // The fields of one line, each quoted as needed, joined by commas.
    static QString line(const QStringList &fields);
    // A table as its view shows it: a header line with the headers of the columns that are not
    // hidden, then one line per row of the view's model (so its sort and filter are followed)
    // with the raw display values of those columns (a missing value as an empty field). No
    // lines when the model has no rows.
    static QStringList tableLines(const QTableView *view);

    // Writes the lines, one CR LF between two lines and none after the last, replacing the
    // file only once all of it is written. On failure returns false and puts a text naming
    // the file into errorText.
    [[nodiscard]] static bool writeFile(const QString &path, const QStringList &lines, QString *errorText);
    // Writes the file and opens it with the default application; a file that cannot be
    // written is reported in a message box naming it and is not opened, and so is one that
    // no application takes. True when the file was written and opened.
    static bool writeFileAndOpen(const QString &path, const QStringList &lines,
                                 QWidget *parent = nullptr);
};

} // namespace Kalvex
