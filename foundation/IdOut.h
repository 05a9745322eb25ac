#pragma once

#include "ReadId.h"

#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <limits>
#include <optional>

namespace Kalvex {

// The ways a read id leaves the program (a URL part, a text shown or sent, a bound or model
// value, a number handed to the local database or a signal, a venue's INT key), each keeping
// its 64 bits or refusing what does not fit: under the id-width rule the only ways a ReadId
// becomes something else.
class IdOut
{
public:
    static QString text(ReadId id) { return QString::number(whole(id)); }
    static QVariant variant(ReadId id) { return QVariant(whole(id)); }
    static QJsonValue json(ReadId id) { return QJsonValue(whole(id)); }
    // The id as a whole 64-bit number, for what takes ids as numbers: the local database's
    // functions and the arguments of Qt's signals and slots, whose meta types know no ReadId.
    static qint64 number(ReadId id) { return whole(id); }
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
