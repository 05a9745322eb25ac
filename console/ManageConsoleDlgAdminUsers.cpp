// The consoles' administrator users: list, choose, add, change and clear.
#include "ManageConsoleDlg.h"

#include "BusyScreen.h"
#include "ConsoleScriptCall.h"
#include "EnteredKey.h"
#include "FittedMessageBox.h"
#include "IdIn.h"
#include "IdOut.h"
#include "PasswordHash.h"
#include "ReadFailure.h"
#include "ReplyReader.h"
#include "UnconfirmedChangeGuard.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace {

const char *const LeavePasswordUnchanged = "Leave Password Unchanged";

QString passwordDigest(const QString &password)
{
    const QCA::SecureArray digest = hashPassword(QCA::SecureArray(password.toUtf8()), true);
    return QString::fromLatin1(digest.toByteArray());
}

} // namespace

void ManageConsoleDlg::populateAdminUsers()
{
    TARNCommon::showBusyScreenText(true, tr("Populating Admin Users"));
    QCoreApplication::processEvents();
    adminUserModel.clear();
    ConsoleScriptCall call(QStringLiteral("getAdminUsers.php"),
                           QStringLiteral("ManageConsoleDlg::populateAdminUsers"), __LINE__);
    call.readsOnly().readsLists({QStringLiteral("adminUsers")});
    const bool answered = call.run();
    // The users as read, one a row of the list, in the same order: a user's values go back as
    // they came unless the user changes them. An answer without its list of users, or a user
    // told as anything but a record, is not read: never a list of no users.
    const Kalvex::ReplyReader reader = Kalvex::ReplyReader::ofValue(call.reply(), QStringLiteral("getAdminUsers.php"));
    const Kalvex::ReplyValue listed = reader.root()[QStringLiteral("adminUsers")];
    QJsonArray users;
    if (answered) {
        for (const Kalvex::ReplyValue &user : listed.list())
            users.append(user.object().raw());
    }
    const QStringList keys = {QStringLiteral("adminUserDbId"), QStringLiteral("name"), QStringLiteral("userId"),
                              QStringLiteral("email"), QStringLiteral("qualifications")};
    // A user's id is what a change of the user is sent by: a user without one is not read.
    if (answered && !reader.failed()
        && adminUserModel.populateFromReply(listed, keys, {},
                                            {{QStringLiteral("adminUserDbId"), Kalvex::JsonStandardItemModel::Required::Id}})) {
        adminUsersRead = users;
        adminUserModel.setHorizontalHeaderLabels(keys);
        TARNCommon::clearNotReadMark(ui.treeView_admin_AdminUsers);
    } else {
        adminUsersRead = QJsonArray();
        if (answered)
            TARNCommon::showReadFailure(nullptr, tr("Error Getting Data"), tr("The admin users"), reader.failure(),
                                        {ui.treeView_admin_AdminUsers});
        else
            call.showReadFailure(nullptr, tr("The admin users"), {ui.treeView_admin_AdminUsers});
    }
    on_pushButton_admin_clearUserDetails_clicked();
    restoreLayout();
    TARNCommon::showBusyScreenText(false);
}

void ManageConsoleDlg::on_treeView_admin_AdminUsers_clicked(const QModelIndex &)
{
    ui.lineEdit_admin_password->setText(QLatin1String(LeavePasswordUnchanged));
    QLineEdit *const fields[] = {nullptr, ui.lineEdit_admin_fullname, ui.lineEdit_admin_username,
                                 ui.lineEdit_admin_email, ui.lineEdit_admin_qualifications};
    const char *const keys[] = {"adminUserDbId", "name", "userId", "email", "qualifications"};
    const QModelIndexList selected = ui.treeView_admin_AdminUsers->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected) {
        // The row's user as the reply held it.
        const int row = adminUserProxy.mapToSource(index).row();
        const Kalvex::ReplyReader user = Kalvex::ReplyReader::ofValue(
            row >= 0 && row < adminUsersRead.size() ? adminUsersRead.at(row) : QJsonValue(QJsonObject()),
            QStringLiteral("getAdminUsers.php"), QStringLiteral("adminUsers[%1]").arg(row));
        if (index.column() == 0)
            selectedAdminUserDbId = Kalvex::IdIn::fromText(index.data().toString());
        else if (index.column() < 5)
            adminUserFields.showReplyValue(fields[index.column()], user.root()[QLatin1String(keys[index.column()])].raw(),
                                           index.data().toString());
    }
}

