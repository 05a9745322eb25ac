#include "DeleteEmailItemDlg.h"
#include "ui_DeleteEmailItemDlg.h"

#include "DeploymentConfig.h"
#include "FittedMessageBox.h"
#include "MarketingConfigKeys.h"
#include "ReadFailure.h"
#include "SendgridInterface.h"
#include "TARNCommonFolders.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

using Kalvex::FittedMessageBox;

using Kalvex::SendgridInterface;

DeleteEmailItemDlg::DeleteEmailItemDlg(int itemKind, QWidget *parent)
    : QDialog(parent), ui(new Ui::DeleteEmailItemDlg), kind(itemKind)
{
    ui->setupUi(this);
    ui->listViewItems->setModel(&model);
    loadItems();
}

DeleteEmailItemDlg::~DeleteEmailItemDlg()
{
    delete ui;
}

QString DeleteEmailItemDlg::logPathNow()
{
    return QStringLiteral("%1/DeleteEmailItemDlg_%2")
        .arg(TARNCommon::desktopLocation(),
             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd hhmm")));
}

QCA::SecureArray DeleteEmailItemDlg::accountKey()
{
    QString missing;
    const QCA::SecureArray key = DeploymentConfig::instance().requireSecureValue(
        QLatin1String(TARNCommon::MarketingConfig::AustraliaKey), &missing);
    if (!missing.isEmpty()) {
        FittedMessageBox::critical(this, tr("Missing Setting"), missing);
        return QCA::SecureArray();
    }
    return key;
}

void DeleteEmailItemDlg::loadItems()
{
    const QString logPath = logPathNow();
    const bool campaigns = kind == Campaigns;
    ui->widgetCampaignOptions->setVisible(campaigns);
    ui->labelTypeOfItems->setText(campaigns ? tr("Campaigns") : tr("Contact Lists"));
    model.clear();
    listRead = false;
    const QString what = campaigns ? tr("The campaigns") : tr("The contact lists");

    // A failure has been told (the missing key, or the listing by the gateway client); the
    // list, empty, says that it was not read.
    const QCA::SecureArray key = accountKey();
    if (key.isEmpty()) {
        TARNCommon::markNotRead(ui->listViewItems, what);
        return;
    }
    QStringList errors;
    const QJsonArray items =
        campaigns ? SendgridInterface::getAllCampaigns(ui->spinBoxItemsPerPage->value(),
                                                       ui->spinBoxPage->value(), key, logPath,
                                                       &errors)
                  : SendgridInterface::getAllContactLists(key, logPath,
                                                          &errors);
    if (!errors.isEmpty()) {
        TARNCommon::markNotRead(ui->listViewItems, what);
        return;
    }
    listRead = true;
    TARNCommon::clearNotReadMark(ui->listViewItems);
    const QString nameMember = campaigns ? QStringLiteral("title") : QStringLiteral("name");
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        const qint64 id = item.value(QStringLiteral("id")).toVariant().toLongLong();
        auto *row = new QStandardItem(
            QStringLiteral("%1 (%2)").arg(item.value(nameMember).toString(), QString::number(id)));
        row->setData(id, IdRole);
        model.appendRow(row);
    }
}

void DeleteEmailItemDlg::on_pushButtonRefresh_clicked()
{
    loadItems();
}

void DeleteEmailItemDlg::on_pushButtonDeleteSelectedItems_clicked()
{
    const QModelIndexList selected = ui->listViewItems->selectionModel()->selectedIndexes();
    // "Deleted" over nothing would read as a deletion done; a list that was not read has no
    // rows to select.
    if (selected.isEmpty()) {
        FittedMessageBox::information(this, tr("Nothing Selected"),
                                      listRead ? tr("Select the items to delete first.")
                                               : tr("The list was not read, so there is nothing to delete.  "
                                                    "Press Refresh to read it again."));
        return;
    }
    const QString logPath = logPathNow();
    QStringList handled;
    QStringList errors;
    const QCA::SecureArray key = accountKey();
    if (key.isEmpty())
        return;

    for (const QModelIndex &index : selected) {
        QStandardItem *item = model.itemFromIndex(index);
        const int id = item->data(IdRole).toInt();
        item->setForeground(Qt::red);
        handled.append(QStringLiteral("%1 (%2)").arg(item->text(), QString::number(id)));
        if (kind == Campaigns) {
            if (!SendgridInterface::deleteCampaign(id, key, &errors, logPath)) {
                FittedMessageBox::critical(this, tr("Delete Error"),
                                           tr("There was an error deleting campaign %1.  Aborting.").arg(id));
                break;
            }
        } else if (!SendgridInterface::deleteContactList(id, item->text(), key, &errors,
                                                         logPath)) {
            FittedMessageBox::critical(this, tr("Delete Error"),
                                       tr("There was an error deleting contact list %1.  Aborting.").arg(id));
            break;
        }
    }

    if (errors.isEmpty())
        FittedMessageBox::information(this, tr("Deleted"), handled.join(QLatin1Char('\n')));
    else
        FittedMessageBox::showBox(this, QMessageBox::Critical, tr("Errors with deletion"),
                                  tr("Not every item chosen was deleted."), errors.join(QStringLiteral("\n\n")));
}
