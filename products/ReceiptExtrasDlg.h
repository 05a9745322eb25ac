#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class ReceiptExtrasDlg;
}

// Confirms a party receipt's heading and takes one extra line item (sundries) that is printed
// on the receipt and not stored.
class ReceiptExtrasDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ReceiptExtrasDlg(QString heading, QWidget *parent = nullptr);
    ~ReceiptExtrasDlg() override;

    QString heading() const;
    // The extra line's text as typed (may be empty).
    QString comment() const;
    double sundriesAmount() const;

private:
    std::unique_ptr<Ui::ReceiptExtrasDlg> ui;
};
