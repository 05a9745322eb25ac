// A source the id-width check must judge: every way the program could cut an id the reply reader
// read, each on a line that ends "// named", which the check must report, beside the ways that
// keep it whole, on lines that end "// passes", which it must let pass. It is compiled by the
// check only, never built into a program.
#include "ReplyReader.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVector>

#include <limits>
#include <optional>

#define PLANTED_VENUE_OF(value) static_cast<int>((value).id())

namespace {

struct PlantedRecord
{
    int venueDbId = 0;
    qint64 noteDbId = 0;
};

void plantedTakesInt(int venueDbId) { Q_UNUSED(venueDbId) }
void plantedTakesWhole(qint64 noteDbId) { Q_UNUSED(noteDbId) }

// The one way to a venue's 32-bit id: a value beyond 32 bits is refused.
std::optional<int> plantedVenueId(qint64 id)
{
    if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(id);
}

} // namespace

void plantedNarrowings(const Kalvex::ReplyValue &value)
{
    const int implicit = value.id(); // named
    const int braced(value.id()); // named
    const auto functional = int(value.id()); // named
    const auto cast = static_cast<int>(value.id()); // named
    const auto cStyle = (int)value.id(); // named
    const auto unsignedCut = static_cast<quint32>(value.id()); // named
    const short shortCut = value.id(); // named
    const long platformWide = value.id(); // named
    const double rounded = value.id(); // named
    QMap<int, QString> byKey;
    byKey.insert(value.id(), QString()); // named
    byKey[value.id()] = QString(); // named
    const QHash<int, int> hash;
    const int looked = hash.value(value.id()); // named
    QSet<int> set;
    set.insert(value.id()); // named
    QVector<int> ids;
    ids.append(value.id()); // named
    PlantedRecord record{value.id(), 0}; // named
    record.venueDbId = value.id(); // named
    plantedTakesInt(value.id()); // named
    const int fromOptional = *value.optionalId(); // named
    const int fromMacro = PLANTED_VENUE_OF(value); // named
    const auto returned = [&value]() -> int { return value.id(); }; // named
    Q_UNUSED(implicit) Q_UNUSED(braced) Q_UNUSED(functional) Q_UNUSED(cast) Q_UNUSED(cStyle) Q_UNUSED(unsignedCut)
    Q_UNUSED(shortCut) Q_UNUSED(platformWide) Q_UNUSED(rounded) Q_UNUSED(looked) Q_UNUSED(fromOptional)
    Q_UNUSED(fromMacro) Q_UNUSED(returned)
}

void plantedWholeIds(const Kalvex::ReplyValue &value)
{
    const qint64 kept = value.id(); // passes
    const quint64 unsignedKept = value.id(); // passes
    QMap<qint64, QString> byWholeKey;
    byWholeKey.insert(value.id(), QString()); // passes
    QSet<qint64> wholeSet;
    wholeSet.insert(value.id()); // passes
    PlantedRecord record{0, value.id()}; // passes
    record.noteDbId = value.id(); // passes
    plantedTakesWhole(value.id()); // passes
    const std::optional<int> venue = plantedVenueId(value.id()); // passes
    const bool same = value.id() == 5 || value.id() != kept; // passes
    const QString shown = QString::number(qint64(value.id())); // passes
    Q_UNUSED(unsignedKept) Q_UNUSED(venue) Q_UNUSED(same) Q_UNUSED(shown)
}
