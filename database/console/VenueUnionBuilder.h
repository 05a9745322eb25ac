#pragma once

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
// statement for the others.
class VenueUnionBuilder
{
public:
    static const char *const StadiumIdPlaceholder; // "<stadiumId>"

    VenueUnionBuilder(const ConsoleTableResolver &resolver, const QString &connectionType,
                      const QString &venueStatement, const QStringList &venueTableBases);

    // Adds the venue's part and its bound values when its tables exist; false otherwise.
    bool addVenue(int stadiumId, const QVariantList &boundValues = QVariantList());

    bool isEmpty() const { return m_statement.isEmpty(); }
    QString statement() const { return m_statement; }
    QVariantList boundValues() const { return m_boundValues; }
    QList<int> venues() const { return m_venues; }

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
};
