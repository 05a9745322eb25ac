/*
 * Answers whether an administrator may use a main-window command by searching one fixed table that
 * ties permission flags to button names. Each entry holds a pointer to a bool member of
 * AdminUserRecord, so the lookup reads the flag from the record it is given and keeps no
 * permission state itself. Names are compared as plain text, so a button renamed in the form must
 * be renamed here too, or it counts as ungoverned.
 */
#include "CommandPermissions.h"

namespace CommandPermissions {

const QList<CommandPermission> &table()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QList<CommandPermission> permissions = {
        {&AdminUserRecord::canInvoice,
         {QStringLiteral("groupBoxGenerateInvoice"), QStringLiteral("pushButtonGenerateSelectedVenueInvoice"),
          QStringLiteral("pushButtonGenerateAUInvoices"), QStringLiteral("pushButtonGenerateNZInvoices")}},
        {&AdminUserRecord::canAddNewVenues, {QStringLiteral("pushButtonAddVenue")}},
        {&AdminUserRecord::canEditVenues, {QStringLiteral("pushButtonEditVenueDetails")}},
        {&AdminUserRecord::canEditProducts,
         {QStringLiteral("pushButtonCloneProducts"), QStringLiteral("pushButtonCloneCompliance")}},
        {&AdminUserRecord::canAddEditAdminUsers,
         {QStringLiteral("pushButtonManageAdminUsers"),
          QStringLiteral("pushButtonGenerateSalesSummaryTesting")}},
        // A country's comparison and audit summary show its takings just as its sales summary does.
        {&AdminUserRecord::canViewAUSalesSummary,
         {QStringLiteral("pushButtonGenerateSalesSummaryAU"),
          QStringLiteral("pushButtonGenerateSalesSummaryComparisonAU"),
          QStringLiteral("pushButtonGenerateAuditSummaryAU")}},
        {&AdminUserRecord::canViewNZSalesSummary,
         {QStringLiteral("pushButtonGenerateSalesSummaryNZ"),
          QStringLiteral("pushButtonGenerateSalesSummaryComparisonNZ"),
          QStringLiteral("pushButtonGenerateAuditSummaryNZ")}},
        {&AdminUserRecord::canManageConsoleStuff,
         {QStringLiteral("pushButtonManageConsoleStuffAU"), QStringLiteral("pushButtonManageConsoleStuffNZ"),
          QStringLiteral("pushButtonManageConsoleStuff")}},
        {&AdminUserRecord::canUnblockBookingSystem, {QStringLiteral("pushButtonUnblockBookingAccess")}},
        {&AdminUserRecord::canEditPartyDetails,
         {QStringLiteral("pushButtonEditVenuePartyEmailDetails")}},
    };
    return permissions;
}

bool isPermitted(const AdminUserRecord &admin, const QString &objectName)
{
    // The first entry that contains the name decides, so a name belongs in one entry only.
    for (const CommandPermission &permission : table()) {
        if (permission.objectNames.contains(objectName))
            return admin.*(permission.flag);
    }
    // A name in no entry is allowed, so a new restricted command needs an entry here.
    return true;
}

} // namespace CommandPermissions
