#pragma once

#include <QDialog>
#include <QStandardItemModel>
#include <QString>
#include <QtCrypto>

namespace Ui {
class DeleteEmailItemDlg;
}

// Lists the campaigns (a page at a time) or the contact lists of the Australian marketing
// account at the e-mail service and deletes the ones the user selects.
class DeleteEmailItemDlg : public QDialog
{
    Q_OBJECT

public:
    enum ItemKind { Campaigns = 0, ContactLists = 1 };
    // The item data role that carries an item's id.
    static const int IdRole = Qt::UserRole + 1;

    DeleteEmailItemDlg(int itemKind, QWidget *parent = nullptr);
    ~DeleteEmailItemDlg() override;

    QStandardItemModel *itemModel() { return &model; }
    // Whether the last load read the whole list; a list not read has been told, and says so.
    bool itemsRead() const { return listRead; }
    // The log file that a run started now would write to.
    static QString logPathNow();

public slots:
    void loadItems();

private slots:
    void on_pushButtonRefresh_clicked();
    void on_pushButtonDeleteSelectedItems_clicked();

private:
    // The account key, or an empty array after telling the user which value is missing.
    QCA::SecureArray accountKey();

    Ui::DeleteEmailItemDlg *ui;
    int kind;
    QStandardItemModel model;
    bool listRead = false;
};
