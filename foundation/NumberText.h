#pragma once

#include <QString>

namespace Kalvex {

// A number as the shortest text that reads back as the same number: 12345.67 stays
// "12345.67" where QString::number's six significant digits would send "12345.7". Written out
// in full from a millionth up to 1e21, as JSON writes numbers (a price of 1000000 is not
// "1e+06"), with an exponent beyond. The C locale's digits: for URLs, bodies, logs and files.
QString numberText(double number);

} // namespace Kalvex
