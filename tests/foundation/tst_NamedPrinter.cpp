/*
 * Checks that a job for a printer that is missing or not named is written as a PDF into the user's
 * folder, and that the PDF is opened by finish() and not before. Each row gives a printer name, a
 * base name and the prefix the file name must then start with.
 */
#include "NamedPrinter.h"
#include "OpenedUrlRecorder.h"
#include "TestEnvironment.h"

#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>
#include <QtCrypto>
#include <QtTest>

class TestNamedPrinter : public QObject
{
    Q_OBJECT

private slots:
    void missingPrinterPrintsToPdfAndOpensIt_data();
    void missingPrinterPrintsToPdfAndOpensIt();
};

void TestNamedPrinter::missingPrinterPrintsToPdfAndOpensIt_data()
{
    QTest::addColumn<QString>("printerName");
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QString>("expectedPrefix");
    QTest::newRow("unknown printer") << "Receipt Printer 9" << "Receipt" << "Receipt_";
    QTest::newRow("no printer set") << "" << "Wristbands" << "Wristbands_";
    // Slashes and the space turn into underscores while dots stay: "../Order 12/a" gives
    // ".._Order_12_a", and one more underscore ends the prefix.
    QTest::newRow("unsafe base name") << "x" << "../Order 12/a" << ".._Order_12_a_";
}

void TestNamedPrinter::missingPrinterPrintsToPdfAndOpensIt()
{
    QFETCH(QString, printerName);
    QFETCH(QString, baseName);
    QFETCH(QString, expectedPrefix);
    OpenedUrlRecorder opened;

    Kalvex::NamedPrinter printer(printerName, baseName);
    QVERIFY(printer.printsToPdf());
    const QFileInfo file(printer.pdfFilePath());
    QCOMPARE(file.absolutePath(), QFileInfo(TestEnvironment::userFilesDir()).absoluteFilePath());
    QVERIFY2(file.fileName().startsWith(expectedPrefix), qPrintable(file.fileName()));
    QVERIFY(file.fileName().endsWith(QStringLiteral(".pdf")));

    QPainter painter(printer.printer());
    painter.drawText(10, 20, QStringLiteral("receipt line"));
    // Painting has to end before finish(), as the PDF is completed when the painter ends.
    painter.end();
    QVERIFY(opened.urls().isEmpty());
    printer.finish();
    QCOMPARE(opened.urls(), QList<QUrl>{QUrl::fromLocalFile(printer.pdfFilePath())});
    QVERIFY(QFileInfo(printer.pdfFilePath()).size() > 0);
    QFile::remove(printer.pdfFilePath());
}

TARN_TEST_MAIN(TestNamedPrinter)
#include "tst_NamedPrinter.moc"
