#pragma once

#include <QMap>
#include <QtGlobal>

#include <limits>

// Whether id, read whole, is one of the venues of a map keyed by venue id. Venue ids are the
// Venue table's INT key, while services send ids read whole in 64 bits: an id beyond the INT
// range is no venue of this program, never the venue that its lower 32 bits name.
template <typename Value>
bool isVenueOf(const QMap<int, Value> &venues, qint64 id)
{
    return id >= std::numeric_limits<int>::min() && id <= std::numeric_limits<int>::max()
           && venues.contains(static_cast<int>(id));
}

// The venue of a map that id, read whole, names; a default value where it names none.
template <typename Value>
Value venueOf(const QMap<int, Value> &venues, qint64 id)
{
    return isVenueOf(venues, id) ? venues.value(static_cast<int>(id)) : Value();
}
