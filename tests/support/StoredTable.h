#pragma once

#include <QString>
#include <QStringList>

class TestDatabase;

// A whole table of a test database as the server stores it, each row as StoredRow gives it:
// to compare with a later read (what a run wrote, and how often) and to put the table back as
// it was read, so that every run of a write meets the same data.
class StoredTable
{
public:
    // Reads the table; isRead() is false, with error() saying why, where it could not be read.
    StoredTable(TestDatabase &database, const QString &table);

    bool isRead() const { return m_read; }
    QString error() const { return m_error; }
    QString table() const { return m_table; }
    // The rows, in the order of their texts.
    QStringList rows() const { return m_rows; }

    // The rows as they compare with the rows of another run of the same change, whatever the
    // server's clock and counters gave that run: a key the table made itself (AUTO_INCREMENT)
    // that before did not hold stands as "(an id made since)", and a date and time from since
    // on (the server's "YYYY-MM-DD hh:mm:ss") as "(a time since)". In the order of their texts.
    QStringList comparedWith(const StoredTable &before, const QString &since) const;
    // The rows of one of two reads that the other does not hold, for a message: "+ row" for
    // those of this read, "- row" for those of other, each cut to a readable length.
    static QStringList differences(const QStringList &other, const QStringList &these);

    // Puts the table back as it was read, in one transaction: rows added since go, rows changed
    // or removed come back. False, with error set, where it could not.
    bool putBack(QString *error) const;

    // The server's date and time now, the earlier of its UTC time and its own zone's, as the
    // server writes a DATETIME: the times a run stores from then on are at or after it, in
    // either zone. Empty where the server does not answer.
    static QString serverTimeNow(TestDatabase &database);

private:
    TestDatabase &m_database;
    QString m_table;
    bool m_read = false;
    QString m_error;
    QStringList m_rows;
    QString m_madeKey; // the column whose values the table makes itself, if any
};
