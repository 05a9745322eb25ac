#pragma once

#include "Database.h"
#include "TestDatabase.h"

#include <QStringList>
#include <QtCrypto>
#include <QtTest>

#include <memory>

// Damage to the test database's schema for one test (a table or column renamed away), so a
// statement fails as it would on a damaged server; repair() puts everything back.
class SchemaDamage
{
public:
    explicit SchemaDamage(TestDatabase &database) : m_database(database) {}

    void renameTable(const QString &table)
    {
        apply(QStringLiteral("RENAME TABLE `%1` TO `%1Away`").arg(table),
              QStringLiteral("RENAME TABLE `%1Away` TO `%1`").arg(table));
    }

    // definition: the column's type and options, kept as they are.
    void renameColumn(const QString &table, const QString &column, const QString &definition)
    {
        apply(QStringLiteral("ALTER TABLE `%1` CHANGE `%2` `%2Away` %3").arg(table, column, definition),
              QStringLiteral("ALTER TABLE `%1` CHANGE `%2Away` `%2` %3").arg(table, column, definition));
    }

    // Undoes the damage, latest first; call from cleanup().
    void repair()
    {
        while (!m_repairs.isEmpty())
            QVERIFY(m_database.execute(m_repairs.takeLast()));
    }

private:
    void apply(const QString &damage, const QString &repair)
    {
        QVERIFY(m_database.execute(damage));
        m_repairs.append(repair);
    }

    TestDatabase &m_database;
    QStringList m_repairs;
};

// A Database object for the test database's account whose server cannot be reached (a
// closed port on another loopback address, which is not the primary host, so no fall-back
// lookup is tried).
inline std::unique_ptr<Database> unreachableDatabase(const TestDatabase &database, int venueId)
{
    auto db = std::make_unique<Database>(
        QCA::SecureArray(database.user().toUtf8()), QCA::SecureArray(database.password().toUtf8()),
        QCA::SecureArray("127.0.0.2"), QCA::SecureArray("1"),
        QCA::SecureArray(database.databaseName().toUtf8()), nullptr);
    db->venueId = venueId;
    db->lastError.clear();
    return db;
}
