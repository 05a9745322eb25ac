#pragma once

#include "UnreadVenues.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class ConsoleTableResolver;
class QSqlError;
class RecordedConsoles;
class TARNConsoleDB_Public;

// Joins one per-venue statement, repeated for several venues, with " UNION ". The statement
// is written once with the placeholder "<stadiumId>" for the venue's id; per-venue tables in
// it are written "<base>_<stadiumId>" (the plain base name on "SQLite_Local"). A venue takes
// part only when the server has every one of the named tables, and each table is written as
// the server spells it, so one venue's missing or differently cased table never spoils the
// statement for the others. A venue without a console (no row in VenueData, no table of its
// own) is left out; one with a console whose tables the statement reads are not listed to this
// account could not be read, and is named among the unread venues, so that no venue is left
// out of a read unnamed.
class VenueUnionBuilder
{
public:
    static const char *const StadiumIdPlaceholder; // "<stadiumId>"

    VenueUnionBuilder(const ConsoleTableResolver &resolver, const RecordedConsoles &consoles,
                      const QString &connectionType, const QString &venueStatement,
                      const QStringList &venueTableBases);

    // Adds the venue's part and its bound values when its tables exist; false otherwise (a
    // venue with a console is then among the unread venues).
    bool addVenue(int stadiumId, const QVariantList &boundValues = QVariantList());

    bool isEmpty() const { return m_statement.isEmpty(); }
    QString statement() const { return m_statement; }
    QVariantList boundValues() const { return m_boundValues; }
    QList<int> venues() const { return m_venues; }
    // The venues with a console whose part could not be made, or failed alone.
    const UnreadVenues &unreadVenues() const { return m_unreadVenues; }

    // After the whole statement failed with error: where the server itself refused it, runs
    // each venue's part alone on the console connection and notes each venue whose part fails
    // among the unread venues, its failure told without the connection's values
    // (UnreadVenues::noteVenuesFailingAlone). A connection lost, or a statement held up and
    // ended, is no venue's failure, and trying each venue would wait on it once more for each.
    bool noteVenuesFailingAlone(const TARNConsoleDB_Public &consoleDb, const QSqlError &error);

    // The per-venue table written with the placeholder, for building the venue statement.
    static QString placeholderTable(const QString &connectionType, const QString &baseName);

private:
    struct Part
    {
        int stadiumId = 0;
        QString statement;
        QVariantList boundValues;
    };

    const ConsoleTableResolver &m_resolver;
    const RecordedConsoles &m_consoles;
    QString m_connectionType;
    QString m_venueStatement;
    QStringList m_tableBases;
    QString m_statement;
    QVariantList m_boundValues;
    QList<int> m_venues;
    QList<Part> m_parts;
    UnreadVenues m_unreadVenues;
};
