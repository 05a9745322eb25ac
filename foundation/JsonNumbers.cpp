/*
 * Turns JSON numbers into 64-bit integers, giving 0 for those that do not qualify.
 */
#include "JsonNumbers.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace Kalvex {

qint64 jsonWholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // 2.5 truncates to 2 and is refused; the bound keeps the cast within qint64.
    if (std::trunc(number) != number || std::fabs(number) > 9.0e18)
        return 0;
    return static_cast<qint64>(number);
}

qint64 jsonCount(const QJsonValue &value)
{
    const qint64 number = jsonWholeNumber(value);
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return 0;
    return number;
}

} // namespace Kalvex
