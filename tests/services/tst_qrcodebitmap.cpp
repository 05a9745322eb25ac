#include "QrCodeBitmap.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QImage>
#include <QStandardPaths>
#include <QtEndian>
#include <QtCrypto>
#include <QtTest>

#include <qrencode.h>

namespace {

qint32 field32(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

quint16 field16(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

// The modules read back from the picture: a module is dark when its whole 8 by 8 block is
// black, light when it is all white; a mixed block gives an empty result.
QVector<QVector<bool>> decodeModules(const QByteArray &bmp, int width)
{
    const int side = width * 8;
    const int rowBytes = side * 3;
    QVector<QVector<bool>> modules(width, QVector<bool>(width));
    for (int row = 0; row < width; ++row) {
        for (int column = 0; column < width; ++column) {
            const char first = bmp.at(54 + row * 8 * rowBytes + column * 24);
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 24; ++x) {
                    const char byte = bmp.at(54 + (row * 8 + y) * rowBytes + column * 24 + x);
                    if (byte != first || (byte != char(0) && byte != char(0xFF)))
                        return {};
                }
            }
            modules[row][column] = first == char(0);
        }
    }
    return modules;
}

QStringList leftoverPictures()
{
    return QDir(TestEnvironment::userFilesDir())
        .entryList({QStringLiteral("tempimage*")}, QDir::Files);
}

} // namespace

// QR-code bitmaps: the BMP file, the modules it shows, and texts that cannot be encoded.
class TestQrCodeBitmap : public QObject
{
    Q_OBJECT

private slots:
    void headerOfAVersionOneSymbol();
    void modulesDecodeBack_data();
    void modulesDecodeBack();
    void sameTextSameBytes();
    void qtReadsThePicture();
    void unencodableTextGivesAnError_data();
    void unencodableTextGivesAnError();
};

void TestQrCodeBitmap::headerOfAVersionOneSymbol()
{
    // Seven bytes are the most a version-1 symbol holds at level H.
    QString error;
    const QByteArray bmp = qrCodeBitmap(QStringLiteral("SN00001"), &error);
    QVERIFY(error.isEmpty());
    QCOMPARE(bmp.size(), 54 + 84672);
    QCOMPARE(bmp.left(2), QByteArray("BM"));
    QCOMPARE(field32(bmp, 2), 54 + 84672);
    QCOMPARE(field32(bmp, 6), 0);
    QCOMPARE(field32(bmp, 10), 54);
    QCOMPARE(field32(bmp, 14), 40);
    QCOMPARE(field32(bmp, 18), 168);
    QCOMPARE(field32(bmp, 22), -168);
    QCOMPARE(field16(bmp, 26), quint16(1));
    QCOMPARE(field16(bmp, 28), quint16(24));
    for (int offset = 30; offset < 54; offset += 4)
        QCOMPARE(field32(bmp, offset), 0);
    QVERIFY(leftoverPictures().isEmpty());
}

void TestQrCodeBitmap::modulesDecodeBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("serial number") << QStringLiteral("TARN-SN-000123");
    QTest::newRow("letters beyond ASCII") << QStringLiteral("Hüpfburg Zoë 42");
    QTest::newRow("long text") << QString(300, QLatin1Char('q'));
}

void TestQrCodeBitmap::modulesDecodeBack()
{
    QFETCH(QString, text);
    const QByteArray bmp = qrCodeBitmap(text);
    const int width = field32(bmp, 18) / 8;
    QVERIFY(width >= 21 && (width - 17) % 4 == 0);
    QCOMPARE(bmp.size(), 54 + 192 * width * width);
    const auto modules = decodeModules(bmp, width);
    QVERIFY(!modules.isEmpty());

    // The three finder patterns: a dark 7 by 7 border, a light ring, a dark 3 by 3 core.
    const QList<QPoint> corners{{0, 0}, {width - 7, 0}, {0, width - 7}};
    for (const QPoint &corner : corners) {
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 7; ++x) {
                const int ring = qMax(qAbs(x - 3), qAbs(y - 3));
                QCOMPARE(modules[corner.y() + y][corner.x() + x], ring != 2);
            }
        }
    }

    // Every module as the encoder made it for the same parameters.
    const QByteArray utf8 = text.toUtf8();
    QRcode *code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_H, QR_MODE_8, 1);
    QVERIFY(code);
    QCOMPARE(code->width, width);
    bool allEqual = true;
    for (int row = 0; row < width; ++row)
        for (int column = 0; column < width; ++column)
            allEqual &= modules[row][column] == bool(code->data[row * width + column] & 1);
    QRcode_free(code);
    QVERIFY(allEqual);
}

void TestQrCodeBitmap::sameTextSameBytes()
{
    const QByteArray first = qrCodeBitmap(QStringLiteral("SN-77"));
    QVERIFY(!first.isEmpty());
    QCOMPARE(qrCodeBitmap(QStringLiteral("SN-77")), first);
    QVERIFY(qrCodeBitmap(QStringLiteral("SN-78")) != first);
    QVERIFY(leftoverPictures().isEmpty());
}

void TestQrCodeBitmap::qtReadsThePicture()
{
    // The label printer loads the bytes as a BMP image.
    QImage image;
    QVERIFY(image.loadFromData(qrCodeBitmap(QStringLiteral("SN00001")), "BMP"));
    QCOMPARE(image.size(), QSize(168, 168));
    QCOMPARE(image.pixelColor(4, 4), QColor(Qt::black));   // finder pattern, top left
    QCOMPARE(image.pixelColor(12, 12), QColor(Qt::white)); // its light ring
}

void TestQrCodeBitmap::unencodableTextGivesAnError_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expectedStart");
    // Level H holds at most 1273 bytes in 8-bit mode.
    QTest::newRow("too long") << QString(1300, QLatin1Char('x'))
                              << QStringLiteral("The text is too long for a QR code (1300 bytes)");
    QTest::newRow("empty") << QString() << QStringLiteral("The QR code could not be made");
}

void TestQrCodeBitmap::unencodableTextGivesAnError()
{
    QFETCH(QString, text);
    QFETCH(QString, expectedStart);
    QString error;
    const QByteArray bmp = qrCodeBitmap(text, &error);
    QVERIFY(bmp.isEmpty());
    QVERIFY2(error.startsWith(expectedStart), qPrintable(error));
    // The program goes on: the next code is made as usual.
    QVERIFY(!qrCodeBitmap(QStringLiteral("SN1"), &error).isEmpty());
    QVERIFY(error.isEmpty());
}

TARN_TEST_MAIN(TestQrCodeBitmap)
#include "tst_qrcodebitmap.moc"
