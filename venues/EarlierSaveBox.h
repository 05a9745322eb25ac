#pragma once

#include "WriteOutcome.h"

#include <QString>

namespace TARNCommon {

// The box of a form's save made through the attempt mechanism when the outcome is not the
// press's own: an earlier press whose answer was lost is found stored (alreadyTitle, or
// "Earlier Save Corrected" where it now holds the form, with the outcome's text), or it is
// not known whether the save was stored ("Not Confirmed": mayHaveText, the outcome's text in
// the details). False, showing nothing, for any other outcome.
bool showEarlierOrUnknownSave(const WriteOutcome &outcome, const QString &alreadyTitle,
                              const QString &mayHaveText);

} // namespace TARNCommon
