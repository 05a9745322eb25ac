/*
 * Static accessors that return references to members held inside a ManageConsoleDlg, not copies. A
 * test that writes through one changes the dialog's own state, and a reference may be used only as
 * long as the dialog it was taken from still exists.
 */
#pragma once

#include "ManageConsoleDlg.h"

// Opens the console management dialog's members to its tests.
class ManageConsoleDlgTestAccess
{
public:
    static Ui::ManageConsoleDlg &ui(ManageConsoleDlg &dialog) { return dialog.ui; }
    static InventoryDataModel &inventoryModel(ManageConsoleDlg &dialog) { return dialog.inventoryModel; }
    static Kalvex::JsonStandardItemModel &equipmentModel(ManageConsoleDlg &dialog) { return dialog.equipmentModel; }
    static Kalvex::JsonStandardItemModel &questionEquipmentModel(ManageConsoleDlg &dialog)
    {
        return dialog.questionEquipmentModel;
    }
    static Kalvex::SortFilterProxyModel &inventoryVenueProxy(ManageConsoleDlg &dialog)
    {
        return dialog.inventoryVenueProxy;
    }
    static QStringList &selectedSerialNumbers(ManageConsoleDlg &dialog) { return dialog.selectedSerialNumbers; }
    static TARNConsoleDB_Public &consoleDb(ManageConsoleDlg &dialog) { return dialog.consoleDb; }
};
