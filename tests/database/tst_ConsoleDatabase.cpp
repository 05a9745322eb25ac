/*
 * Checks how console database connections are named, opened and reported as failed, how one
 * venue's tables are created, granted and registered, and how a table name is matched to the
 * server's spelling. One ConsoleTestDatabase, made in initTestCase, gives a separate connection
 * for looking at the results. The tests steer the code through values in the shared
 * DeploymentConfig, which have to be set before a TARNConsoleDB_Public is constructed, because it
 * connects in its constructor. init configures the deployment again before each test function and
 * data row, as several tests overwrite its values.
 */
#include "ConsoleTableResolver.h"
#include "ConsoleTestDatabase.h"
#include "ConsoleVenueTables.h"
#include "DeploymentConfig.h"
#include "TARNConsoleDB_Public.h"
#include "TestEnvironment.h"

#include <QSqlQuery>
#include <QtTest>

#include <memory>

// The console database connection, the venue table statements and the table-name resolver,
// against the test server's console database.
class ConsoleDatabaseTest : public QObject
{
    Q_OBJECT

private:
    // Null until initTestCase has run, so the helpers below may be called only from then on.
    std::unique_ptr<ConsoleTestDatabase> m_db;

    // A failing statement gives an empty list, just like one that finds nothing, so a caller's
    // check for a value fails in both cases.
    QStringList queryColumn(const QString &sql, int column = 0)
    {
        QStringList values;
        QSqlQuery query(m_db->connection());
        if (!query.exec(sql))
            return values;
        while (query.next())
            values.append(query.value(column).toString());
        return values;
    }

