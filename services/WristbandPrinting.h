#pragma once

#include <QString>

namespace TARNCommon {
// Prints count entry wristbands on the wristband printer named in the settings (or to a PDF
// that is then opened, when no printer of that name exists): the logo, the headline, the
// safety warning and an optional extra text. Nothing is printed for a count below 1.
void printWristbands(int count, const QString &headline, const QString &extraText);
} // namespace TARNCommon
