// New inventory items: one item of a catalogue kind, or a numbered batch of blowers for a venue.
#include "ManageConsoleDlg.h"

#include "BusyScreen.h"
#include "ConsoleScriptCall.h"
#include "EnteredKey.h"
#include "FittedMessageBox.h"
#include "ReadFailure.h"
#include "ReplyReader.h"
#include "SelectVenueDlg.h"
#include "UnconfirmedChangeGuard.h"

#include <QInputDialog>
#include <QJsonArray>

namespace {

const char *const BlowerCode = "BLOWER";

// The highest running number of the venue's blowers whose serial number starts with prefix;
// a rest that is not a number counts as 0. The blowers are read as the script sends them (the
// inventory an object of lists by equipment type, each blower a record with its serial number
// as a text): any other form fails the reader, for it would number the new blowers from one
// already on a label.
int highestBlowerNumber(const Kalvex::ReplyReader &reader, const QString &prefix)
{
    int highest = 0;
    const Kalvex::ReplyValue blowers = reader.root()[QStringLiteral("inventory")].object()[QStringLiteral("Blower")];
    for (const Kalvex::ReplyValue &blower : blowers.list()) {
        const QString serial = blower.object()[QStringLiteral("serialNumber")].text();
        if (!serial.startsWith(prefix))
            continue;
        highest = qMax(highest, serial.mid(prefix.size()).toInt());
    }
    return highest;
}

} // namespace

void ManageConsoleDlg::on_pushButton_inventory_AddEquipmentToInventory_clicked()
{
    QString code;
    const QModelIndexList selected = ui.treeView_inventory_Equipment->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected) {
        if (index.column() == 0)
            code = index.data(Qt::DisplayRole).toString();
    }
    if (code.isEmpty())
        return;

    const QString countryCode = ui.radioButtonAu->isChecked() ? QStringLiteral("AUS") : QStringLiteral("NZ");
    const QString prefix = QStringLiteral("%1-%2-").arg(QString(code).remove(QLatin1Char('-')), countryCode);
    // The serial number is what the item is found by: it is taken without the spaces around
    // it, and one left empty is refused and asked for again with what was typed.
    QString typed = prefix;
    QString serialNumber;
    while (serialNumber.isEmpty()) {
        bool ok = false;
        typed = QInputDialog::getText(nullptr, tr("Serial Number"), tr("Enter Serial Number"), QLineEdit::Normal,
                                      typed, &ok);
        if (!ok)
            return;
        serialNumber = Kalvex::EnteredKey::take(typed, tr("Serial Number"));
    }

    // An item whose answer was lost may be in the inventory: this window never adds it again.
    const UnconfirmedChangeGuard guard(this, QStringLiteral("addEquipmentToInventory/") + serialNumber,
                                       tr("The item %1").arg(serialNumber), tr("the inventory"));
    if (guard.refused())
        return;
    ConsoleScriptCall call(QStringLiteral("addEquipmentToInventory.php"),
                           QStringLiteral("ManageConsoleDlg::on_pushButton_inventory_AddEquipmentToInventory_clicked"),
                           __LINE__);
    call.withData({{"serialNumber", serialNumber}, {"equipmentCode", code}});
    if (call.run()) {
        Kalvex::FittedMessageBox::information(nullptr, tr("Added"),
                                              tr("New Item Added To Inventory - refreshing."));
    } else {
        if (call.unconfirmed())
            guard.noteUnconfirmed();
        call.showChangeFailure(nullptr, tr("Add Error"),
                               tr("Couldn't add.  Maybe serial No already exists?\n\n%1"));
    }
    reloadAfterChange();
}

