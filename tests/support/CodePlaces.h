#pragma once

#include <QString>

// Error texts of the program name the place in the code that made them
// ("Database::updateOrder->4481", the caller "TARNCommon::addDataRecordsToMenu" of a log line):
// code locations, which a test does not restate. The text with each such place written
// "<place>" keeps what the user reads and the shape that callers rely on (a place first, then
// the error), whatever the code's names and line numbers are.
QString withCodePlacesMarked(const QString &text);
