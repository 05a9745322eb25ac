/*
 * Turns a text into the bytes of a BMP picture of its QR code. The text goes as UTF-8 to
 * libqrencode, whose module grid is enlarged into pixel rows; headers sized from those rows are
 * then written ahead of them to a temporary file, and the result is what is read back from it.
 * Nothing is kept between calls, and a failure at a checked step returns an empty array with the
 * reason in errorText.
 */
#include "QrCodeBitmap.h"

#include "TARNCommonFolders.h"

#include <QFile>
#include <QTemporaryFile>
#include <QtEndian>

#include <qrencode.h>

#include <cerrno>
#include <cstring>

namespace {

const int PixelsPerModule = 8;
const int BytesPerPixel = 3;
const int HeadersSize = 14 + 40;

void appendLittleEndian16(QByteArray &bytes, quint16 value)
{
    char buffer[2];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 2);
}

void appendLittleEndian32(QByteArray &bytes, qint32 value)
{
    char buffer[4];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 4);
}

// File header and BITMAPINFOHEADER of a top-down 24-bit picture of side pixels.
QByteArray bitmapHeaders(int side, int pixelBytes)
{
    QByteArray headers;
    headers.reserve(HeadersSize);
    headers.append("BM", 2);
    appendLittleEndian32(headers, HeadersSize + pixelBytes);
    appendLittleEndian32(headers, 0);
    appendLittleEndian32(headers, HeadersSize);

    appendLittleEndian32(headers, 40);
    appendLittleEndian32(headers, side);
    appendLittleEndian32(headers, -side); // negative: the top row comes first
    appendLittleEndian16(headers, 1);
    appendLittleEndian16(headers, 24);
    for (int field = 0; field < 6; ++field) // compression, image size, resolutions, colours
        appendLittleEndian32(headers, 0);
    return headers;
}

QByteArray modulePixels(const QRcode &code)
{
    const int width = code.width;
    // BMP rows must fill a multiple of four bytes. A module takes 8 * 3 = 24, so any width fits; 5
    // pixels per module would give 15 and need padding.
    const int rowBytes = width * PixelsPerModule * BytesPerPixel; // 24·w: no row padding
    QByteArray pixels(rowBytes * width * PixelsPerModule, char(0xFF));
    const unsigned char *module = code.data;
    for (int row = 0; row < width; ++row) {
        for (int column = 0; column < width; ++column, ++module) {
            // libqrencode keeps a module's colour in the lowest bit, 1 for dark; the other bits
            // carry different information and must be masked off.
            if (!(*module & 1))
                continue;
            for (int line = 0; line < PixelsPerModule; ++line) {
                const int offset = (row * PixelsPerModule + line) * rowBytes
                                   + column * PixelsPerModule * BytesPerPixel;
                memset(pixels.data() + offset, 0, PixelsPerModule * BytesPerPixel);
            }
        }
    }
    return pixels;
}

} // namespace

QByteArray qrCodeBitmap(const QString &text, QString *errorText)
{
    if (errorText)
        errorText->clear();

    const QByteArray utf8 = text.toUtf8();
    // Cleared first, so that an ERANGE left by an earlier call is not taken for a text that is too
    // long.
    errno = 0;
    QRcode *code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_H, QR_MODE_8, 1);
    if (!code) {
        if (errorText)
            *errorText = errno == ERANGE
                             ? QStringLiteral("The text is too long for a QR code (%1 bytes).")
                                   .arg(utf8.size())
                             : QStringLiteral("The QR code could not be made (NULL returned).");
        return QByteArray();
    }
    const int side = code->width * PixelsPerModule;
    const QByteArray pixels = modulePixels(*code);
    QRcode_free(code);

    // The picture passes through a file of its own in the temporary folder, removed again
    // whether or not it could be read back.
    const QString folder = TARNCommon::tempLocation();
    QTemporaryFile file(folder + QStringLiteral("/tempimage_XXXXXX.bmp"));
    // With an empty folder the template would point at the root directory, so that case stops
    // before open() is tried.
    if (folder.isEmpty() || !file.open()) {
        if (errorText)
            *errorText = QStringLiteral("Unable to open file %1").arg(file.fileTemplate());
        return QByteArray();
    }
    const QByteArray headers = bitmapHeaders(side, pixels.size());
    // Writes are buffered, so a full disk may only show at flush().
    const bool written = file.write(headers) == headers.size()
                         && file.write(pixels) == pixels.size() && file.flush();
    file.close();
    if (!written) {
        if (errorText)
            *errorText = QStringLiteral("Unable to write file %1").arg(file.fileName());
        return QByteArray();
    }

    // Declared after the temporary file, so it is destroyed, and closed, before that file is
    // removed.
    QFile readBack(file.fileName());
    if (!readBack.open(QIODevice::ReadOnly)) {
        if (errorText)
            *errorText = QStringLiteral("Unable to read file %1").arg(file.fileName());
        return QByteArray();
    }
    return readBack.readAll();
}
