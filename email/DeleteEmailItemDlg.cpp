/*
 * Lists campaigns or contact lists from the SendGrid account and deletes the ones the user
 * selects. The kind given to the constructor decides which gateway calls, labels and name member
 * are used throughout. loadItems() fills the model with rows that carry their id under IdRole, and
 * the delete slot takes the ids from there. listRead tells an account with no items from a listing
 * that could not be read; both leave the view empty.
 */
#include "DeleteEmailItemDlg.h"
#include "ui_DeleteEmailItemDlg.h"

#include "DeploymentConfig.h"
#include "FittedMessageBox.h"
#include "IdIn.h"
#include "IdOut.h"
#include "MarketingConfigKeys.h"
#include "ReadFailure.h"
#include "ReplyReader.h"
#include "SendgridInterface.h"
#include "TARNCommonFolders.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

using Kalvex::FittedMessageBox;

using Kalvex::SendgridInterface;

// The kind is set and the model attached before loadItems(), which reads the one and fills the
// other. The listing is fetched here, so any failure box appears during construction.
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

// The time goes down to the minute, as in "DeleteEmailItemDlg_20240305 0930", so actions within
// the same minute get the same path and later ones a new one.
QString DeleteEmailItemDlg::logPathNow()
{
    return QStringLiteral("%1/DeleteEmailItemDlg_%2")
        .arg(TARNCommon::desktopLocation(),
             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd hhmm")));
}

// An empty key is the sign of failure, and the user has already been told why by then. Callers
// just stop and show no second message about it.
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
    // Emptied before anything can fail, so a refresh that breaks off leaves no rows of the earlier
    // listing to select and delete.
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
    // The page and page size apply to campaigns alone, so a campaign that is not in view may be on
    // another page. The contact list call takes no page.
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
    // Each item's id and name as the gateway sends them: an item without an id could only be
    // deleted as another one, so such a listing is not offered at all.
    const QString nameMember = campaigns ? QStringLiteral("title") : QStringLiteral("name");
    const Kalvex::ReplyReader reader = Kalvex::ReplyReader::ofValue(
        items, campaigns ? QStringLiteral("getAllCampaigns") : QStringLiteral("getAllContactLists"),
        campaigns ? QStringLiteral("response.result") : QStringLiteral("response.lists"));
    // Rows are gathered here and reach the model once the whole reply has been read. Until then no
    // model owns them, which is why the failure path below has to delete them.
    QList<QStandardItem *> rows;
    for (const Kalvex::ReplyValue &item : reader.root().list()) {
        const Kalvex::ReadId id = item[QStringLiteral("id")].id();
        auto *row = new QStandardItem(
            QStringLiteral("%1 (%2)").arg(item[nameMember].text(), Kalvex::IdOut::text(id)));
        // The id is stored beside the label, so deletion never has to parse it back out of "title
        // (id)".
        row->setData(Kalvex::IdOut::variant(id), IdRole);
        rows.append(row);
    }
    // Checked once after the loop, since the reader keeps a failure met in any item. One bad item
    // drops the whole listing.
    if (reader.failed()) {
        qDeleteAll(rows);
        TARNCommon::showReadFailure(this, campaigns ? tr("Get Campaigns Error") : tr("Get Lists Error"), what,
                                    reader.failure(),
                                    {ui->listViewItems});
        return;
    }
    // Set once the reply has been read through, even if it held no items. An empty selection then
    // asks the user to select something instead of reporting an unread list.
    listRead = true;
    TARNCommon::clearNotReadMark(ui->listViewItems);
    for (QStandardItem *row : qAsConst(rows))
        model.appendRow(row);
}

void DeleteEmailItemDlg::on_pushButtonRefresh_clicked()
{
    loadItems();
}

// Deletes the selected items one by one and stops at the first failure. Items deleted before that
// stay deleted; nothing is rolled back.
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
    // Fetched anew for each deletion, not kept from the listing. Without a key nothing has been
    // marked or deleted yet.
    const QCA::SecureArray key = accountKey();
    if (key.isEmpty())
        return;

    for (const QModelIndex &index : selected) {
        QStandardItem *item = model.itemFromIndex(index);
        const Kalvex::ReadId id = Kalvex::IdIn::fromData(item->data(IdRole));
        // Coloured before the call, so red means tried, not deleted: the item that fails is red
        // too, while those after it keep their colour. The rows stay in the model until the next
        // refresh.
        item->setForeground(Qt::red);
        handled.append(QStringLiteral("%1 (%2)").arg(item->text(), Kalvex::IdOut::text(id)));
        if (kind == Campaigns) {
            if (!SendgridInterface::deleteCampaign(id, key, &errors, logPath)) {
                FittedMessageBox::critical(this, tr("Delete Error"),
                                           tr("There was an error deleting campaign %1.  Aborting.").arg(Kalvex::IdOut::text(id)));
                // Leaves the loop but not the method, so the closing message below still appears
                // after an aborted run.
                break;
            }
        } else if (!SendgridInterface::deleteContactList(id, item->text(), key, &errors,
                                                         logPath)) {
            FittedMessageBox::critical(this, tr("Delete Error"),
                                       tr("There was an error deleting contact list %1.  Aborting.").arg(Kalvex::IdOut::text(id)));
            break;
        }
    }

    // Chosen by what the gateway calls put into errors. The list of handled items is shown when
    // there are none; otherwise the error texts take its place.
    if (errors.isEmpty())
        FittedMessageBox::information(this, tr("Deleted"), handled.join(QLatin1Char('\n')));
    else
        FittedMessageBox::showBox(this, QMessageBox::Critical, tr("Errors with deletion"),
                                  tr("Not every item chosen was deleted."), errors.join(QStringLiteral("\n\n")));
}
