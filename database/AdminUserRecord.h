#pragma once

#include <QString>
#include <QStringList>

class QSqlQuery;

// One administrator of the AdminUser table: identity, the ten permission flags (always in
// this order) and the two venue filters. A default record permits nothing and filters nothing.
struct AdminUserRecord
{
    int adminUserDbId = 0;
    QString userName;
    QString emailAddress;
    bool canInvoice = false;
    bool canAddNewVenues = false;
    bool canEditVenues = false;
    bool canEditProducts = false;
    bool canAddEditAdminUsers = false;
    bool canViewAUSalesSummary = false;
    bool canViewNZSalesSummary = false;
    bool canManageConsoleStuff = false;
    bool canUnblockBookingSystem = false;
    bool canEditPartyDetails = false;
    QString venueCountryFilterString;
    QString venueFilterString;

    // True when the filter admits a venue of this country and name (empty filters admit all).
    bool admitsVenue(const QString &country, const QString &name) const;
    // The venue list's rule (Database::getVenues) for a country group: "Test" only with
    // canAddEditAdminUsers, and only the country filter's group when it is set.
    bool seesCountry(const QString &country) const;
    // True when the venue list holds every venue: no filter, and the Test venues too.
    bool seesEveryVenue() const;

    // The fifteen AdminUser columns of the record, in its order, as templates ("%1userName")
    // and filled with a table prefix ("" or "AdminUser.").
    static const QStringList &columnTemplates();
    static QStringList columns(const QString &tablePrefix = QString());
    // The record from a query row whose columns firstColumn onwards are columns(); NULL
    // flags read as false and NULL texts as empty.
    static AdminUserRecord fromRow(const QSqlQuery &query, int firstColumn = 0);
};