void ManageConsoleDlg::on_pushButton_inventory_AddBlowers_clicked()
{
    selectedSerialNumbers.clear();
    if (Kalvex::FittedMessageBox::showBox(
            nullptr, QMessageBox::Warning, tr("Are you Sure"),
            tr("You shouldn't just <b>Add Blower</b> anymore.  All blowers that have QR codes printed have already been created, so you should only do this if you have just sent a batch to the printer.  Proceed?"),
            QString(), QMessageBox::Yes | QMessageBox::No, QMessageBox::No, Qt::RichText)
        != QMessageBox::Yes)
        return;

    const int stadiumId = SelectVenueDlg::getVenue(tr("Select Venue To Assign To"), &venues);
    if (stadiumId == -1) {
        Kalvex::FittedMessageBox::warning(nullptr, tr("Aborting"), tr("Aborting"));
        return;
    }
    const QString prefix = QStringLiteral("%1-%2-").arg(QLatin1String(BlowerCode)).arg(stadiumId);
    // A batch whose answer was lost may be in the inventory, numbered on from the venue's
    // last blower: added again, the venue would get a second batch.
    const UnconfirmedChangeGuard guard(this, QStringLiteral("addBlowers/%1").arg(stadiumId),
                                       tr("The new blowers for %1").arg(venues.value(stadiumId).name),
                                       tr("the venue's blowers in the inventory"));
    if (guard.refused())
        return;

    TARNCommon::showBusyScreenText(true, tr("Getting Blower Information...please wait..."));
    ConsoleScriptCall read(QStringLiteral("getStadiumInventory.php"),
                           QStringLiteral("ManageConsoleDlg::on_pushButton_inventory_AddBlowers_clicked"), __LINE__);
    // Blowers told as anything but a list would number the new ones from 1 again.
    read.withData({{"stadiumId", stadiumId}}).readsOnly().readsLists({QStringLiteral("inventory.Blower")});
    const bool readOk = read.run();
    TARNCommon::showBusyScreenText(false);
    // Without the venue's blowers the numbering would start again at 1 and repeat serial
    // numbers already on printed labels, so a failed read ends the command.
    if (!readOk) {
        read.showReadFailure(nullptr, tr("The venue's blowers"));
        return;
    }
    const Kalvex::ReplyReader reader = Kalvex::ReplyReader::ofValue(read.reply(), QStringLiteral("getStadiumInventory.php"));
    const int highest = highestBlowerNumber(reader, prefix);
    if (reader.failed()) {
        TARNCommon::showReadFailure(nullptr, tr("Error Getting Data"), tr("The venue's blowers"), reader.failure());
        return;
    }

    bool ok = false;
    const int count = QInputDialog::getInt(nullptr, tr("Blowers"), tr("How many blowers do you want to add?"),
                                           50, 0, 999, 1, &ok);
    if (!ok || count == 0)
        return;
    if (Kalvex::FittedMessageBox::question(
            nullptr, tr("Continue"), tr("Add %1 blowers, starting at %2?").arg(count).arg(highest + 1),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;

    TARNCommon::showBusyScreenText(true, tr("Adding Blowers... Please wait..."));
    QJsonArray itemsToAdd;
    for (int i = 0; i < count; ++i) {
        const QString serialNumber = prefix + QStringLiteral("%1").arg(highest + 1 + i, 3, 10, QLatin1Char('0'));
        itemsToAdd.append(QJsonObject{{"serialNumber", serialNumber}, {"equipmentCode", QLatin1String(BlowerCode)}});
        selectedSerialNumbers.append(serialNumber);
    }
    ConsoleScriptCall add(QStringLiteral("addEquipmentToInventory.php"),
                          QStringLiteral("ManageConsoleDlg::on_pushButton_inventory_AddBlowers_clicked"), __LINE__);
    add.withData({{"itemsToAdd", itemsToAdd}});
    if (add.run()) {
        const QMessageBox::StandardButton assign = Kalvex::FittedMessageBox::question(
            nullptr, tr("Assign To Stadium"), tr("Do you want to assign to the stadium too?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (assign == QMessageBox::Yes)
            assignToStadium(stadiumId);
        else
            reloadAfterChange();
        TARNCommon::showBusyScreenText(false);
        return;
    }
    TARNCommon::showBusyScreenText(false);
    if (add.unconfirmed())
        guard.noteUnconfirmed();
    add.showChangeFailure(nullptr, tr("Add Blower Error"), tr("Couldn't add blowers.\n\n%1"),
                          QMessageBox::Critical);
}
