// A source the id-width check must judge: every way the program could cut an id the reply reader
// read, or hold it in a plain number where a later cut would not be seen, each on a line that
// ends "// named", which the check must report, beside the ways that keep it whole as a
// Kalvex::ReadId or let it leave through Kalvex::IdOut, on lines that end "// passes", which it
// must let pass. It is compiled by the check only, never built into a program.
#include "IdIn.h"
#include "IdOut.h"
#include "ReplyReader.h"
#include "UrlMaker.h"

#include <QHash>
#include <QJsonValue>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVector>

#include <optional>

#define PLANTED_VENUE_OF(value) static_cast<int>((value).id())

namespace {

struct PlantedRecord
{
    int venueDbId = 0;
    qint64 heldDbId = 0;
    Kalvex::ReadId noteDbId = 0;
};

void plantedTakesInt(int venueDbId) { Q_UNUSED(venueDbId) }
void plantedTakesNumber(qint64 noteDbId) { Q_UNUSED(noteDbId) }
void plantedTakesId(Kalvex::ReadId noteDbId) { Q_UNUSED(noteDbId) }

// A function that carries the id on and cuts it there.
int plantedCutsCarried(Kalvex::ReadId noteDbId)
{
    return int(noteDbId); // named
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

// An id held in a plain 64-bit number is out of the rule's sight: a later cut of it would pass.
void plantedHeldAsNumbers(const Kalvex::ReplyValue &value)
{
    const qint64 held = value.id(); // named
    const int cutLater = int(held);
    const quint64 unsignedHeld = value.id(); // named
    QMap<qint64, QString> byNumberKey;
    byNumberKey.insert(value.id(), QString()); // named
    QSet<qint64> numberSet;
    numberSet.insert(value.id()); // named
    PlantedRecord record{0, value.id(), 0}; // named
    record.heldDbId = value.id(); // named
    plantedTakesNumber(value.id()); // named
    const QString shown = QString::number(qint64(value.id())); // named
    const QVariant bound = qlonglong(value.id()); // named
    Q_UNUSED(cutLater) Q_UNUSED(unsignedHeld) Q_UNUSED(shown) Q_UNUSED(bound)
}

// An id carried as a Kalvex::ReadId (a local, a member, a key, a list, a parameter) and cut
// there is named where it is cut.
void plantedCarriedThenCut(const Kalvex::ReplyValue &value)
{
    const Kalvex::ReadId kept = value.id(); // passes
    const int cutLocal = int(kept); // named
    PlantedRecord record;
    record.noteDbId = value.id(); // passes
    const int cutMember = static_cast<int>(record.noteDbId); // named
    QMap<Kalvex::ReadId, QString> byKey;
    byKey.insert(kept, QString()); // passes
    const int cutKey = byKey.firstKey(); // named
    QVector<Kalvex::ReadId> ids{kept}; // passes
    const qint64 heldFromList = ids.first(); // named
    const std::optional<Kalvex::ReadId> optional = value.optionalId(); // passes
    const int cutOptional = *optional; // named
    const int cutCarried = plantedCutsCarried(kept); // passes
    Q_UNUSED(cutLocal) Q_UNUSED(cutMember) Q_UNUSED(cutKey) Q_UNUSED(heldFromList) Q_UNUSED(cutOptional)
    Q_UNUSED(cutCarried)
}

void plantedWholeIds(const Kalvex::ReplyValue &value)
{
    const Kalvex::ReadId kept = value.id(); // passes
    QMap<Kalvex::ReadId, QString> byWholeKey;
    byWholeKey.insert(value.id(), QString()); // passes
    QSet<Kalvex::ReadId> wholeSet;
    wholeSet.insert(value.id()); // passes
    QHash<Kalvex::ReadId, QString> hashed;
    hashed.insert(value.id(), QString()); // passes
    QMultiMap<QString, Kalvex::ReadId> byName;
    byName.insert(QString(), value.id()); // passes
    PlantedRecord record{0, 0, value.id()}; // passes
    record.noteDbId = value.id(); // passes
    plantedTakesId(value.id()); // passes
    const std::optional<int> venue = Kalvex::IdOut::inIntRange(value.id()); // passes
    const bool same = value.id() == 5 || value.id() != kept || kept < record.noteDbId || 7 == kept; // passes
    const QString shown = Kalvex::IdOut::text(value.id()); // passes
    const QVariant bound = Kalvex::IdOut::variant(value.id()); // passes
    const QJsonValue sent = Kalvex::IdOut::json(value.id()); // passes
    const Kalvex::UrlMaker url = Kalvex::UrlMaker("api/Notes").segment(value.id()).query(QStringLiteral("id"), kept); // passes
    Q_UNUSED(venue) Q_UNUSED(same) Q_UNUSED(shown) Q_UNUSED(bound) Q_UNUSED(sent) Q_UNUSED(url)
}

// An id the program put into a model, an item or a widget and reads back from there (a cell's
// or an item's data, a label's or a cell's text) is read again through Kalvex::IdIn: what is
// done with it then is judged as what is done with the reply reader's.
void plantedReadBack(const QVariant &cell, const QString &text)
{
    const int fromCell = Kalvex::IdIn::fromData(cell); // named
    const auto fromText = int(Kalvex::IdIn::fromText(text)); // named
    const auto castFromCell = static_cast<quint32>(Kalvex::IdIn::fromData(cell)); // named
    const long long heldFromText = Kalvex::IdIn::fromText(text); // named
    const qint64 heldFromCell = Kalvex::IdIn::fromData(cell); // named
    QMap<int, QString> byKey;
    byKey.insert(Kalvex::IdIn::fromData(cell), QString()); // named
    QList<qint64> numbers;
    numbers.append(Kalvex::IdIn::fromText(text)); // named
    plantedTakesInt(Kalvex::IdIn::fromText(text)); // named
    plantedTakesNumber(Kalvex::IdIn::fromData(cell)); // named
    PlantedRecord record;
    record.venueDbId = Kalvex::IdIn::fromText(text); // named
    const QString shownAsNumber = QString::number(qlonglong(Kalvex::IdIn::fromData(cell))); // named
    const Kalvex::ReadId kept = Kalvex::IdIn::fromData(cell); // passes
    const int cutLater = (int)kept; // named
    const Kalvex::ReadId keptText = Kalvex::IdIn::fromText(text); // passes
    record.noteDbId = Kalvex::IdIn::fromText(text); // passes
    QSet<Kalvex::ReadId> wholeSet{Kalvex::IdIn::fromData(cell)}; // passes
    plantedTakesId(Kalvex::IdIn::fromData(cell)); // passes
    const bool same = keptText == kept || Kalvex::IdIn::fromText(text) == -1; // passes
    const QString shown = Kalvex::IdOut::text(Kalvex::IdIn::fromData(cell)); // passes
    const QJsonValue sent = Kalvex::IdOut::json(keptText); // passes
    const QVariant bound = Kalvex::IdOut::variant(Kalvex::IdIn::fromText(text)); // passes
    const std::optional<int> venue = Kalvex::IdOut::inIntRange(Kalvex::IdIn::fromText(text)); // passes
    Q_UNUSED(fromCell) Q_UNUSED(fromText) Q_UNUSED(castFromCell) Q_UNUSED(heldFromText) Q_UNUSED(heldFromCell)
    Q_UNUSED(shownAsNumber) Q_UNUSED(cutLater) Q_UNUSED(same) Q_UNUSED(shown) Q_UNUSED(sent) Q_UNUSED(bound)
    Q_UNUSED(venue)
}
