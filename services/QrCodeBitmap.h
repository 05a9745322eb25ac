#pragma once

#include <QByteArray>
#include <QString>

// The bytes of a 24-bit BMP file of the text's QR code (level H, 8-bit mode, the smallest
// version that holds it), 8 by 8 pixels per module, black on white, no quiet zone. Empty, with
// errorText set, when no code can be made (a text too long for any version, for instance).
QByteArray qrCodeBitmap(const QString &text, QString *errorText = nullptr);
