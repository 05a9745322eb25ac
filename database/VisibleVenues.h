#pragma once

#include "JsonStandardItemModel.h"
#include "VenueRecord.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The venues that the signed-in administrator may see (the venue list that Database::getVenues
// reads for them), and the bounds that keep what a command shows within them: a condition on
// venue ids for statements, and a row filter on venue names for the lists that services return
// by name. Built once from a venue map and handed to the dialogs.
class VisibleVenues
{
public:
    // Sees no venue.
    VisibleVenues() = default;
    explicit VisibleVenues(const QMap<int, VenueRecord> &venues);

    bool isEmpty() const { return m_venues.isEmpty(); }
    bool contains(int venueDbId) const { return m_venues.contains(venueDbId); }
    QList<int> ids() const { return m_venues.keys(); }
    const QMap<int, VenueRecord> &venues() const { return m_venues; }

    // "idColumn IN (ids)", built from the ids alone; a condition that no row meets when no
    // venue is visible.
    QString idCondition(const QString &idColumn) const;
    // The condition kept to the visible venues: "(condition) AND idCondition"; the id condition
    // alone when condition is empty.
    QString bound(const QString &condition, const QString &idColumn) const;

    // The texts that name a venue in the services' lists: its name, or its name followed by its
    // user id as the venue list writes it ("Auckland (AKL01)").
    static QStringList namesOf(const VenueRecord &venue);
    // The first visible venue, in id order, that text names; -1 when none does.
    int venueNamed(const QString &text) const;
    // A row filter that keeps the JSON objects whose member key is a text naming a visible
    // venue of country (any country when empty); with keepUnassigned also those naming no
    // venue (an empty text, null or missing).
    Kalvex::JsonStandardItemModel::Filter nameFilter(const QString &key, const QString &country,
                                                     bool keepUnassigned = false) const;

private:
    QMap<int, VenueRecord> m_venues;
};
