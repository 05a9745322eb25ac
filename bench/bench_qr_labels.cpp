// Times one sheet of inventory QR-code labels: N labels (first argument, default 100), from
// the QR codes to the written PDF file in the temporary folder.
//
//   bench_qr_labels [labels]
//
// Prints "qr_labels_pdf: <ms> ms".

#include "QRCodeLabelSheet.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int labels = argc > 1 ? QByteArray(argv[1]).toInt() : 100;
    QStringList serials;
    for (int i = 1; i <= labels; ++i)
        serials << QStringLiteral("BLOWER-12-%1").arg(i, 3, 10, QLatin1Char('0'));
    const QString path = QDir::temp().filePath(QStringLiteral("bench_qr_labels.pdf"));

    QElapsedTimer timer;
    timer.start();
    QRCodeLabelSheet sheet(serials);
    QString errorText;
    if (!sheet.makeCodes(&errorText) || !sheet.writePdf(path, &errorText)) {
        std::fprintf(stderr, "%s\n", qPrintable(errorText));
        return 1;
    }
    std::printf("qr_labels_pdf: %lld ms\n", static_cast<long long>(timer.elapsed()));
    QFile::remove(path);
    return 0;
}
