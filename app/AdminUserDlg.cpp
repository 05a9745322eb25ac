#include "AdminUserDlg.h"
#include "ui_AdminUserDlg.h"

#include "Database.h"
#include "EarlierSaveBox.h"
#include "EnteredKey.h"
#include "FittedMessageBox.h"
#include "ReadFailure.h"

#include <QtCrypto>

using Kalvex::FittedMessageBox;

AdminUserDlg::AdminUserDlg(Database *db, QWidget *parent)
    : QDialog(parent), ui(new Ui::AdminUserDlg), db(db)
{
    ui->setupUi(this);
    ui->treeViewAdminUsers->setModel(&itemModel);
    loadAdminUsers();
}

AdminUserDlg::~AdminUserDlg()
{
    delete ui;
}

void AdminUserDlg::loadAdminUsers()
{
    itemModel.clear();
    // Named columns; clear() leaves the numbers "1" and "2" in their place.
    itemModel.setHorizontalHeaderLabels({tr("Id"), tr("User Name")});
    adminUsers.clear();
    if (!db->getAdminUsers(adminUsers)) {
        TARNCommon::showReadFailure(this, tr("Administrators Not Read"), tr("The administrators"),
                                    db->lastError, {ui->treeViewAdminUsers});
        return;
    }
    TARNCommon::clearNotReadMark(ui->treeViewAdminUsers);

    for (auto user = adminUsers.cbegin(); user != adminUsers.cend(); ++user) {
        auto *id = new QStandardItem(QString::number(user.key()));
        auto *name = new QStandardItem(user->userName);
        // Read-only: the dialog never writes a cell back, so an edit would only look saved.
        id->setEditable(false);
        name->setEditable(false);
        itemModel.appendRow({id, name});
    }
}

void AdminUserDlg::on_pushButtonAddNew_clicked()
{
    // The name the administrator signs in with: never empty, and without the spaces typed
    // around it.
    const QString userName = Kalvex::EnteredKey::take(ui->lineEditUsername->text(), tr("Username"),
                                                      ui->lineEditUsername);
    if (userName.isEmpty())
        return;
    // An account without a password could never sign in, and an empty digest is no password.
    if (ui->lineEditPassword->text().isEmpty()) {
        FittedMessageBox::warning(nullptr, tr("No Password"),
                                  tr("Enter a password for the new administrator."));
        return;
    }
    const QCA::SecureArray password(ui->lineEditPassword->text().toUtf8());

    const WriteOutcome outcome = db->addAdminUser(
        userName, password, ui->lineEditEmail->text(), ui->checkBoxCanInvoice->isChecked(),
        ui->checkBoxCanAddNewVenues->isChecked(), ui->checkBoxCanEditVenues->isChecked(),
        ui->checkBoxCanEditProducts->isChecked(), ui->checkBoxCanAddEditAdminUsers->isChecked(),
        ui->checkBoxCanViewAUSalesSummary->isChecked(),
        ui->checkBoxCanViewNZSalesSummary->isChecked(),
        ui->checkBoxCanManageConsoleStuff->isChecked(),
        ui->checkBoxCanUnblockBookingSystem->isChecked(),
        ui->checkBoxCanEditPartyDetails->isChecked(),
        ui->lineEditVenueCountryFilterString->text(), ui->lineEditVenueFilterString->text(),
        &addAttempt);
    // The dialog stays open with what was typed unless the account is known stored, so nothing
    // has to be entered again.
    if (outcome.result == WriteOutcome::Result::Done) {
        FittedMessageBox::information(nullptr, tr("Administrator Added"),
                                      tr("The administrator %1 has been added.").arg(userName));
    } else if (!TARNCommon::showEarlierOrUnknownSave(
                   outcome, tr("Already Added"),
                   tr("The administrator %1 may have been added: the answer of the database was "
                      "lost.  Press Add again to finish adding it; it will not be added twice.")
                       .arg(userName))) {
        FittedMessageBox::showBox(nullptr, QMessageBox::Critical, tr("Insert Error"),
                                  tr("The administrator could not be added."), outcome.text);
        return;
    }
    if (outcome.isKnown())
        accept();
}
