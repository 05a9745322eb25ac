#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace Kalvex {

// Report PDFs written to the temporary folder and shown with the default viewer, opened only
// once the file really exists.
class ReportPdfOutput
{
public:
    // "<temporary folder>/<reportName>_<yyyyMMddhhmm>.pdf"; characters of the name outside
    // [A-Za-z0-9._-] become '_', so a name built from data stays one plain file name.
    static QString temporaryPath(const QString &reportName,
                                 const QDateTime &time = QDateTime::currentDateTime());
    // Runs print with the path (the printer writes the file) after removing any older file of
    // that name, and says whether a non-empty file stands there afterwards; where none does,
    // nothing of that name is left (a refused report leaves no empty file).
    [[nodiscard]] static bool printToFile(const QString &pdfPath,
                            const std::function<void(const std::string &)> &print);
    // Opens the written file with the default viewer; otherwise tells the user, naming the
    // file, and opens nothing. A written file that no viewer takes is named to the user too;
    // true only when the viewer took the file.
    static bool openOrReport(const QString &pdfPath, bool written, QWidget *parent = nullptr);
    // printToFile, then openOrReport.
    static bool printAndOpen(const QString &pdfPath,
                             const std::function<void(const std::string &)> &print,
                             QWidget *parent = nullptr);
};

} // namespace Kalvex
