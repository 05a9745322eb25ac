#pragma once

#include <QString>
#include <QStringList>

// What a SQL statement does, at a glance: its kind, the table it writes and the tables it
// reads ("SELECT FROM Venue, Order", "INSERT INTO WriteAttempt"). Neither its values nor its
// conditions are kept, so two runs of a statement read alike whatever day or id they bind.
class StatementSummary
{
public:
    explicit StatementSummary(const QString &statement);

    // The first keyword, upper case ("SELECT", "WITH", "INSERT", "START", ...).
    QString kind() const { return m_kind; }
    // The table an INSERT, REPLACE, UPDATE, DELETE or CREATE TABLE writes; empty for others.
    QString target() const { return m_target; }
    // The tables named after FROM and JOIN, in order, each once, the written one left out.
    QStringList sources() const { return m_sources; }
    bool createsTemporaryTable() const { return m_temporary; }
    // A statement that only reads: SELECT, WITH, SHOW, DESCRIBE, EXPLAIN.
    bool isQuery() const;
    // A statement that changes rows: INSERT, UPDATE, DELETE, REPLACE.
    bool changesRows() const;
    // "SELECT FROM Venue, Order"; "INSERT INTO Total SELECT FROM OrderLine"; "COMMIT".
    QString text() const;

private:
    QString m_kind;
    QString m_target;
    QStringList m_sources;
    bool m_temporary = false;
};
