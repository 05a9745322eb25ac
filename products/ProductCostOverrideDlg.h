#pragma once

#include "ProductDetails.h"

#include <QDialog>
#include <QString>

#include <memory>

class QDoubleValidator;

namespace Ui {
class ProductCostOverrideDlg;
}

// The console's price keypad for selling a product at a price other than its list price,
// shown to head office as the venue's staff would see it; it stores nothing and the caller
// learns only whether it was accepted.
class ProductCostOverrideDlg : public QDialog
{
    Q_OBJECT
public:
    ProductCostOverrideDlg(ProductDetails product, bool allowInvoiceLater,
                           QWidget *parent = nullptr);
    ~ProductCostOverrideDlg() override;

    // Turns a price of the wrong sign (zero counts as wrong) round, with a warning, then
    // accepts.
    void accept() override;

private slots:
    void on_pushButton0_clicked();
    void on_pushButton1_clicked();
    void on_pushButton2_clicked();
    void on_pushButton3_clicked();
    void on_pushButton4_clicked();
    void on_pushButton5_clicked();
    void on_pushButton6_clicked();
    void on_pushButton7_clicked();
    void on_pushButton8_clicked();
    void on_pushButton9_clicked();
    void on_pushButtonDot_clicked();
    void on_pushButtonDeleteLast_clicked();
    void on_pushButtonRevertPrice_clicked();
    void on_lineEditPrice_textChanged(const QString &text);

private:
    void keyDigit(int digit);
    bool isDeduction() const { return product.priceShouldBeNegative; }
    QString listPriceText() const;

    ProductDetails product;
    // The first digit key replaces the whole price text; later ones append.
    bool replaceOnNextDigit = false;
    QDoubleValidator *validator = nullptr;
    std::unique_ptr<Ui::ProductCostOverrideDlg> ui;
};
