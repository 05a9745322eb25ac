#pragma once

#include <QImage>
#include <QTextEdit>

// The editor's text area: pasted and dropped images become inline images whose data travels
// Base64-encoded in the document itself, so the HTML stands alone.
class MTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit MTextEdit(QWidget *parent = nullptr);

    // Inserts the image at the cursor as a "data:image/..." address encoded in format.
    void dropImage(const QImage &image, const QString &format);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};
