/*
 * Fills the heading field with the caller's proposal and hands back the heading, comment and
 * amount as the fields hold them at the time of the call, unchecked.
 */
#include "ReceiptExtrasDlg.h"
#include "ui_ReceiptExtrasDlg.h"

ReceiptExtrasDlg::ReceiptExtrasDlg(QString heading, QWidget *parent)
    : QDialog(parent), ui(new Ui::ReceiptExtrasDlg)
{
    ui->setupUi(this);
    ui->lineEditInvoiceHeading->setText(heading);
}

ReceiptExtrasDlg::~ReceiptExtrasDlg() = default;

QString ReceiptExtrasDlg::heading() const
{
    return ui->lineEditInvoiceHeading->text();
}

QString ReceiptExtrasDlg::comment() const
{
    return ui->lineEditComment->text();
}

double ReceiptExtrasDlg::sundriesAmount() const
{
    return ui->doubleSpinBoxTotal->value();
}
