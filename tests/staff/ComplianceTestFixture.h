#pragma once

#include "Database.h"
#include "DatabaseTestFixture.h"
#include "MysqlDropProxy.h"
#include "TestDatabase.h"

#include <QSettings>
#include <QStringList>
#include <QtTest>

#include <memory>

// The head-office test database with the compliance checklists of tests/staff/data, the
// program's Database opened on it, and a way to make its stores fail (HiddenTable makes its
// reads fail).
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

    // A Database of its own on the test database, reached through a proxy that drops or fails
    // the statements a test chooses.
    class ThroughProxy
    {
    public:
        explicit ThroughProxy(TestDatabase &database) : proxy(database.host(), database.port())
        {
            if (proxy.isListening())
                db = DatabaseTestFixture::openDatabaseThrough(database, proxy.port());
        }
        bool isOpen() const { return db && db->lastError.isEmpty(); }

        MysqlDropProxy proxy;
        std::unique_ptr<Database> db;
    };

    TestDatabase testDb;
    std::unique_ptr<Database> db;
};
