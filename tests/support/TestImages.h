#pragma once

#include <QByteArray>
#include <QColor>

// Pictures for tests: the bytes of a PNG file of one colour and the given size.
namespace TestImages {
QByteArray pngBytes(int width, int height, const QColor &fill = QColor(Qt::darkGreen));
} // namespace TestImages
