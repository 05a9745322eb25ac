#pragma once

#include "UnreadVenues.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class ConsoleTableResolver;

// Joins one per-venue statement, repeated for several venues, with " UNION ". The statement
// is written once with the placeholder "<stadiumId>" for the venue's id; per-venue tables in
// it are written "<base>_<stadiumId>" (the plain base name on "SQLite_Local"). A venue takes
// part only when the server has every one of the named tables, and each table is written as
// the server spells it, so one venue's missing or differently cased table never spoils the
// statement for the others. A venue without any console table has no console and is left out;
// one that has console tables but lacks one the statement reads could not be read, and is
// named among the unread venues, so that no venue is left out of a read unnamed.
class VenueUnionBuilder
{
public:
    static const char *const StadiumIdPlaceholder; // "<stadiumId>"

    VenueUnionBuilder(const ConsoleTableResolver &resolver, const QString &connectionType,
                      const QString &venueStatement, const QStringList &venueTableBases);

    // Adds the venue's part and its bound values when its tables exist; false otherwise (a
    // venue with a console is then among the unread venues).
    bool addVenue(int stadiumId, const QVariantList &boundValues = QVariantList());

    bool isEmpty() const { return m_statement.isEmpty(); }
    QString statement() const { return m_statement; }
    QVariantList boundValues() const { return m_boundValues; }
    QList<int> venues() const { return m_venues; }
    // The venues with a console whose part could not be made.
    const UnreadVenues &unreadVenues() const { return m_unreadVenues; }

    // The per-venue table written with the placeholder, for building the venue statement.
    static QString placeholderTable(const QString &connectionType, const QString &baseName);

private:
    const ConsoleTableResolver &m_resolver;
    QString m_connectionType;
    QString m_venueStatement;
    QStringList m_tableBases;
    QString m_statement;
    QVariantList m_boundValues;
    QList<int> m_venues;
    UnreadVenues m_unreadVenues;
};
