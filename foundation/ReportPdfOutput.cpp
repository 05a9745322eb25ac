#include "ReportPdfOutput.h"

#include "DesktopOpener.h"
#include "FittedMessageBox.h"
#include "PrivateFolder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace Kalvex {

QString ReportPdfOutput::temporaryPath(const QString &reportName, const QDateTime &time)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    QString name = reportName;
    name.replace(unsafe, QStringLiteral("_"));
    const QString folder = PrivateFolder::path();
    if (folder.isEmpty())
        return QString();
    return QStringLiteral("%1/%2_%3.pdf")
        .arg(folder, name, time.toString(QStringLiteral("yyyyMMddhhmm")));
}

bool ReportPdfOutput::printToFile(const QString &pdfPath,
                                  const std::function<void(const std::string &)> &print)
{
    if (pdfPath.isEmpty())
        return false;
    // A report printed twice in one minute gets the same name: without this an earlier file
    // would pass for the new one when the new one cannot be written. The file is made new
    // here, never through a link, before the printer fills it by its path.
    QFile created;
    if (!PrivateFolder::removeExisting(pdfPath) || !PrivateFolder::createNew(created, pdfPath))
        return false;
    created.close();
    print(pdfPath.toStdString());
    const QFileInfo written(pdfPath);
    if (written.isFile() && written.size() > 0)
        return true;
    // A printer that refused (its data could not be read) or failed leaves no empty file.
    if (!PrivateFolder::removeExisting(pdfPath))
        qWarning().noquote() << "ReportPdfOutput: an unwritten report could not be removed:" << pdfPath;
    return false;
}

bool ReportPdfOutput::openOrReport(const QString &pdfPath, bool written, QWidget *parent)
{
    if (!written) {
        FittedMessageBox::critical(
            parent, QCoreApplication::translate("Kalvex::ReportPdfOutput", "Report Not Written"),
            QCoreApplication::translate("Kalvex::ReportPdfOutput",
                                        "The report could not be written to %1, so it was not "
                                        "opened.")
                .arg(QDir::toNativeSeparators(pdfPath)),
            QMessageBox::Ok);
        return false;
    }
    return DesktopOpener::openFile(pdfPath, parent);
}

bool ReportPdfOutput::printAndOpen(const QString &pdfPath,
                                   const std::function<void(const std::string &)> &print,
                                   QWidget *parent)
{
    return openOrReport(pdfPath, printToFile(pdfPath, print), parent);
}

} // namespace Kalvex
