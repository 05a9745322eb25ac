/*
 * Chooses an e-mail contact by country text, with addresses and manager names read from
 * DeploymentConfig on each call. Nothing checks the values, so a contact can come back with an
 * empty address.
 */
#include "CountryContacts.h"

#include "DeploymentConfig.h"

Kalvex::SendgridInterface::ContactData countryManagerContact(const QString &country)
{
    const DeploymentConfig &config = DeploymentConfig::instance();
    // Only case is evened out: "NEW ZEALAND" matches, but "New Zealand " with a trailing space
    // falls through to the administrator.
    const QString lowerCountry = country.toLower();
    if (lowerCountry == QLatin1String("australia"))
        return {config.value(QStringLiteral("contacts/australiaManagerAddress")),
                config.value(QStringLiteral("contacts/australiaManagerName"))};
    if (lowerCountry == QLatin1String("new zealand"))
        return {config.value(QStringLiteral("contacts/newZealandManagerAddress")),
                config.value(QStringLiteral("contacts/newZealandManagerName"))};
    return {config.value(QStringLiteral("contacts/administratorAddress")),
            QStringLiteral("UNKNOWN COUNTRY - SENDING TO VAREK ONLY")};
}

namespace TARNCommon {

Kalvex::SendgridInterface::ContactDataList headOfficeContacts(const QString &country)
{
    return {countryManagerContact(country)};
}

} // namespace TARNCommon
