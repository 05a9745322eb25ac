/*
 * Makes a picture of one colour in memory and returns it encoded as PNG, without writing a file.
 */
#include "TestImages.h"

#include <QBuffer>
#include <QImage>

namespace TestImages {

QByteArray pngBytes(int width, int height, const QColor &fill)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace TestImages
