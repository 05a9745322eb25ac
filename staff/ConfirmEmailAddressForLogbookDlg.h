#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class ConfirmEmailAddressForLogbookDlg;
}

// Asks whether an equipment logbook is e-mailed when the server has made it or waited for
// and opened at once; the e-mail choice carries an editable address.
class ConfirmEmailAddressForLogbookDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ConfirmEmailAddressForLogbookDlg(QString defaultAddress, QWidget *parent = nullptr);
    ~ConfirmEmailAddressForLogbookDlg() override;

    // The address to send the logbook to; empty means wait for the logbook and open it.
    QString emailAddress();

private slots:
    void on_radioButtonEmail_toggled(bool checked);

private:
    Ui::ConfirmEmailAddressForLogbookDlg *ui;
};
