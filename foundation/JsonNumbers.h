#pragma once

#include <QtGlobal>

class QJsonValue;

namespace Kalvex {

// Whole numbers read from outside JSON replies, in 64 bits so that sums of them stay exact.

// A whole number; anything else (missing, text, fractional, beyond about 9e18) counts as 0.
qint64 jsonWholeNumber(const QJsonValue &value);
// A count: a whole number that fits an int, else 0. Summed in 64 bits, any number of such
// counts stays exact.
qint64 jsonCount(const QJsonValue &value);

} // namespace Kalvex
