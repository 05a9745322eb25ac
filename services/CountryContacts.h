#pragma once

#include "SendgridInterface.h"

#include <QString>

// The head-office manager of a country ("australia" or "new zealand", compared in lower
// case) as an e-mail contact; any other country gets the program administrator's address
// under a name that says so. Names and addresses are deployment configuration values.
Kalvex::SendgridInterface::ContactData countryManagerContact(const QString &country);

namespace TARNCommon {
// The head-office contact of a country as a recipient list.
Kalvex::SendgridInterface::ContactDataList headOfficeContacts(const QString &country);
} // namespace TARNCommon
