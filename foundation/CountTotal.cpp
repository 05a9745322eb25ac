/*
 * Sums 64-bit counts and, at the first overflow, stops adding and marks the total inexact.
 */
#include "CountTotal.h"

#include <QCoreApplication>

namespace Kalvex {

CountTotal &CountTotal::add(qint64 count)
{
    qint64 sum = 0;
    // After an overflow the value stays at the last sum that fitted: 9223372036854775807 plus 1
    // keeps that figure and clears m_exact for good.
    if (!m_exact || __builtin_add_overflow(m_value, count, &sum))
        m_exact = false;
    else
        m_value = sum;
    return *this;
}

CountTotal &CountTotal::add(const CountTotal &other)
{
    if (!other.exact())
        m_exact = false;
    // If other was inexact, m_exact is already false here and this add leaves the value alone.
    return add(other.value());
}

QString CountTotal::overflowText(const QString &what)
{
    return QCoreApplication::translate("Kalvex::CountTotal",
                                       "%1 passes the largest number this program can hold.")
        .arg(what);
}

} // namespace Kalvex
