#pragma once

#include "ReadId.h"

#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <limits>
#include <optional>

namespace Kalvex {

// The ways a read id leaves the program (a URL part, a text shown or sent, a bound or model
// value, a venue's INT key), each keeping its 64 bits or refusing what does not fit: under the
// id-width rule the only ways a ReadId becomes something else. An id handed to the local
// database or carried by a signal stays a ReadId up to where it is bound or shown, so that the
// rule follows it there.
class IdOut
{
public:
    static QString text(ReadId id) { return QString::number(whole(id)); }
    static QVariant variant(ReadId id) { return QVariant(whole(id)); }
    static QJsonValue json(ReadId id) { return QJsonValue(whole(id)); }
    // The id as a 32-bit key (a venue's): none where it does not fit, never its lower bits.
    static std::optional<int> inIntRange(ReadId id)
    {
        const qint64 value = whole(id);
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(value);
    }

private:
#ifdef TARN_CHECK_ID_WIDTH
    static constexpr qint64 whole(ReadId id) { return id.m_id; }
#else
    static constexpr qint64 whole(ReadId id) { return id; }
#endif
};

} // namespace Kalvex
