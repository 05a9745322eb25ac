// QR-code label sheets for the selected inventory items of one venue.
#include "ManageConsoleDlg.h"

#include "FittedMessageBox.h"
#include "QRCodeLabelSheet.h"
#include "ReadFailure.h"
#include "TempFileOpener.h"
#include "VisibleVenues.h"

#include <QDateTime>

void ManageConsoleDlg::generateQRCodes()
{
    // The labels are printed from the inventory list.
    if (TARNCommon::refuseUnreadReport(this, {ui.treeView_inventory_Inventory}))
        return;
    QString stadiumText;
    const QModelIndexList selected = ui.treeView_inventory_Inventory->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected) {
        if (index.column() != InventoryDataModel::StadiumColumn)
            continue;
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        if (stadiumText.isEmpty()) {
            stadiumText = text;
        } else if (text != stadiumText) {
            Kalvex::FittedMessageBox::critical(
                nullptr, tr("Mixed Stadiums"),
                tr("You have selected blowers from multiple stadiums.  Can't continue as you'll get them mixed up later!"));
            return;
        }
    }
    // The inventory names a venue by its name; a text of the venue list's form names it too.
    const int stadiumId = stadiumText.isEmpty() ? -1 : VisibleVenues(venues).venueNamed(stadiumText);
    buildQRCodeLabelsPdf(stadiumId);
}

void ManageConsoleDlg::buildQRCodeLabelsPdf(int stadiumId)
{
    // Every code is made before the sheet is written, so a code that cannot be made stops the
    // command before a half-filled sheet is opened.
    QRCodeLabelSheet sheet(selectedSerialNumbers);
    QString errorText;
    if (!sheet.makeCodes(&errorText)) {
        Kalvex::FittedMessageBox::critical(nullptr, tr("QR Code Error"),
                                           tr("No labels were written.  %1").arg(errorText));
        return;
    }
    const QString userId = venues.contains(stadiumId) ? venues.value(stadiumId).userId : QString();
    const QString name = QStringLiteral("%1_QRCodes_%2.pdf")
                             .arg(userId, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmm")));
    Kalvex::TempFileOpener::writeWithAndOpen(
        name, [&sheet](const QString &path, QString *error) { return sheet.writePdf(path, error); }, this);
}
