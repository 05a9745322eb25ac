#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class ConsoleTableResolver;
struct VenueRecord;

// The venues a read over several venues' console tables could not read: each venue that has a
// console (some tables of its own) but lacks a table the read needs, with the tables it lacks.
// A venue without any table of its own has no console and is no failure.
class UnreadVenues
{
public:
    // Whether the venue takes part in a read of the per-venue tables of bases: true when the
    // server has them all; a venue with a console that lacks any of them is noted.
    bool takesPart(const ConsoleTableResolver &resolver, int stadiumId, const QStringList &bases);

    bool isEmpty() const { return m_missing.isEmpty(); }
    QList<int> venues() const { return m_missing.keys(); }
    // Why they could not be read: "Not every venue could be read:" and a line per venue
    // ("<name>: <table> is not there."), each named from names (by its id where names has
    // none); empty when every venue was read.
    QString reason(const QMap<int, VenueRecord> &names) const;

private:
    QMap<int, QStringList> m_missing;
};