    bool tableExists(const QString &name)
    {
        return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES "
                                           "WHERE TABLE_SCHEMA='%1' AND TABLE_NAME='%2'")
                                .arg(m_db->databaseName(), name))
                   .toInt()
               == 1;
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<ConsoleTestDatabase>();
        TARN_REQUIRE_DATABASE(*m_db);
    }

    void init() { m_db->configureConsoleDeployment(); }

    void connectionNamesCountUpWhileTaken()
    {
        {
            // The objects live in a block of their own because a name is free again only once its
            // object is destroyed. Both account types share the numbering: the admin connection
            // gets 0 although it is the first of its type, and the third object gets 1.
            TARNConsoleDB_Public first{QLatin1String(TARNConsoleDB_Public::MySQLServer)};
            TARNConsoleDB_Public admin{QLatin1String(TARNConsoleDB_Public::MySQLServerAdmin)};
            TARNConsoleDB_Public third{QLatin1String(TARNConsoleDB_Public::MySQLServer)};
            QCOMPARE(first.db.connectionName(), QStringLiteral("TARNConsoleDB"));
            QCOMPARE(admin.db.connectionName(), QStringLiteral("TARNConsoleDB0"));
            QCOMPARE(third.db.connectionName(), QStringLiteral("TARNConsoleDB1"));
            // Two accounts side by side, both open on the console database.
            QVERIFY2(first.db.isOpen(), qPrintable(first.lastError));
            QVERIFY2(admin.db.isOpen(), qPrintable(admin.lastError));
            QCOMPARE(first.db.userName(), m_db->syncUser());
            QCOMPARE(admin.db.userName(), m_db->user());
            QCOMPARE(first.db.databaseName(), m_db->databaseName());
            QVERIFY(first.lastError.isEmpty());
        }
        TARNConsoleDB_Public later{QLatin1String(TARNConsoleDB_Public::MySQLServer)};
        QCOMPARE(later.db.connectionName(), QStringLiteral("TARNConsoleDB"));
    }

    void connectionTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("logTable");
        QTest::newRow("sqlite") << "SQLite_Local" << "QSQLITE" << "StadiumEquipmentLog";
        QTest::newRow("server") << "MySQL_Server" << "QMYSQL" << "StadiumEquipmentLog_12";
        QTest::newRow("admin") << "MySQL_Server_Admin" << "QMYSQL" << "StadiumEquipmentLog_12";
        // An unknown type yields an invalid connection without a driver, yet its table names carry
        // the venue number; of the four types only SQLite uses the bare name.
        QTest::newRow("unknown") << "Oracle" << "" << "StadiumEquipmentLog_12";
    }

    void connectionTypes()
    {
        QFETCH(QString, type);
        QFETCH(QString, driver);
        QFETCH(QString, logTable);
        TARNConsoleDB_Public console(type);
        QCOMPARE(console.connectionType, type);
        QCOMPARE(console.db.driverName(), driver);
        QCOMPARE(console.db.isValid(), !driver.isEmpty());
        // Only the server types are open after construction; the SQLite connection is valid but
        // not opened yet.
        QCOMPARE(console.db.isOpen(), driver == QLatin1String("QMYSQL"));
        QCOMPARE(console.venueTableName(QStringLiteral("StadiumEquipmentLog"), 12), logTable);
    }

    // A connection that does not open says so in lastError, and never with an account value.
    void failedConnectionSetsLastErrorWithoutSecrets_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // The server's refusal of a password names the account, so the marker has to show up in
        // its place.
        QTest::newRow("wrong password") << "consoleDatabase/ConsoleDbSyncPassword"
                                        << "wrong-secret-password" << "(hidden)";
        QTest::newRow("no host") << "consoleDatabase/ConsoleDbHost" << ""
                                 << "consoleDatabase/ConsoleDbHost";
    }

    void failedConnectionSetsLastErrorWithoutSecrets()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        DeploymentConfig::instance().setValue(key, value);
        TARNConsoleDB_Public console{QLatin1String(TARNConsoleDB_Public::MySQLServer)};
        QVERIFY(!console.db.isOpen());
        QVERIFY(console.lastError.contains(expected));
        QVERIFY(!console.lastError.contains(m_db->syncUser()));
        QVERIFY(!console.lastError.contains(QStringLiteral("wrong-secret-password")));
    }

    void venueTablesForVenue7()
    {
        ConsoleVenueTables::Failure failure;
        TARNConsoleDB_Public admin{QLatin1String(TARNConsoleDB_Public::MySQLServerAdmin)};
        QVERIFY2(ConsoleVenueTables::create(admin, 7, false, &failure),
                 qPrintable(failure.errorText + QLatin1Char('\n') + failure.executedStatement));

        for (const char *base : {"Staff", "StadiumEquipmentLog", "StaffTrainingDocuments",
                                 "StaffSignon", "InventoryFault", "InventoryFaultImage",
                                 "StaffNotation", "StadiumEquipmentLogImage", "InventoryFaultLog"})
            QVERIFY2(tableExists(QStringLiteral("%1_7").arg(QLatin1String(base))), base);

        // STATISTICS holds one row per indexed column, so DISTINCT reduces an index over several
        // columns to one name.
        const QString indexes = QStringLiteral(
            "SELECT DISTINCT INDEX_NAME FROM information_schema.STATISTICS "
            "WHERE TABLE_SCHEMA='%1' AND TABLE_NAME='%2'");
        const QStringList staffIndexes =
            queryColumn(indexes.arg(m_db->databaseName(), QStringLiteral("Staff_7")));
        QVERIFY(staffIndexes.contains(QStringLiteral("StaffStadium_7_idx")));
        QVERIFY(staffIndexes.contains(QStringLiteral("Staff_7_StaffType_idx")));
        const QStringList notationIndexes =
            queryColumn(indexes.arg(m_db->databaseName(), QStringLiteral("StaffNotation_7")));
        // These index names carry no venue number, as an index name only has to be unique within
        // its table. The foreign key checked next has one, since InnoDB wants those names unique
        // in the whole database.
        QVERIFY(notationIndexes.contains(QStringLiteral("StaffNotation_Staff_idx")));
        QVERIFY(notationIndexes.contains(QStringLiteral("StaffNotation_Staff_notator_idx")));

        QCOMPARE(m_db->scalar(QStringLiteral(
                                  "SELECT REFERENCED_TABLE_NAME FROM "
                                  "information_schema.REFERENTIAL_CONSTRAINTS WHERE "
                                  "CONSTRAINT_SCHEMA='%1' AND CONSTRAINT_NAME='%2'")
                                  .arg(m_db->databaseName(),
                                       QStringLiteral("StadiumEquipmentLog_7_Staff")))
                     .toString(),
                 QStringLiteral("Staff_7"));

        const QStringList grants = queryColumn(
            QStringLiteral("SHOW GRANTS FOR '%1'@'%'").arg(m_db->syncUser()));
        // arg() fills the lowest numbered place, so this call sets the database and leaves the
        // second place open; each later on.arg() puts a table name there.
        const QString on = QStringLiteral(" ON `%1`.`%2` TO ").arg(m_db->databaseName());
        const QStringList notation = grants.filter(on.arg(QStringLiteral("StaffNotation_7")));
        QVERIFY2(notation.size() == 1, qPrintable(grants.join(QLatin1Char('\n'))));
        for (const char *privilege : {"SELECT", "INSERT", "UPDATE", "DELETE"})
            QVERIFY(notation.first().contains(QLatin1String(privilege)));
        // The sync account may add and change entries of the fault log but not delete them. The
        // server prints privileges in its own order, so the joined text does not depend on the
        // order in the GRANT.
        const QStringList faultLog = grants.filter(on.arg(QStringLiteral("InventoryFaultLog_7")));
        QCOMPARE(faultLog.size(), 1);
        QVERIFY(faultLog.first().contains(QStringLiteral("SELECT, INSERT, UPDATE")));
        QVERIFY(!faultLog.first().contains(QStringLiteral("DELETE")));
        // One grant for each of the nine tables above. The closing backtick is part of the filter,
        // so a name such as Staff_70 does not match.
        QCOMPARE(grants.filter(QStringLiteral("_7`")).size(), 9);

        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM VenueVersion WHERE stadiumId=7"))
                     .toInt(),
                 1);
    }

    // A second run repeats tables and grants; the registration is the one statement not
    // written to be repeated, and a venue registered already counts as done. A registration
    // the server refuses for another reason still stops the run.
    void secondRun_data()
    {
        QTest::addColumn<bool>("ignoreExisting");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("plain insert") << false << false << true;
        QTest::newRow("insert ignore") << true << false << true;
        QTest::newRow("plain insert refused") << false << true << false;
    }

    void secondRun()
    {
        QFETCH(bool, ignoreExisting);
        QFETCH(bool, refused);
        QFETCH(bool, succeeds);
        TARNConsoleDB_Public admin{QLatin1String(TARNConsoleDB_Public::MySQLServerAdmin)};
        ConsoleVenueTables::Failure failure;
        // All three data rows use venue 11, which stays registered after the first, so this
        // preparing run has to ignore an existing registration.
        QVERIFY(ConsoleVenueTables::create(admin, 11, true, &failure));
        // The trigger fires before the row is stored, so the server reports this refusal and not a
        // duplicate of venue 11, which would count as done.
        if (refused)
            QVERIFY(m_db->execute(QStringLiteral("CREATE TRIGGER tst_refuse_version BEFORE INSERT ON VenueVersion "
                                                 "FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'versions locked'")));
        // The result is kept and checked only after the trigger is dropped. A failing QVERIFY
        // returns at once, which would leave the trigger in place and block every later
        // registration.
        const bool created = ConsoleVenueTables::create(admin, 11, ignoreExisting, &failure);
        if (refused)
            QVERIFY(m_db->execute(QStringLiteral("DROP TRIGGER tst_refuse_version")));
        QCOMPARE(created, succeeds);
        if (!succeeds) {
            QCOMPARE(failure.executedStatement,
                     QStringLiteral("INSERT  INTO VenueVersion (stadiumId) VALUES (11)"));
            QVERIFY(failure.errorText.contains(QStringLiteral("versions locked")));
        }
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM VenueVersion WHERE stadiumId=11"))
                     .toInt(),
                 1);
    }

    void refusedAccountNameRunsNothing_data()
    {
        QTest::addColumn<QString>("userName");
        // Inside the quoted account name of a GRANT this quote would end the name early and turn
        // the rest into part of the statement.
        QTest::newRow("quote") << "sync' WITH GRANT OPTION; --";
        QTest::newRow("blank") << "tarn sync";
        // Letters only, so nothing but the length can be the ground for refusal.
        QTest::newRow("too long") << QString(81, QLatin1Char('a'));
    }

    void refusedAccountNameRunsNothing()
    {
        QFETCH(QString, userName);
        DeploymentConfig::instance().setValue(QStringLiteral("consoleDatabase/ConsoleDbSyncUser"),
                                              userName);
        TARNConsoleDB_Public admin{QLatin1String(TARNConsoleDB_Public::MySQLServerAdmin)};
        ConsoleVenueTables::Failure failure;
        QVERIFY(!ConsoleVenueTables::create(admin, 8, false, &failure));
        QVERIFY(failure.errorText.contains(QStringLiteral("consoleDatabase/ConsoleDbSyncUser")));
        QVERIFY(!failure.errorText.contains(userName));
        // No table means the name was refused before the first statement ran, not later at the
        // grants, which come after the tables.
        QVERIFY(!tableExists(QStringLiteral("Staff_8")));
    }

    // A grant that fails shows the statement with the account name hidden.
    void failedGrantHidesTheAccount()
    {
        const QString missingAccount = QStringLiteral("nosuchsync_%1").arg(QCoreApplication::applicationPid());
        DeploymentConfig::instance().setValue(QStringLiteral("consoleDatabase/ConsoleDbSyncUser"),
                                              missingAccount);
        TARNConsoleDB_Public admin{QLatin1String(TARNConsoleDB_Public::MySQLServerAdmin)};
        ConsoleVenueTables::Failure failure;
        QVERIFY(!ConsoleVenueTables::create(admin, 13, false, &failure));
        QCOMPARE(failure.executedStatement,
                 QStringLiteral("GRANT INSERT, SELECT, UPDATE ON TABLE `InventoryFault_13` TO "
                                "'(hidden)'"));
        QVERIFY(!failure.errorText.isEmpty());
        QVERIFY(!failure.errorText.contains(missingAccount));
        // Shows the order of a run: tables, then grants, then the registration. The run stops at a
        // grant, so InventoryFaultLog_13 exists while VenueVersion has no row for 13. MySQL
        // commits each CREATE TABLE by itself, so the tables stay, and a later run can repeat
        // them.
        QVERIFY(tableExists(QStringLiteral("InventoryFaultLog_13")));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM VenueVersion WHERE stadiumId=13"))
                     .toInt(),
                 0);
    }

    void closedAdminConnectionReportsWhy()
    {
        DeploymentConfig::instance().setValue(QStringLiteral("consoleDatabase/ConsoleDbAdminPassword"),
                                              QStringLiteral("not-the-password"));
        TARNConsoleDB_Public admin{QLatin1String(TARNConsoleDB_Public::MySQLServerAdmin)};
        ConsoleVenueTables::Failure failure;
        QVERIFY(!ConsoleVenueTables::create(admin, 14, false, &failure));
        // A connection that did not open passes its own error on, so the cause is not hidden
        // behind a failed statement.
        QCOMPARE(failure.errorText, admin.lastError);
        QVERIFY(!failure.errorText.contains(QStringLiteral("not-the-password")));
        QVERIFY(!tableExists(QStringLiteral("Staff_14")));
    }

    // On a server that keeps the case of table names, a table stored in lower case is found
    // and returned as stored.
    void resolverTakesTheServersSpelling()
    {
        // One name stored in lower case and one in mixed case show that the stored spelling comes
        // back, not a fixed form. Both tables exist before the resolver is constructed.
        QVERIFY(m_db->execute(QStringLiteral("CREATE TABLE staffsignon_21 (id INT)")));
        QVERIFY(m_db->execute(QStringLiteral("CREATE TABLE StadiumEquipmentLog_22 (id INT)")));
        TARNConsoleDB_Public console{QLatin1String(TARNConsoleDB_Public::MySQLServer)};
        const ConsoleTableResolver resolver(console);
        QCOMPARE(resolver.venueTable(QStringLiteral("StaffSignon"), 21), QStringLiteral("staffsignon_21"));
        QCOMPARE(resolver.venueTable(QStringLiteral("StadiumEquipmentLog"), 22),
                 QStringLiteral("StadiumEquipmentLog_22"));
        // Number 22 exists only for the other table and StaffSignon only for 21, so no match gives
        // an empty name rather than a near one.
        QVERIFY(resolver.venueTable(QStringLiteral("StaffSignon"), 22).isEmpty());
        QCOMPARE(resolver.table(QStringLiteral("venuedata")), QStringLiteral("VenueData"));

        const QString caseMode = m_db->scalar(QStringLiteral("SELECT @@lower_case_table_names")).toString();
        // Mode 0 compares table names by case. In the other modes the wrong spelling would be
        // found too, so the check below holds only here.
        if (caseMode == QLatin1String("0")) {
            // The plain spelling has to fail first, otherwise the success of the resolved name
            // would prove nothing.
            QSqlQuery wrongCase(console.db);
            QVERIFY(!wrongCase.exec(QStringLiteral("SELECT * FROM StaffSignon_21")));
            QSqlQuery resolved(console.db);
            QVERIFY(resolved.exec(QStringLiteral("SELECT * FROM %1")
                                      .arg(resolver.venueTable(QStringLiteral("StaffSignon"), 21))));
        }
    }
};

TARN_TEST_MAIN(ConsoleDatabaseTest)
#include "tst_ConsoleDatabase.moc"
