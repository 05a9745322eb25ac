#pragma once

#include <QDialog>

class Database;

namespace Ui {
class TARNAdminLoginDlg;
}

// The start-up sign-in: remembers the last user name and closes only when the database
// accepts the credentials or the user cancels.
class TARNAdminLoginDlg : public QDialog
{
    Q_OBJECT
public:
    TARNAdminLoginDlg(Database *database, QWidget *parent = nullptr);
    ~TARNAdminLoginDlg() override;

    // The user name as typed at the last OK.
    QString userName() const;

public slots:
    void accept() override;

private:
    Ui::TARNAdminLoginDlg *ui;
    Database *database;
};
