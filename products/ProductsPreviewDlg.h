#pragma once

#include "ProductDetails.h"
#include "WriteAttempt.h"

#include <QDialog>
#include <QMap>
#include <QString>

#include <memory>

class Database;

namespace Ui {
class ProductsPreviewDlg;
}

// Head office's view of a venue's product buttons as the console shows them: a click shows
// the price keypad (for products whose price may be overridden) and opens the product editor;
// an accepted edit is stored and the buttons are built again.
class ProductsPreviewDlg : public QDialog
{
    Q_OBJECT
public:
    ProductsPreviewDlg(Database *db, const QString &venueName, QWidget *parent = nullptr);
    ~ProductsPreviewDlg() override;

    // Reads the current venue's products again and rebuilds the buttons.
    void populateProducts();

public slots:
    void productSelected(qlonglong venueProductDbId);

private:
    Database *db;
    QMap<qint64, ProductDetails> products;
    // The product edit from its first try until its outcome is known.
    WriteAttempt editAttempt;
    std::unique_ptr<Ui::ProductsPreviewDlg> ui;
};
