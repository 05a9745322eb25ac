#pragma once

#include <QString>
#include <QStringList>

// The commands of the main window that the demo's tests press, and what each must show.

// How a command of the table meets the New Zealand manager.
enum ForManager {
    NotHis,  // hidden from him: his rights, or none of its venues is his
    HisData, // shows his venues' data
    OwnTest, // shown to him with less than the row asks (what he may not see): a test of its own
};

struct Command
{
    const char *button;
    const char *opens;
    const char *steps;
    const char *shows;
    int minimum;
    const char *noData;
    const char *boxes;
    const char *uses;
    const char *reads;
    const char *sends;
    const char *check;
    ForManager manager;
    // It changes stored data (invoice stamps, a venue's products): such rows come after the
    // others, so the others see the demo's data as loaded.
    bool changes = false;
};

// "opens": the command's dialog class; "pdf" a report opened as a PDF, whose "minimum" is the
// chosen venue's items it lists; "panel" the main window's today-at-a-glance panel; "-" a
// command that runs to its end without a dialog of its own.
// "reads": the database tables it reads whose loss the failure test shows (tst_DemoFailures
// makes each unreadable in turn): head-office tables by name, console tables as
// "console.<name>", a venue's own console table for the administrator's venue, Parramatta (1).
inline const Command Commands[] = {
    {"pushButtonAddVenue", "VenueDlg", "", "", 0, "a new venue's form starts empty", "", "", "", "", "", NotHis},
    {"pushButtonEditVenueDetails", "VenueDlg", "", "lineEditVenueName|lineEditUserId", 1, "", "", "", "", "", "", HisData},
    {"pushButtonBlockUnblockTARNConsole", "-", "", "", 0, "it sends a block and tells the outcome",
     "Change Block Status|Updated", "legacy", "", "legacy:block", "", HisData},
    {"pushButtonChangePassword", "QInputDialog", "", "", 0, "it asks for the old password first",
     "Password Not Changed", "", "", "", "", HisData},
    {"pushButtonDaylightSavingsTimeAdjustment", "DaylightSavingsDlg", "", "", 0,
     "it offers the regions to move by an hour", "", "", "", "", "", HisData},
    {"pushButtonEditVenuePartyEmailDetails", "EmailDetailsDlg", "", "scrollAreaWidgetContents", 3, "", "", "api", "", "", "", HisData},
    {"pushButtonGenerateAUInvoices", "-", "", "", 0, "it sends the invoices and tells the outcome",
     "Variations|Complete=Process Complete!", "invoicing", "Order", "invoicing:XERO-", "", NotHis, true},
    {"pushButtonGenerateNZInvoices", "-", "", "", 0, "it sends the invoices and tells the outcome",
     "Variations|Complete=Process Complete!", "invoicing", "Order", "invoicing:XERO-", "", NotHis, true},
    {"pushButtonGenerateSelectedVenueInvoice", "-", "", "", 0, "it sends the invoice and tells the outcome",
     "Variations|Complete=Process Complete!", "invoicing", "Order", "invoicing:XERO-PAR", "", NotHis, true},
    {"pushButtonGenerateAuditSummaryAU", "AuditReportDlg", "", "tableViewAuditResults", 3, "", "", "bookings", "Order|console.StaffType", "", "", NotHis},
    {"pushButtonGenerateAuditSummaryNZ", "AuditReportDlg", "", "tableViewAuditResults", 3, "", "", "bookings", "Order", "", "", HisData},
    {"pushButtonGenerateAuditSummaryTesting", "AuditReportDlg", "", "tableViewAuditResults", 1, "", "", "bookings", "Order", "", "", NotHis},
    {"pushButtonGenerateSalesSummaryAU", "DailySalesDlg", "", "tableViewDailySales", 1, "", "", "", "Order", "", "", NotHis},
    {"pushButtonGenerateSalesSummaryNZ", "DailySalesDlg", "", "tableViewDailySales", 1, "", "", "", "Order", "", "", HisData},
    {"pushButtonGenerateSalesSummaryTesting", "DailySalesDlg", "", "tableViewDailySales", 1, "", "", "", "Order", "", "", NotHis},
    {"pushButtonGenerateSalesSummaryComparisonAU", "DailySalesComparisonDlg", "click:pushButtonRefresh",
     "tableViewDailySalesComparison", 3, "", "", "", "Order", "", "", NotHis},
    {"pushButtonGenerateSalesSummaryComparisonNZ", "DailySalesComparisonDlg", "click:pushButtonRefresh",
     "tableViewDailySalesComparison", 3, "", "", "", "Order", "", "", HisData},
    {"pushButtonGenerateSalesSummaryComparisonTesting", "DailySalesComparisonDlg", "click:pushButtonRefresh",
     "tableViewDailySalesComparison", 1, "", "", "", "Order", "", "", NotHis},
    {"pushButtonManageAdminUsers", "AdminUserDlg", "", "treeViewAdminUsers", 2, "", "", "", "", "", "", NotHis},
    {"pushButtonManageConsoleStuff", "ManageConsoleDlg", "",
     "treeView_inventory_Equipment|treeView_inventory_Inventory|treeView_training_TrainingDocuments|treeView_admin_AdminUsers",
     1, "", "", "api|legacy", "", "", "", HisData},
    {"pushButtonManageConsoleStuffAU", "ManageConsoleDlg", "",
     "treeView_inventory_Equipment|treeView_inventory_Inventory|treeView_training_TrainingDocuments|treeView_admin_AdminUsers",
     1, "", "", "api|legacy", "", "", "", NotHis},
    {"pushButtonManageConsoleStuffNZ", "ManageConsoleDlg", "",
     "treeView_inventory_Equipment|treeView_inventory_Inventory|treeView_training_TrainingDocuments|treeView_admin_AdminUsers",
     1, "", "", "api|legacy", "", "", "", HisData},
    {"pushButtonManageMarketing", "ManageMarketingDlg", "background", "labelContactListCount|labelCampaignCount", 2, "", "",
     "gateway", "", "", "", OwnTest},
    {"pushButtonManageVenueBackups", "BackupsDlg", "", "treeViewVenueBackups", 3, "", "", "storage", "", "", "backups", HisData},
    {"pushButtonPartyAuditAU", "PartyAuditDlg", "", "tableViewResults", 3, "", "", "bookings", "Order", "", "", NotHis},
    {"pushButtonPartyAuditNZ", "PartyAuditDlg", "", "tableViewResults", 3, "", "", "bookings", "Order", "", "", HisData},
    {"pushButtonPartyAuditTesting", "PartyAuditDlg", "", "tableViewResults", 1, "", "", "bookings", "Order", "", "", NotHis},
    {"pushButtonPreviewProductsForVenue", "ProductsPreviewDlg", "", "widgetProducts", 3, "", "", "", "Product", "", "", HisData},
    {"pushButtonProductOrdersAU", "ProductOrdersDlg", "monthBack:calendarWidgetFrom|click:pushButtonGo",
     "treeViewProductOrders", 3, "", "", "api", "", "", "ordersInDates", NotHis},
    {"pushButtonProductOrdersNZ", "ProductOrdersDlg", "monthBack:calendarWidgetFrom|click:pushButtonGo",
     "treeViewProductOrders", 3, "", "", "api", "", "", "ordersInDates", HisData},
    {"pushButtonProductOrdersTesting", "ProductOrdersDlg", "monthBack:calendarWidgetFrom|click:pushButtonGo",
     "treeViewProductOrders", 1, "", "", "api", "", "", "ordersInDates", NotHis},
    {"pushButtonSynchroniseLogAU", "SynchroniseLogDlg", "", "tableViewData", 3, "", "", "", "console.VenueData", "", "", NotHis},
    {"pushButtonSynchroniseLogNZ", "SynchroniseLogDlg", "", "tableViewData", 3, "", "", "", "console.VenueData", "", "", HisData},
    {"pushButtonSynchroniseLogTesting", "SynchroniseLogDlg", "", "tableViewData", 1, "", "", "", "console.VenueData", "", "", NotHis},
    {"pushButtonTodayAtAGlance", "panel", "", "lineEditEntrantsToday|lineEditNumSetupStaff", 1, "", "", "api", "Order", "", "", HisData},
    {"pushButtonUnblockBookingAccess", "-", "", "", 0, "it unblocks the booking sites and tells the outcome",
     "Cleaned", "status", "", "status:", "", NotHis},
    {"pushButtonVenueNotes", "VenueNoteDlg", "", "comboBoxNoteType|treeViewVenueFilter", 1, "", "", "api", "", "", "", HisData},
    {"pushButtonViewComplianceForVenue", "ComplianceSubmissionsDlg", "", "tableViewSubmissions", 1, "", "", "", "", "", "", HisData},
    {"pushButtonViewSetupInspection", "pdf", "", "", 3, "", "", "", "", "", "", HisData},
    {"pushButtonViewStaffDetails", "StaffDlg", "", "tableViewData", 1, "", "", "scripts", "console.VenueData|console.StaffSignon_1", "", "", HisData},
    {"pushButtonPreBookings", "PreBookingsDlg", "", "treeViewUpcomingEntries", 1, "", "", "", "Order", "", "", HisData},
    {"pushButtonDailySales", "DailySalesDlg", "", "tableViewDailySales|tableViewSetupStaff", 1, "", "", "api", "Order", "", "", HisData},
    {"pushButtonSalesHistory", "SalesHistoryDlg", "click:pushButtonShowRevenueFigures", "revenueGraphWidget", 1, "", "",
     "api", "Order", "", "", HisData},
    {"pushButtonCloneCompliance", "-", "", "", 0, "it copies and tells the outcome", "Copy Complete", "", "", "", "", HisData, true},
    {"pushButtonCloneProducts", "-", "", "", 0, "it copies and tells the outcome", "Copy Complete", "", "", "", "", HisData, true},
};

// The row of the command of a main window's button; null where the table has none.
inline const Command *commandOf(const QString &button)
{
    for (const Command &command : Commands)
        if (button == QLatin1String(command.button))
            return &command;
    return nullptr;
}

// The parts of a "|"-separated column.
inline QStringList parts(const QString &text)
{
    return text.split(QLatin1Char('|'), Qt::SkipEmptyParts);
}
