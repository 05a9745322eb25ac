#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// A sheet of inventory labels, two to a row on A4 pages: each label the QR code of a serial
// number with the brand and the serial number beside it.
class QRCodeLabelSheet
{
public:
    explicit QRCodeLabelSheet(const QStringList &serialNumbers);

    // Makes every label's QR code; false, naming the serial number, when one cannot be made.
    [[nodiscard]] bool makeCodes(QString *errorText);
    // Writes the sheet as a PDF file; false with a reason when it cannot be written.
    [[nodiscard]] bool writePdf(const QString &path, QString *errorText) const;

private:
    QStringList serialNumbers;
    QList<QImage> codes;
};
