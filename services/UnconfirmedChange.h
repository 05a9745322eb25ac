#pragma once

#include <QString>

// Telling the user about a change sent to an outside service whose outcome is unknown.
namespace TARNCommon {

// A warning box titled title: whatWasSent (a phrase such as "The new
// note") was not confirmed and may have been done all the same, so the user checks
// whatToCheck before trying again; cause says why the outcome is unknown.
void showUnconfirmedChange(const QString &title, const QString &whatWasSent,
                           const QString &whatToCheck, const QString &cause);

} // namespace TARNCommon
