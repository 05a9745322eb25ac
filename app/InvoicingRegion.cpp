/*
 * Builds each region's invoicing settings afresh from deployment values and fixed accounting
 * codes. The three factories read through configured(), which trims, so a stray space in a
 * deployment value neither reaches the endpoint nor spoils the comparison in isSandboxEndpoint().
 */
#include "InvoicingRegion.h"

#include "DeploymentConfig.h"

const char *const InvoicingRegion::AustraliaHostKey = "invoicing/australiaHost";
const char *const InvoicingRegion::NewZealandHostKey = "invoicing/newZealandHost";
const char *const InvoicingRegion::SandboxHostKey = "invoicing/sandboxHost";

namespace {
QString configured(const char *key)
{
    return DeploymentConfig::instance().value(QLatin1String(key)).trimmed();
}
} // namespace

InvoicingRegion InvoicingRegion::australia()
{
    return {configured(AustraliaHostKey), QStringLiteral("OUTPUT"),
            configured("invoicing/australiaBrandingThemeId"), QStringLiteral("Site")};
}

InvoicingRegion InvoicingRegion::newZealand()
{
    return {configured(NewZealandHostKey), QStringLiteral("OUTPUT2"),
            configured("invoicing/newZealandBrandingThemeId"), QStringLiteral("Cost Centre")};
}

InvoicingRegion InvoicingRegion::sandbox(const QString &trackingName)
{
    return {configured(SandboxHostKey), QStringLiteral("OUTPUT"),
            configured("invoicing/sandboxBrandingThemeId"), trackingName};
}

bool InvoicingRegion::isSandboxEndpoint(const QString &endpoint)
{
    const QString sandboxHost = configured(SandboxHostKey);
    // An unset sandbox host matches nothing; without the first test an empty endpoint would count
    // as the sandbox.
    return !sandboxHost.isEmpty() && endpoint == sandboxHost;
}
