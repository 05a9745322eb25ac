#pragma once

#include <QString>

namespace TARNCommon {
// The HTML signature of the marketing e-mails for a country ("australia" or "new zealand",
// in any letter case): the logo linked to that country's franchise web site.
QString emailSignatureForCountry(const QString &country);
} // namespace TARNCommon
