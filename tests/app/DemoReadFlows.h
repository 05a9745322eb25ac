#pragma once

#include <QString>

// The ways through the demo's commands that read before they act: a command of the main
// window (its row of DemoCommandTable.h says what the user does to see its data) and what the
// user does next that writes, sends or reports. tst_DemoReads fails each read of each way in
// turn (DemoReadTable.h lists them) and then acts. Where a command comes for several countries
// with one dialog, one country stands for the others (two where they have told failures apart).
//
// "act" is a list of steps (DemoActSteps.h).
// A command without a dialog of its own acts when it is pressed: it has no steps.
// What the act makes when the reads before it worked: a change (a write to the database or a
// send to a service), a report (a file opened or saved), or nothing but more to see.
enum ActMakes { MakesChange, MakesReport, MakesNothing };

struct ReadFlow
{
    const char *name;   // unique: the rows' tags begin with it
    const char *button; // the main window's button, whose row in DemoCommandTable.h it takes
    const char *act;
    ActMakes makes;
    // The views whose data the act uses, "|"-separated: "name" in the command's dialog,
    // "Class>name" or "Class>*" (all of it) in a further window. A read that fails before the
    // act leads nowhere when these were read: printing a list that was read is no fault when
    // another list of the dialog was not. Empty: the act uses every read; "-": none but its own.
    const char *uses;
    // The act changes the demo's data in a way that later rows would see (invoice times, time
    // offsets): the data is put back after the run that records the flow.
    bool changes = false;
    // A run over the venues, one after another (the invoice run): a read about one venue that
    // fails stops that venue alone, and the run goes on with the others. The venue is the one
    // that the box telling the failure names.
    bool venueByVenue = false;
    // A read of the sign-in ("db: SELECT FROM Venue") that fails when the user signs in afresh
    // before the command, and works again by the time the command is pressed: what the command
    // uses must come from a read that worked. The flow's rows are then its reads as tabled and
    // this failure: its reads are those of another flow, whose rows fail them.
    const char *signInFails = "";
    // A statement on the console database that puts back what the act added, after each run,
    // so that every run of the flow meets the demo's data as loaded.
    const char *consolePutBack = "";
    // The venues looked at: the row of the main window's venue list chosen before the command,
    // and what a venue picker on the way picks; a region's row stands for its venues. Empty: the
    // user's own venue.
    const char *venues = "";
    // A statement on the head office's database that puts back what the act changed, after
    // each run (the demo's user signs in with its password).
    const char *headOfficePutBack = "";
    // The boxes the command shows at the end of this act, where they are not those of its row
    // in DemoCommandTable.h (which a plain press that stops at the first window shows): the
    // same form. Empty: the row's.
    const char *boxes = "";
};

// The views the reports of the sales summaries, their comparisons and the party audit are made
// from.
inline const char *const SalesPrinted =
    "tableViewDailySales|tableViewTotals|tableViewSetupStaff|tableViewFloorStaff|tableViewReceptionStaff|tableViewDutyManager";
inline const char *const SalesExported = "tableViewDailySales|tableViewTotals";
inline const char *const ComparisonReported = "tableViewDailySalesComparison|tableViewTotalsComparison";
inline const char *const PartyAuditPrinted =
    "tableViewResults|labelTotal|labelRequested|labelConfirmed|labelDepositPaid|labelCancelled|labelUnknown";

