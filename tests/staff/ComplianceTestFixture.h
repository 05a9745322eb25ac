#pragma once

#include "Database.h"
#include "TestDatabase.h"

#include <QSettings>
#include <QStringList>
#include <QtTest>

#include <memory>

// The head-office test database with the compliance checklists of tests/staff/data, the
// program's Database opened on it, and ways to make its reads or stores fail.
class ComplianceTestFixture
{
public:
    ComplianceTestFixture()
        : testDb({QStringLiteral("database/schema/headoffice.sql"),
                  QStringLiteral("tests/staff/data/compliance.sql")})
    {
    }

    bool open()
    {
        if (!testDb.isAvailable())
            return false;
        testDb.configureDeployment();
        QString error;
        db = Database::fromDeployment(nullptr, &error);
        return db && db->lastError.isEmpty();
    }

    // The clock offset measured at login; 0 makes local time and UTC the same in the tests.
    static void setUtcOffsetSeconds(int seconds)
    {
        QSettings(QStringLiteral("Vornholm"), QStringLiteral("TARN"))
            .setValue(QStringLiteral("TimeDiff_Sec_From_UTC"), seconds);
    }

    // Hides a table while it lives, so that every read of it fails.
    class HiddenTable
    {
    public:
        HiddenTable(TestDatabase &database, const QString &table) : database(database), table(table)
        {
            database.execute(QStringLiteral("RENAME TABLE `%1` TO `%1_hidden`").arg(table));
        }
        ~HiddenTable()
        {
            database.execute(QStringLiteral("RENAME TABLE `%1_hidden` TO `%1`").arg(table));
        }

    private:
        TestDatabase &database;
        QString table;
    };

    // Makes every INSERT into table fail while it lives.
    class RefusedInsert
    {
    public:
        RefusedInsert(TestDatabase &database, const QString &table) : database(database)
        {
            database.execute(QStringLiteral("CREATE TRIGGER tst_refused BEFORE INSERT ON `%1` FOR "
                                            "EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                            "'refused by test'")
                                 .arg(table));
        }
        ~RefusedInsert() { database.execute(QStringLiteral("DROP TRIGGER IF EXISTS tst_refused")); }

    private:
        TestDatabase &database;
    };

    TestDatabase testDb;
    std::unique_ptr<Database> db;
};
