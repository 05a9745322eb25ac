#pragma once

#include <QDialog>
#include <QGraphicsScene>

class QGraphicsItem;

namespace Ui {
class ImagePreview;
}

// Shows graphics items, in practice one picture, in a scrollable view with an OK button.
class ImagePreview : public QDialog
{
    Q_OBJECT
public:
    explicit ImagePreview(QWidget *parent = nullptr);
    ~ImagePreview() override;

    // The dialog's scene takes ownership of the item.
    void addItem(QGraphicsItem *item);

private:
    Ui::ImagePreview *ui;
    QGraphicsScene scene;
};
