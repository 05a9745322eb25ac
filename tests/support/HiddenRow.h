#pragma once

#include <QString>

class TestDatabase;

// Takes one row of a table of the test database away while it lives (kept aside in a table of
// its own), as if another user had deleted it; it puts the row back when it goes, however the
// test ends.
class HiddenRow
{
public:
    // The rows of table whose column keyColumn holds key (an integer).
    HiddenRow(TestDatabase &database, const QString &table, const QString &keyColumn, int key);
    ~HiddenRow();
    HiddenRow(const HiddenRow &) = delete;
    HiddenRow &operator=(const HiddenRow &) = delete;

    // Whether the row is away; error() says why it could not be taken.
    bool isHidden() const { return m_hidden; }
    QString error() const { return m_error; }
    // Puts the row back before the end; true once it is back.
    bool restore();

private:
    TestDatabase &m_database;
    QString m_table;
    QString m_keptTable;
    bool m_hidden = false;
    QString m_error;
};
