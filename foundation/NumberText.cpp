/*
 * Formats a double as its shortest round-trip text, picking plain or exponent notation by
 * magnitude.
 */
#include "NumberText.h"

#include <QLocale>

#include <cmath>

namespace Kalvex {

QString numberText(double number)
{
    const double size = std::fabs(number);
    // NaN and infinity fail both tests and so take the 'g' form.
    const bool inFull = size == 0 || (size >= 1e-6 && size < 1e21);
    return QString::number(number, inFull ? 'f' : 'g', QLocale::FloatingPointShortest);
}

} // namespace Kalvex
