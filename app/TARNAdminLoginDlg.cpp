/*
 * Asks for a user name and password and has the database check them. The name of the last attempt
 * comes from QSettings, and the focus starts in the first box still to be filled. A failed check
 * leaves the dialog open for another try, while a passed one stores the administrator's e-mail
 * address for the program.
 */
#include "TARNAdminLoginDlg.h"
#include "ui_TARNAdminLoginDlg.h"

#include "CurrentAdmin.h"
#include "Database.h"
#include "FittedMessageBox.h"

#include <QSettings>

using Kalvex::FittedMessageBox;

TARNAdminLoginDlg::TARNAdminLoginDlg(Database *database, QWidget *parent)
    : QDialog(parent), ui(new Ui::TARNAdminLoginDlg), database(database)
{
    ui->setupUi(this);
    const QString lastUser = QSettings().value(QStringLiteral("Last_User"), QString()).toString();
    ui->lineEditUsername->setText(lastUser);
    if (lastUser.isEmpty())
        ui->lineEditUsername->setFocus();
    else
        ui->lineEditPassword->setFocus();
}

TARNAdminLoginDlg::~TARNAdminLoginDlg()
{
    delete ui;
}

QString TARNAdminLoginDlg::userName() const
{
    return ui->lineEditUsername->text();
}

void TARNAdminLoginDlg::accept()
{
    // The name is saved before the check, so a rejected one is remembered too.
    QSettings().setValue(QStringLiteral("Last_User"), ui->lineEditUsername->text());

    const QCA::SecureArray password(ui->lineEditPassword->text().toUtf8());
    const QCA::SecureArray user(ui->lineEditUsername->text().toUtf8());
    QString emailAddress;
    QString errorText;
    if (database->verifyAdminCredentials(user, password, &emailAddress, &errorText)) {
        TARNCommon::currentAdminEmailAddress = emailAddress;
        QDialog::accept();
        return;
    }
    FittedMessageBox::warning(nullptr, tr("Authentication Error"), errorText);
    ui->lineEditPassword->clear();
}
