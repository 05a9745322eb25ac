/*
 * Maps command names to the one country whose venues they read, and decides from that whether a
 * command is of use to an administrator. A static table built from country suffixes and a few
 * extra names feeds both the single lookup and the list of all names. The visibility test first
 * finds the command's country, then looks for a visible venue with exactly the same country text.
 */
#include "CommandReach.h"

#include "CountryCommand.h"

#include <QList>
#include <QPair>

namespace {

// The report commands that each country has, named by the country's suffix.
QStringList reportCommands(const QString &suffix)
{
    QStringList names;
    // Each pattern takes the suffix at %1: "AU" turns the first into
    // "pushButtonGenerateSalesSummaryAU". A report button must follow this naming for all three
    // suffixes to be found.
    for (const char *name :
         {"pushButtonGenerateSalesSummary%1", "pushButtonGenerateSalesSummaryComparison%1",
          "pushButtonGenerateAuditSummary%1", "pushButtonSynchroniseLog%1", "pushButtonPartyAudit%1",
          "pushButtonProductOrders%1"})
        names << QString::fromLatin1(name).arg(suffix);
    return names;
}

// Each country with the commands that read its venues and no other's.
const QList<QPair<QString, QStringList>> &reaches()
{
    // Filled on first use. The marketing names are picked by index, so a name added to that array
    // must be added here as well.
    static const QList<QPair<QString, QStringList>> table = {
        // The marketing window's deletions act on the marketing account, whose lists and
        // campaigns are Australia's.
        {CountryCommand::australia().country(),
         reportCommands(QStringLiteral("AU")) << QStringLiteral("pushButtonGenerateAUInvoices")
                                               << QStringLiteral("pushButtonManageConsoleStuffAU")
                                               << QString::fromLatin1(CommandReach::MarketingAccountCommands[0])
                                               << QString::fromLatin1(CommandReach::MarketingAccountCommands[1])},
        {CountryCommand::newZealand().country(),
         reportCommands(QStringLiteral("NZ")) << QStringLiteral("pushButtonGenerateNZInvoices")
                                               << QStringLiteral("pushButtonManageConsoleStuffNZ")},
        {CountryCommand::testVenues().country(),
         reportCommands(QStringLiteral("Testing")) << QStringLiteral("pushButtonManageConsoleStuffTest")},
    };
    return table;
}

} // namespace

namespace CommandReach {

QString countryOf(const QString &objectName)
{
    for (const auto &reach : reaches()) {
        if (reach.second.contains(objectName))
            return reach.first;
    }
    return QString();
}

bool isWithinSight(const AdminUserRecord &admin, const QMap<int, VenueRecord> &visibleVenues,
                   const QString &objectName)
{
    const QString country = countryOf(objectName);
    // Checked before the venues, so these cases pass even when the visible list is empty.
    if (country.isEmpty() || admin.seesEveryVenue())
        return true;
    for (const VenueRecord &venue : visibleVenues) {
        if (venue.country == country)
            return true;
    }
    return false;
}

QStringList countryCommands()
{
    QStringList names;
    // Names stay unique only while no command is listed under two countries.
    for (const auto &reach : reaches())
        names += reach.second;
    return names;
}

} // namespace CommandReach
