#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>

class TARNConsoleDB_Public;

// Finds console tables as the server spells them. A server that keeps table names in the
// case they were created with (lower_case_table_names=0) refuses "Staff_7" for a table stored
// as "staff_7", so readers of per-venue tables take the name from the server's list instead
// of writing it themselves. The list is read once, when the resolver is made.
class ConsoleTableResolver
{
public:
    explicit ConsoleTableResolver(const TARNConsoleDB_Public &consoleDb);
    ConsoleTableResolver(const QSqlDatabase &db, const QString &connectionType);
    // Over a list of the server's tables read otherwise (a remote "show tables").
    ConsoleTableResolver(const QStringList &tables, const QString &connectionType);

    // The per-venue table of baseName for the venue (named by the connection type's rule),
    // as the server spells it; empty when the server has no such table.
    QString venueTable(const QString &baseName, int stadiumId) const;
    // The name the rule gives that table, whether or not the server has it.
    QString venueTableName(const QString &baseName, int stadiumId) const;
    // Any table, matched without regard to case; empty when missing.
    QString table(const QString &name) const;
    // Whether the venue has a console: the server has any of the venue's own tables. A venue
    // without any has none, and nothing of it can be read; one that has some but lacks a table
    // a read needs could not be read.
    bool hasVenueTables(int stadiumId) const;
    // Whether the server's tables were listed: a connection that is closed, or whose listing
    // failed, lists none, and then a table that is not found may exist all the same.
    bool listed() const { return !m_tablesByLowerName.isEmpty(); }

private:
    void addTables(const QStringList &tables);

    QString m_connectionType;
    QHash<QString, QString> m_tablesByLowerName;
};
