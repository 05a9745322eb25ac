#pragma once

#include <QString>
#include <QtGlobal>

namespace Kalvex {

// A total of counts (read whole in 64 bits) that is exact or says it is not: a count that
// would carry it past what 64 bits hold leaves it overflowed, never wrapped round to a figure
// of the other sign.
class CountTotal
{
public:
    CountTotal() = default;
    explicit CountTotal(qint64 start) : m_value(start) {}

    CountTotal &add(qint64 count);
    CountTotal &add(const CountTotal &other);

    // Whether every count added is in the total; value() only stands for the total while so.
    [[nodiscard]] bool exact() const { return m_exact; }
    qint64 value() const { return m_value; }

    // Why a total could not be made: "<what> passes the largest number this program can hold."
    static QString overflowText(const QString &what);

private:
    qint64 m_value = 0;
    bool m_exact = true;
};

} // namespace Kalvex
