/*
 * Turns serial numbers into QR code images and lays them out in two columns on A4 pages of a PDF.
 * makeCodes() has to succeed before writePdf() is called: it fills codes in the order of
 * serialNumbers, and writePdf() pairs the two lists by index. Without it the PDF has no labels.
 */
#include "QRCodeLabelSheet.h"

#include "QrCodeBitmap.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrinter>

namespace {

const int LabelImageSize = 120;
const int FontPointSize = 15;
const int LeftColumnX = 50;
const int RightColumnX = 450;
const int TopY = 60;
const int RowGap = 38;
const int TextOffsetX = 130;

QString tr(const char *text)
{
    return QCoreApplication::translate("QRCodeLabelSheet", text);
}

} // namespace

QRCodeLabelSheet::QRCodeLabelSheet(const QStringList &serialNumbers)
    : serialNumbers(serialNumbers)
{
}

bool QRCodeLabelSheet::makeCodes(QString *errorText)
{
    // A second call starts afresh; leftover images would shift the pairing with serialNumbers.
    codes.clear();
    for (const QString &serialNumber : qAsConst(serialNumbers)) {
        QString reason;
        const QImage image = QImage::fromData(qrCodeBitmap(serialNumber, &reason), "BMP");
        if (image.isNull()) {
            *errorText = tr("Couldn't make the QR code for %1.\n\n%2").arg(serialNumber, reason);
            return false;
        }
        // The fast transformation does not smooth, so the edges of the code's squares stay sharp.
        codes.append(image.scaled(LabelImageSize, LabelImageSize, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    return true;
}

bool QRCodeLabelSheet::writePdf(const QString &path, QString *errorText) const
{
    // Screen resolution, full page: every position is a screen pixel from the paper's corner.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPaperSize(QPrinter::A4);
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) {
        *errorText = tr("The PDF file could not be opened for writing.");
        return false;
    }
    QFont font = painter.font();
    font.setPointSize(FontPointSize);
    painter.setFont(font);
    const int pageHeight = printer.pageRect(QPrinter::DevicePixel).toRect().height();
    int x = LeftColumnX;
    int y = TopY;
    int column = 1;
    for (int i = 0; i < codes.size(); ++i) {
        // Only true at the start of a row, since y changes after the second column. Rows are 158
        // pixels apart: at 96 dpi a page is about 1123 high, the seventh row would start at 1008
        // and end at 1128, so it moves to a new page.
        if (pageHeight < y + LabelImageSize) {
            printer.newPage();
            y = TopY;
        }
        painter.drawImage(x, y, codes.at(i));
        painter.drawText(x + TextOffsetX, y + FontPointSize + 20, QStringLiteral("Vornholm"));
        painter.drawText(x + TextOffsetX, y + 2 * FontPointSize + 40, serialNumbers.at(i));
        if (column == 2) {
            column = 1;
            x = LeftColumnX;
            y += LabelImageSize + RowGap;
        } else {
            ++column;
            x = RightColumnX;
        }
    }
    // Finishing the file can still fail after all drawing went well.
    if (!painter.end()) {
        *errorText = tr("The PDF file could not be finished.");
        return false;
    }
    return true;
}
