/*
 * Fills in the default address, ties the address group to the e-mail choice, and gives the caller
 * both answers as one string.
 */
#include "ConfirmEmailAddressForLogbookDlg.h"
#include "ui_ConfirmEmailAddressForLogbookDlg.h"

ConfirmEmailAddressForLogbookDlg::ConfirmEmailAddressForLogbookDlg(QString defaultAddress,
                                                                   QWidget *parent)
    : QDialog(parent), ui(new Ui::ConfirmEmailAddressForLogbookDlg)
{
    ui->setupUi(this);
    ui->lineEditEmailAddress->setText(defaultAddress);
}

ConfirmEmailAddressForLogbookDlg::~ConfirmEmailAddressForLogbookDlg()
{
    delete ui;
}

QString ConfirmEmailAddressForLogbookDlg::emailAddress()
{
    // The address is kept while waiting is chosen, but only the e-mail choice sends it.
    if (ui->radioButtonEmail->isChecked())
        return ui->lineEditEmailAddress->text();
    return QString();
}

// setupUi connects this slot by its name, so renaming the button in the form breaks the link.
void ConfirmEmailAddressForLogbookDlg::on_radioButtonEmail_toggled(bool checked)
{
    ui->groupBoxEmailSettings->setEnabled(checked);
}
