/*
 * Turns images arriving by paste or drop into inline images of the document. Mime data that holds
 * an image in a listed format is decoded, saved again as JPEG, and inserted at the cursor under a
 * name that carries the bytes as Base64. Everything else takes QTextEdit's own path.
 */
#include "MTextEdit.h"

#include "UrlMaker.h"

#include <QBuffer>
#include <QMimeData>
#include <QTextCursor>
#include <QTextImageFormat>
#include <QUrl>

#include <cstdlib>

namespace {

const char *const ImageMimeTypes[] = {"image/bmp", "image/jpeg", "image/jpg", "image/gif",
                                      "image/png", "image/pbm",  "image/pgm", "image/ppm",
                                      "image/tiff", "image/xbm", "image/xpm"};

bool isKnownImageType(const QString &format)
{
    for (const char *type : ImageMimeTypes) {
        if (format == QLatin1String(type))
            return true;
    }
    return false;
}

// Line feeds after the character at index 0 and after every 80th one.
QString wrappedBase64(const QByteArray &bytes)
{
    const QString base64 = QString::fromLatin1(bytes.toBase64());
    QString wrapped;
    // Room for the text and its line feeds: 161 characters get three, at indexes 0, 80 and 160,
    // and 161 / 80 + 2 reserves four.
    wrapped.reserve(base64.size() + base64.size() / 80 + 2);
    for (int i = 0; i < base64.size(); ++i) {
        wrapped.append(base64.at(i));
        if (i % 80 == 0)
            wrapped.append(QLatin1Char('\n'));
    }
    return wrapped;
}

} // namespace

MTextEdit::MTextEdit(QWidget *parent)
    : QTextEdit(parent)
{
}

bool MTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasImage() || QTextEdit::canInsertFromMimeData(source);
}

void MTextEdit::insertFromMimeData(const QMimeData *source)
{
    // The image wins over text or HTML offered alongside it.
    if (source->hasImage()) {
        const QStringList formats = source->formats();
        for (const QString &format : formats) {
            if (isKnownImageType(format)) {
                // Whatever the source format, the document carries JPEG data.
                dropImage(qvariant_cast<QImage>(source->imageData()), QStringLiteral("JPG"));
                // Leaving at the first match inserts one image even when the source offers it in
                // several listed formats.
                return;
            }
        }
    }
    QTextEdit::insertFromMimeData(source);
}

void MTextEdit::dropImage(const QImage &image, const QString &format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format.toLatin1().constData());
    buffer.close();

    // With format "JPG" and 4711 drawn, the name starts "data:image/4711.JPG;base64,".
    const QString type = QStringLiteral("%1.%2").arg(std::rand()).arg(format);
    QTextImageFormat imageFormat;
    imageFormat.setName(QStringLiteral("data:image/%1;base64,%2").arg(type, wrappedBase64(bytes)));
    imageFormat.setWidth(image.width());
    imageFormat.setHeight(image.height());
    // The document also keeps the image itself, so the editor shows it at once.
    document()->addResource(QTextDocument::ImageResource, Kalvex::UrlMaker::documentResource(imageFormat.name()), image);
    // The inserted format holds just the name and size, so the resource is registered first.
    textCursor().insertImage(imageFormat);
}
