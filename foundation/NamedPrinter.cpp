/*
 * Turns a printer name into a QPrinter, with a PDF file as the fallback when the name is empty or
 * matches no printer. The constructor makes the whole choice and m_pdfFilePath records it: the
 * path is set only after the file has been created, and printsToPdf() and finish() go by it. The
 * caller paints on printer() in between and calls finish() last.
 */
#include "NamedPrinter.h"

#include "DesktopOpener.h"
#include "PrivateFolder.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QFile>
#include <QUrl>

namespace Kalvex {

namespace {
QString safeFileName(QString name)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    // Each character outside the set becomes one underscore, so "Receipt 12/3" gives
    // "Receipt_12_3" and no slash from the name can change the folder.
    name.replace(unsafe, QStringLiteral("_"));
    return name.isEmpty() ? QStringLiteral("Print") : name;
}
} // namespace

NamedPrinter::NamedPrinter(const QString &printerName, const QString &pdfBaseName,
                           QPrinter::PrinterMode mode)
{
    const QPrinterInfo info = printerName.isEmpty() ? QPrinterInfo()
                                                    : QPrinterInfo::printerInfo(printerName);
    if (!info.isNull()) {
        m_printer = std::make_unique<QPrinter>(info, mode);
        return;
    }

    // The output format is set before the caller's page settings, which it would reset.
    m_printer = std::make_unique<QPrinter>(mode);
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    QString error;
    const QString folder = PrivateFolder::path(&error);
    const QString path = QStringLiteral("%1/%2_%3.pdf")
                             .arg(folder, safeFileName(pdfBaseName),
                                  QDateTime::currentDateTime().toString(
                                      QStringLiteral("yyyyMMdd_hhmmss_zzz")));
    // The file is made new, never through a link, before the printer fills it by its path.
    QFile created;
    if (folder.isEmpty() || !PrivateFolder::createNew(created, path, &error)) {
        qWarning().noquote() << QStringLiteral("Printer \"%1\" not found, and no PDF can be "
                                               "written in its place: %2")
                                    .arg(printerName, error);
        // m_pdfFilePath stays empty here, so finish() opens nothing, while printer() still returns
        // an object.
        return;
    }
    // Creating the file was all the handle was for; the printer opens the path itself.
    created.close();
    m_pdfFilePath = path;
    m_printer->setOutputFileName(m_pdfFilePath);
    qDebug().noquote() << QStringLiteral("Printer \"%1\" not found; printing to %2")
                              .arg(printerName, m_pdfFilePath);
}

NamedPrinter::~NamedPrinter() = default;

void NamedPrinter::finish()
{
    if (printsToPdf())
        DesktopOpener::openFile(m_pdfFilePath);
}

} // namespace Kalvex
