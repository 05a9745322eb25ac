#pragma once

#include "ReadId.h"

#include <QMap>
#include <QSet>
#include <QString>

class TARNConsoleDB_Public;

// The venues whose consoles the console database records (each a row of VenueData): a venue so
// recorded should have console tables of its own, whatever the server lists to this account,
// which leaves out the tables it may not read. Reads over several venues take from it which
// venues they must read.
class RecordedConsoles
{
public:
    // Reads the rows over the console connection; failure() tells why they could not be.
    explicit RecordedConsoles(const TARNConsoleDB_Public &consoleDb);
    // The venues read otherwise (a remote query), by their ids read whole: an id beyond the
    // venue ids there are is recorded as it is, and matches no venue.
    explicit RecordedConsoles(const QSet<Kalvex::ReadId> &venueIds);

    bool isRead() const { return m_failure.isEmpty(); }
    // Why the records could not be read; empty when they were.
    QString failure() const { return m_failure; }
    bool contains(int stadiumId) const { return m_names.contains(stadiumId); }
    // The name the console database keeps for the venue; empty where it keeps none.
    QString name(int stadiumId) const { return m_names.value(stadiumId); }

private:
    QMap<Kalvex::ReadId, QString> m_names;
    QString m_failure;
};
