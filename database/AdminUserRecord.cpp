/*
 * Answers which countries and venues an administrator may see, and reads the record from a query
 * row. columns() and fromRow() are bound by the order in columnTemplates(): a select lists the
 * columns in that order and fromRow() reads them by position, so a new column must go into both at
 * the same place.
 */
#include "AdminUserRecord.h"

#include "StoredInt.h"

#include <QSqlQuery>
#include <QVariant>

bool AdminUserRecord::admitsVenue(const QString &country, const QString &name) const
{
    // Both filters must pass, and they compare exactly. The "Test" rule of seesCountry is not
    // applied here.
    return (venueCountryFilterString.isEmpty() || venueCountryFilterString == country)
           && (venueFilterString.isEmpty() || venueFilterString == name);
}

bool AdminUserRecord::seesCountry(const QString &country) const
{
    // Checked before the filter: even a country filter of "Test" does not show that group without
    // the flag.
    if (country == QLatin1String("Test") && !canAddEditAdminUsers)
        return false;
    return venueCountryFilterString.isEmpty() || venueCountryFilterString == country;
}

bool AdminUserRecord::seesEveryVenue() const
{
    return canAddEditAdminUsers && venueCountryFilterString.isEmpty() && venueFilterString.isEmpty();
}

const QStringList &AdminUserRecord::columnTemplates()
{
    static const QStringList templates = {
        QStringLiteral("%1adminUserDbId"),          QStringLiteral("%1userName"),
        QStringLiteral("%1emailAddress"),           QStringLiteral("%1canInvoice"),
        QStringLiteral("%1canAddNewVenues"),        QStringLiteral("%1canEditVenues"),
        QStringLiteral("%1canEditProducts"),        QStringLiteral("%1canAddEditAdminUsers"),
        QStringLiteral("%1canViewAUSalesSummary"),  QStringLiteral("%1canViewNZSalesSummary"),
        QStringLiteral("%1canManageConsoleStuff"),  QStringLiteral("%1canUnblockBookingSystem"),
        QStringLiteral("%1canEditPartyDetails"),    QStringLiteral("%1venueCountryFilterString"),
        QStringLiteral("%1venueFilterString"),
    };
    return templates;
}

QStringList AdminUserRecord::columns(const QString &tablePrefix)
{
    QStringList filled;
    // With the prefix "AdminUser." the template "%1userName" becomes "AdminUser.userName".
    for (const QString &columnTemplate : columnTemplates())
        filled.append(columnTemplate.arg(tablePrefix));
    return filled;
}

AdminUserRecord AdminUserRecord::fromRow(const QSqlQuery &query, int firstColumn)
{
    int column = firstColumn;
    // Both helpers advance the same counter, so the order of the assignments below decides which
    // column each field gets. With firstColumn 3, adminUserDbId comes from column 3 and
    // venueFilterString from column 17.
    auto next = [&query, &column]() { return query.value(column++); };
    auto nextInt = [&query, &column]() { return Kalvex::StoredInt::of(query, column++); };
    AdminUserRecord record;
    record.adminUserDbId = nextInt();
    record.userName = next().toString();
    record.emailAddress = next().toString();
    record.canInvoice = next().toBool();
    record.canAddNewVenues = next().toBool();
    record.canEditVenues = next().toBool();
    record.canEditProducts = next().toBool();
    record.canAddEditAdminUsers = next().toBool();
    record.canViewAUSalesSummary = next().toBool();
    record.canViewNZSalesSummary = next().toBool();
    record.canManageConsoleStuff = next().toBool();
    record.canUnblockBookingSystem = next().toBool();
    record.canEditPartyDetails = next().toBool();
    record.venueCountryFilterString = next().toString();
    record.venueFilterString = next().toString();
    return record;
}