QJsonObject ManageConsoleDlg::adminUserRequest() const
{
    // A value the user left alone goes as the list read it; what the user typed as typed.
    const auto value = [this](const QLineEdit *field) { return adminUserFields.replyValue(field, field->text()); };
    return {{"adminUserDbId", Kalvex::IdOut::json(selectedAdminUserDbId)},
            {"adminUserName", value(ui.lineEdit_admin_fullname)},
            {"adminUserId", value(ui.lineEdit_admin_username)},
            {"adminEmail", value(ui.lineEdit_admin_email)},
            {"adminQualifications", value(ui.lineEdit_admin_qualifications)}};
}

bool ManageConsoleDlg::takeAdminUserName(QJsonObject &request, bool newUser) const
{
    if (!newUser && !adminUserFields.isChanged(ui.lineEdit_admin_username))
        return true;
    const QString userName = Kalvex::EnteredKey::take(ui.lineEdit_admin_username->text(), tr("User Name"),
                                                      ui.lineEdit_admin_username);
    if (userName.isEmpty())
        return false;
    request.insert(QStringLiteral("adminUserId"), userName);
    return true;
}

void ManageConsoleDlg::on_pushButton_admin_addNew_clicked()
{
    const QString password = ui.lineEdit_admin_password->text();
    // Either would become the new user's password: the marker text, or no password at all.
    if (password.isEmpty() || password == QLatin1String(LeavePasswordUnchanged)) {
        Kalvex::FittedMessageBox::warning(nullptr, tr("Password Needed"),
                                          tr("Please type a password for the new admin user."));
        return;
    }
    QJsonObject request = adminUserRequest();
    if (!takeAdminUserName(request, true))
        return;
    // A user whose answer was lost may be stored: this window never adds it again.
    const QString userName = request.value(QStringLiteral("adminUserId")).toString(); // own JSON: the request built above
    const UnconfirmedChangeGuard guard(this, QStringLiteral("addAdminUser/") + userName,
                                       tr("The admin user %1").arg(userName), tr("the admin users"));
    if (guard.refused())
        return;
    request.insert(QStringLiteral("adminPassHash"), passwordDigest(password));
    ConsoleScriptCall call(QStringLiteral("addAdminUser.php"),
                           QStringLiteral("ManageConsoleDlg::on_pushButton_admin_addNew_clicked"), __LINE__);
    call.withData(request);
    if (call.run()) {
        Kalvex::FittedMessageBox::information(nullptr, tr("Added"),
                                              tr("New Admin User added - refreshing."));
    } else {
        if (call.unconfirmed())
            guard.noteUnconfirmed();
        call.showChangeFailure(nullptr, tr("Add Error"), tr("Couldn't add admin user.?\n\n%1"));
    }
    populateAdminUsers();
}

void ManageConsoleDlg::on_pushButton_admin_applyChanges_clicked()
{
    if (selectedAdminUserDbId == -1) {
        Kalvex::FittedMessageBox::warning(
            nullptr, tr("No Current User"),
            tr("You haven't selected a user.  Do you really mean \"Add New\"?"));
        return;
    }
    const QString password = ui.lineEdit_admin_password->text();
    // An emptied field would store an empty password; the marker keeps the current one.
    if (password.isEmpty()) {
        Kalvex::FittedMessageBox::warning(
            nullptr, tr("Password Needed"),
            tr("The password is empty.  Type a new password, or choose the user again to keep the current one."));
        return;
    }
    QJsonObject request = adminUserRequest();
    if (!takeAdminUserName(request, false))
        return;
    if (password != QLatin1String(LeavePasswordUnchanged))
        request.insert(QStringLiteral("adminPassHash"), passwordDigest(password));
    ConsoleScriptCall call(QStringLiteral("updateAdminUser.php"),
                           QStringLiteral("ManageConsoleDlg::on_pushButton_admin_applyChanges_clicked"), __LINE__);
    call.withData(request);
    if (call.run())
        Kalvex::FittedMessageBox::information(nullptr, tr("Done"), tr("Update complete!"));
    else
        call.showChangeFailure(nullptr, tr("Update Error"), tr("Couldn't Update.\n\n%1"));
    populateAdminUsers();
}

void ManageConsoleDlg::on_pushButton_admin_clearUserDetails_clicked()
{
    for (QLineEdit *field : {ui.lineEdit_admin_fullname, ui.lineEdit_admin_username, ui.lineEdit_admin_email,
                             ui.lineEdit_admin_password, ui.lineEdit_admin_qualifications})
        field->clear();
    selectedAdminUserDbId = -1;
}
