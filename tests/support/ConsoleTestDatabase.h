#pragma once

#include "TestDatabase.h"

// A console database for one test process, made from console.sql, with a synchronisation
// account of its own (rights on the rows of the whole test database, as the consoles'
// account has on the shared tables; no CREATE). configureConsoleDeployment() points the
// deployment's console values at it: "MySQL_Server" connects as the synchronisation account,
// "MySQL_Server_Admin" as the test server's administrator.
class ConsoleTestDatabase : public TestDatabase
{
public:
    ConsoleTestDatabase();

    QString syncUser() const { return m_syncUser; }
    QString syncPassword() const { return m_syncPassword; }

    void configureConsoleDeployment() const;

private:
    QString m_syncUser;
    QString m_syncPassword;
};
