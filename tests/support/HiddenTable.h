#pragma once

#include <QString>

class TestDatabase;

// Hides a table of the test database while it lives (renamed away), so that every statement
// on it fails as on a damaged server; it puts the table back when it goes, however the test
// ends.
class HiddenTable
{
public:
    HiddenTable(TestDatabase &database, const QString &table);
    ~HiddenTable();
    HiddenTable(const HiddenTable &) = delete;
    HiddenTable &operator=(const HiddenTable &) = delete;

    // Whether the table is hidden; error() says why it could not be.
    bool isHidden() const { return m_hidden; }
    QString error() const { return m_error; }
    // Puts the table back before the end; true once it is back.
    bool restore();

private:
    TestDatabase &m_database;
    QString m_table;
    bool m_hidden = false;
    QString m_error;
};
