#pragma once

#include "IdOut.h"

#include <QMap>

#include <optional>

// Whether id, read whole, is one of the venues of a map keyed by venue id. Venue ids are the
// Venue table's INT key, while services send ids read whole in 64 bits: an id beyond the INT
// range is no venue of this program, never the venue that its lower 32 bits name.
template <typename Value>
bool isVenueOf(const QMap<int, Value> &venues, Kalvex::ReadId id)
{
    const std::optional<int> venueId = Kalvex::IdOut::inIntRange(id);
    return venueId && venues.contains(*venueId);
}

// The venue of a map that id, read whole, names; a default value where it names none.
template <typename Value>
Value venueOf(const QMap<int, Value> &venues, Kalvex::ReadId id)
{
    const std::optional<int> venueId = Kalvex::IdOut::inIntRange(id);
    return venueId ? venues.value(*venueId, Value()) : Value();
}
