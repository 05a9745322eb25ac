#pragma once

#include "AdminUserRecord.h"
#include "WriteAttempt.h"

#include <QDialog>
#include <QMap>
#include <QStandardItemModel>

class Database;

namespace Ui {
class AdminUserDlg;
}

// Lists the head-office administrator accounts and adds new ones with their permission flags
// and venue filters; Add again after an answer that was lost adds the account once.
class AdminUserDlg : public QDialog
{
    Q_OBJECT
public:
    // db is borrowed from the main window and never deleted here.
    AdminUserDlg(Database *db, QWidget *parent = nullptr);
    ~AdminUserDlg() override;

    // Refills the list from the database; a failed read leaves it empty.
    void loadAdminUsers();

private slots:
    void on_pushButtonAddNew_clicked();

private:
    Ui::AdminUserDlg *ui;
    QStandardItemModel itemModel;
    Database *db;
    QMap<int, AdminUserRecord> adminUsers;
    // The user's request to add an account, open while it is not known whether it was stored.
    WriteAttempt addAttempt;
};