inline const ReadFlow ReadFlows[] = {
    {"venue form OK", "pushButtonEditVenueDetails", "click:pushButtonOK", MakesChange, ""},
    {"party e-mail details OK", "pushButtonEditVenuePartyEmailDetails", "ok", MakesChange, "lineEditSetting"},
    {"console print equipment", "pushButtonManageConsoleStuff", "click:pushButtonPrintEquipment", MakesReport, "treeView_inventory_Equipment"},
    {"console print inventory", "pushButtonManageConsoleStuff", "click:pushButtonPrintInventoryView", MakesReport, "treeView_inventory_Inventory"},
    {"console admin user applied", "pushButtonManageConsoleStuff",
     "tab:Admin / Annual Inspections|item:treeView_admin_AdminUsers:0|click:pushButton_admin_applyChanges", MakesChange, "treeView_admin_AdminUsers"},
    // The document edited is for no equipment in particular: its release uses the fields and the
    // staff type, not the list of equipment codes.
    {"console training document OK", "pushButtonManageConsoleStuff",
     "tab:Training Documents|item:treeView_training_TrainingDocuments:0|menu:treeView_training_TrainingDocuments:0|QMenu>choose:View|"
     "ConsoleTrainingDocumentDlg>click:pushButtonOK", MakesChange,
     "treeView_training_TrainingDocuments|ConsoleTrainingDocumentDlg>widgetFields|ConsoleTrainingDocumentDlg>comboBoxStaffType"},
    // A new administrator is what the user typed: the list of those there are is not used.
    {"administrator added", "pushButtonManageAdminUsers",
     "type:lineEditUsername:readbyread|type:lineEditPassword:demo-password|click:pushButtonAddNew", MakesChange,
     "lineEditUsername|lineEditPassword"},
    {"daylight saving plus an hour", "pushButtonDaylightSavingsTimeAdjustment",
     "click:checkBoxNSW|click:pushButtonPlus1Hour", MakesChange, "", true},
    {"AU invoices", "pushButtonGenerateAUInvoices", "", MakesChange, "", true, true},
    {"selected venue invoice", "pushButtonGenerateSelectedVenueInvoice", "", MakesChange, "", true},
    {"marketing party reminder", "pushButtonManageMarketing",
     "itemText:treeViewVenueFilter:Parramatta (PAR01)|click:pushButtonSendTemplateEmail|"
     "SendTemplateEmailDlg>click:pushButtonPartyReminder|SendTemplateEmailDlg>key:comboBoxToMonth:End|"
     "SendTemplateEmailDlg>key:comboBoxToDay:End|SendTemplateEmailDlg>click:pushButtonGo",
     MakesChange, "SendTemplateEmailDlg>*"},
    // A summary of several venues prints no staff lists: its report is made from its tables.
    {"AU sales summary print", "pushButtonGenerateSalesSummaryAU", "click:pushButtonPrintReport", MakesReport, SalesExported},
    {"AU sales summary export", "pushButtonGenerateSalesSummaryAU", "click:pushButtonExportAsCSV", MakesReport, SalesExported},
    {"daily sales print", "pushButtonDailySales", "click:pushButtonPrintReport", MakesReport, SalesPrinted},
    {"AU comparison print", "pushButtonGenerateSalesSummaryComparisonAU", "click:pushButtonPrintReport", MakesReport, ComparisonReported},
    {"AU comparison export", "pushButtonGenerateSalesSummaryComparisonAU", "click:pushButtonExportAsCSV", MakesReport, ComparisonReported},
    {"AU audit print", "pushButtonGenerateAuditSummaryAU", "click:pushButtonPrintReport", MakesReport, "tableViewAuditResults"},
    {"NZ audit print", "pushButtonGenerateAuditSummaryNZ", "click:pushButtonPrintReport", MakesReport, "tableViewAuditResults"},
    {"AU party audit print", "pushButtonPartyAuditAU", "click:pushButtonPrintReport", MakesReport, PartyAuditPrinted},
    {"NZ party audit print", "pushButtonPartyAuditNZ", "click:pushButtonPrintReport", MakesReport, PartyAuditPrinted},
    {"staff print", "pushButtonViewStaffDetails", "click:pushButtonPrintReport", MakesReport, "tableViewData"},
    // With no venue chosen, the staff of the venues picked, each venue's console read apart.
    {"NZ staff print", "pushButtonViewStaffDetails", "click:pushButtonPrintReport", MakesReport, "tableViewData",
     false, false, "", "", "New Zealand"},
    {"AU synchronise log", "pushButtonSynchroniseLogAU", "", MakesNothing, ""},
    // The head office sees the pre-bookings and changes none.
    {"pre-bookings", "pushButtonPreBookings", "", MakesNothing, ""},
    {"sales history plot", "pushButtonSalesHistory", "click:radioButtonSalesByDay", MakesNothing, ""},
    {"AU product orders", "pushButtonProductOrdersAU", "", MakesNothing, ""},
    {"backups with sizes", "pushButtonManageVenueBackups", "click:pushButtonRefreshWithFileSizes", MakesNothing, ""},
    {"venue note saved", "pushButtonVenueNotes",
     "itemText:treeViewVenueFilter:Penrith (PEN01)|click:pushButtonAddVenueForNote|key:comboBoxNoteType:Down|"
     "type:lineEditSummary:Checked the nets|click:pushButtonAddNoteToDatabase", MakesChange, "comboBoxNoteType"},
    {"compliance submission print", "pushButtonViewComplianceForVenue",
     "item:tableViewSubmissions:0|click:pushButtonViewSelected|ComplianceDlg>click:pushButtonPrint", MakesReport, "tableViewSubmissions|ComplianceDlg>*"},
    // Apply Changes changes no account: the form only adds new ones.
    {"administrator applied", "pushButtonManageAdminUsers", "click:pushButtonApplyChanges", MakesNothing, ""},
    {"daylight saving less an hour", "pushButtonDaylightSavingsTimeAdjustment",
     "click:checkBoxNZ|click:pushButtonMinus1Hour", MakesChange, "", true},
    // The preview changes nothing: its OK closes it.
    {"products preview OK", "pushButtonPreviewProductsForVenue", "click:pushButtonOK", MakesNothing, ""},
    // A new venue's form reads nothing before the user fills it in; its OK is the venue form's.
    {"venue added", "pushButtonAddVenue", "", MakesNothing, ""},
    {"console blocked", "pushButtonBlockUnblockTARNConsole", "", MakesChange, ""},
    {"booking access unblocked", "pushButtonUnblockBookingAccess", "", MakesChange, ""},
    {"NZ invoices", "pushButtonGenerateNZInvoices", "", MakesChange, "", true, true},
    // A new piece of equipment is what the user typed, checked against the catalogue it reads.
    {"console equipment added", "pushButtonManageConsoleStuff",
     "click:pushButtonAddEquipment|EquipmentDlg>type:lineEditEquipmentCode:RBR-1|EquipmentDlg>type:lineEditEquipmentName:Read test slide|"
     "EquipmentDlg>click:pushButtonOK", MakesChange, "EquipmentDlg>*", false, false, "",
     "DELETE FROM Equipment WHERE equipmentCode = 'RBR-1'"},
    {"console inventory item added", "pushButtonManageConsoleStuff",
     "item:treeView_inventory_Equipment:0|click:pushButton_inventory_AddEquipmentToInventory", MakesChange, "treeView_inventory_Equipment"},
    // The blowers are numbered from the venue's inventory, which the act reads itself; the
    // checklist is made for a venue picked from the venue list; the clean download is asked for
    // the venue chosen in the dialog's list. None uses the equipment's questions, the training
    // documents or the console's administrators.
    {"console blowers added", "pushButtonManageConsoleStuff", "click:pushButton_inventory_AddBlowers", MakesChange,
     "treeView_inventory_Inventory"},
    {"console safety checklist", "pushButtonManageConsoleStuff", "click:pushButton_inventory_createVenueFacilitySafetyChecklist",
     MakesChange, "treeView_inventory_Inventory"},
    {"console clean download", "pushButtonManageConsoleStuff",
     "itemText:treeViewVenueFilter:Parramatta (PAR01)|click:pushButtonForceCleanDownloadOfDatabase", MakesChange, "treeViewVenueFilter"},
    {"console training document added", "pushButtonManageConsoleStuff",
     "tab:Training Documents|click:pushButtonAddTrainingDocument|ConsoleTrainingDocumentDlg>click:pushButtonOK", MakesChange,
     "ConsoleTrainingDocumentDlg>widgetFields|ConsoleTrainingDocumentDlg>comboBoxStaffType"},
    // Every venue is marked for the documents to go out again: the act uses no view ("-").
    {"console training deployment", "pushButtonManageConsoleStuff", "tab:Training Documents|click:pushButtonTrainingForceDeployment",
     MakesChange, "-"},
    {"console admin user added", "pushButtonManageConsoleStuff",
     "tab:Admin / Annual Inspections|type:lineEdit_admin_username:readbyread|type:lineEdit_admin_password:demo-password|"
     "click:pushButton_admin_addNew", MakesChange, "lineEdit_admin_username|lineEdit_admin_password"},
    {"marketing contact lists deleted", "pushButtonManageMarketing",
     "click:pushButtonDeleteContactLists|DeleteEmailItemDlg>item:listViewItems:0|DeleteEmailItemDlg>click:pushButtonDeleteSelectedItems",
     MakesChange, "DeleteEmailItemDlg>*"},
    {"marketing campaigns deleted", "pushButtonManageMarketing",
     "click:pushButtonDeleteCampaigns|DeleteEmailItemDlg>item:listViewItems:0|DeleteEmailItemDlg>click:pushButtonDeleteSelectedItems",
     MakesChange, "DeleteEmailItemDlg>*"},
    // The password is put back after each run: the demo's user keeps signing in with it.
    {"password changed", "pushButtonChangePassword", "type::demo|ok|type::read-test|ok|type::read-test|ok", MakesChange, "",
     false, false, "", "", "", "UPDATE AdminUser SET passwordHash = MD5('demo') WHERE userName = 'demo'",
     "Password Changed"},
    // The venue list unreadable at sign-in, then readable again: the whole inventory, a
    // country's synchronisation log.
    {"console print inventory, venues back after sign-in", "pushButtonManageConsoleStuff", "click:pushButtonPrintInventoryView",
     MakesReport, "treeView_inventory_Inventory", false, false, "db: SELECT FROM Venue"},
    {"AU synchronise log, venues back after sign-in", "pushButtonSynchroniseLogAU", "", MakesNothing, "", false, false,
     "db: SELECT FROM Venue"},
    // The signature is kept in the user's own settings: the act reads nothing and sends nothing.
    {"venue note signature saved", "pushButtonVenueNotes", "click:pushButtonSaveCurrentContentAsSignature", MakesNothing, ""},
    // The copies change the demo's data for good: they come last.
    {"products cloned", "pushButtonCloneProducts", "", MakesChange, ""},
    {"compliance cloned", "pushButtonCloneCompliance", "", MakesChange, ""},
};

// The flow of that name; null where there is none.
inline const ReadFlow *flowNamed(const QString &name)
{
    for (const ReadFlow &flow : ReadFlows)
        if (name == QLatin1String(flow.name))
            return &flow;
    return nullptr;
}
