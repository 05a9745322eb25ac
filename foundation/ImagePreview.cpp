/*
 * Shows graphics items by giving the form's view the dialog's own scene, which addItem then fills.
 */
#include "ImagePreview.h"
#include "ui_ImagePreview.h"

ImagePreview::ImagePreview(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ImagePreview)
{
    ui->setupUi(this);
    ui->graphicsView->setScene(&scene);
}

ImagePreview::~ImagePreview()
{
    delete ui;
}

void ImagePreview::addItem(QGraphicsItem *item)
{
    scene.addItem(item);
}
