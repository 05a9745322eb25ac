#pragma once

#include <QPrinter>
#include <QString>

#include <memory>

namespace Kalvex {

// A printer chosen by its name in the settings (receipt or wristband printer). When no
// printer of that name exists on this computer, the job goes to a PDF file in the temporary
// folder instead, which finish() opens in the default viewer, so the output is never lost.
class NamedPrinter
{
public:
    NamedPrinter(const QString &printerName, const QString &pdfBaseName,
                 QPrinter::PrinterMode mode = QPrinter::ScreenResolution);
    ~NamedPrinter();
    NamedPrinter(const NamedPrinter &) = delete;
    NamedPrinter &operator=(const NamedPrinter &) = delete;

    QPrinter *printer() const { return m_printer.get(); }
    bool printsToPdf() const { return !m_pdfFilePath.isEmpty(); }
    QString pdfFilePath() const { return m_pdfFilePath; }

    // Call once painting has ended: opens the PDF file when the job went to one.
    void finish();

private:
    std::unique_ptr<QPrinter> m_printer;
    QString m_pdfFilePath;
};

} // namespace Kalvex
