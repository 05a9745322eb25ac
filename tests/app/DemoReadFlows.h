#pragma once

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
    // another list of the dialog was not. Empty: the act uses every read.
    const char *uses;
    // The act changes the demo's data in a way that later rows would see (invoice times, time
    // offsets): the data is put back after the run that records the flow.
    bool changes = false;
    // A run over the venues, one after another (the invoice run): a read about one venue that
    // fails stops that venue alone, and the run goes on with the others. The venue is the one
    // that the box telling the failure names.
    bool venueByVenue = false;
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
};
