#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class ConsoleTableResolver;
class RecordedConsoles;
struct VenueRecord;

// The venues a read over several venues' console tables could not read: each venue that has a
// console (its row in VenueData, or tables of its own) but whose tables the read needs are not
// among those the server lists to this account (they are not there, or it may not read them),
// and each venue whose own part of the read failed. A venue without a console is no failure.
class UnreadVenues
{
public:
    // Whether the venue takes part in a read of the per-venue tables of bases: true when the
    // server lists them all; a venue with a console that lacks any of them is noted. When the
    // records of the consoles could not be read, no venue takes part, and that is noted.
    bool takesPart(const ConsoleTableResolver &resolver, const RecordedConsoles &consoles,
                   int stadiumId, const QStringList &bases);
    // After the server refused a read over venues as a whole: gives each venue's own part of
    // it to failureOf (which runs it alone, keeps nothing it reads, and gives why it failed,
    // empty when it read) and notes each venue whose part failed, with the server's words, so
    // that the failure names it. False for a read of one venue (the failure is that venue's),
    // and when no part failed, or every one: the failure is then that of what they share (a
    // shared table, the server), no venue's.
    bool noteVenuesFailingAlone(const QList<int> &venues, const std::function<QString(int)> &failureOf);

    bool isEmpty() const { return m_missing.isEmpty() && m_failed.isEmpty() && m_recordsFailure.isEmpty(); }
    QList<int> venues() const;
    // Why they could not be read: "Not every venue could be read:" and a line per venue
    // ("<name>: <table> is not there, or this account may not read it.", "<name>: <why>"), each
    // named from names (by its id where names has none); empty when every venue was read.
    QString reason(const QMap<int, VenueRecord> &names) const;
    // The venues not read, named from names (by id where names has none): "North",
    // "North and South", "East, North and South"; empty where no venue in particular could not
    // be read (the consoles' records could not).
    QString venueNames(const QMap<int, VenueRecord> &names) const;

private:
    QMap<int, QStringList> m_missing;
    QMap<int, QString> m_failed;
    QString m_recordsFailure;
};
