#include "ConsoleTestDatabase.h"
#include "ConsoleVenueTables.h"
#include "CutOffControls.h"
#include "DeploymentConfig.h"
#include "HiddenTable.h"
#include "ModalAnswerer.h"
#include "NotReadMarkText.h"
#include "SynchroniseLogDlg.h"
#include "TARNConsoleDB_Public.h"
#include "TestEnvironment.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// Venues 3 (North) and 7 (North Shore, log table in lower case) are Australian with consoles
// and log tables; 9 is Australian without a console; 20 is in New Zealand with one.
const char *const Fixture = R"(
INSERT INTO VenueData (venueDbId, name, userId, versionNumber, needsCleanUpdateFromServer, gmtOffsetHours)
  VALUES (3,'North','north','1.2',0,10), (7,'North Shore','shore','1.3',1,10),
  (20,'Auckland','akl','1.3',0,12);
)";

VenueRecord venue(const QString &name, const QString &country)
{
    VenueRecord record;
    record.name = name;
    record.country = country;
    return record;
}

QStringList column(const QAbstractItemModel *model, int col)
{
    QStringList values;
    for (int row = 0; row < model->rowCount(); ++row)
        values.append(model->index(row, col).data().toString());
    values.sort();
    return values;
}

} // namespace

// The synchronise log of one country's consoles.
class SynchroniseLogDlgTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ConsoleTestDatabase> m_db;
    QMap<int, VenueRecord> m_venues;

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<ConsoleTestDatabase>();
        TARN_REQUIRE_DATABASE(*m_db);
        {
            TARNConsoleDB_Public admin{QLatin1String(TARNConsoleDB_Public::MySQLServerAdmin)};
            for (int id : {3, 7, 20}) {
                ConsoleVenueTables::Failure failure;
                QVERIFY2(ConsoleVenueTables::create(admin, id, true, &failure), qPrintable(failure.errorText));
            }
        }
        QString error;
        QVERIFY2(m_db->execute(QLatin1String(Fixture), &error), qPrintable(error));
        QVERIFY(m_db->execute(QStringLiteral(
            "SET FOREIGN_KEY_CHECKS=0;\n"
            "INSERT INTO StadiumEquipmentLog_3 (serialNumber, stadiumId, dateTimeSystem) VALUES "
            "('S',3,'2021-03-01 08:00:00'), ('S',3,'2021-03-02 08:15:00');\n"
            "SET FOREIGN_KEY_CHECKS=1;\n"
            "RENAME TABLE StadiumEquipmentLog_7 TO stadiumequipmentlog_7;\n"
            // A log table without its time column makes the statement fail.
            "CREATE TABLE StadiumEquipmentLog_11 (serialNumber VARCHAR(20))"), &error));
        m_venues = {{3, venue("North", "Australia")}, {7, venue("North Shore", "Australia")},
                    {9, venue("Inland", "Australia")}, {20, venue("Auckland", "New Zealand")},
                    {11, venue("Broken", "Broken Country")}};
    }

    void init() { m_db->configureConsoleDeployment(); }

    void venuesOfTheCountryWithLogTables()
    {
        // No remembered geometry: the dialog opens at its own size.
        TestEnvironment::clearSettings();
        SynchroniseLogDlg dialog(m_venues, QStringLiteral("Australia"));
        auto *view = dialog.findChild<QTableView *>(QStringLiteral("tableViewData"));
        const QAbstractItemModel *model = view->model();
        QCOMPARE(column(model, 1), (QStringList{"North", "North Shore"}));
        QCOMPARE(model->rowCount(), 2);
        QVERIFY(view->isColumnHidden(0));
        QCOMPARE(model->headerData(5, Qt::Horizontal).toString(),
                 QStringLiteral("Last Setup Inspection\nDate Time (Stadium)"));
        for (int row = 0; row < 2; ++row) {
            const QString name = model->index(row, 1).data().toString();
            const QVariant lastInspection = model->index(row, 5).data();
            if (name == QLatin1String("North"))
                QCOMPARE(lastInspection.toDateTime(), QDateTime(QDate(2021, 3, 2), QTime(8, 15)));
            else
                QVERIFY(lastInspection.toString().isEmpty());
        }
        // Only a dialog on screen has laid out its controls, so only then can they be cut off.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.size(), QSize(920, 529));
        TARN_VERIFY_READS_WHOLE(&dialog);
    }

    void filterMatchesEveryColumn_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("empty") << "" << QStringList{"North", "North Shore"};
        QTest::newRow("part of a name, any case") << "shore" << QStringList{"North Shore"};
        QTest::newRow("wildcards") << "n?rth*sh" << QStringList{"North Shore"};
        QTest::newRow("user name column") << "north" << QStringList{"North", "North Shore"};
        QTest::newRow("hidden venue id") << "7" << QStringList{"North Shore"};
    }

    void filterMatchesEveryColumn()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, names);
        SynchroniseLogDlg dialog(m_venues, QStringLiteral("Australia"));
        dialog.findChild<QLineEdit *>(QStringLiteral("lineEditFilter"))->setText(filter);
        QCOMPARE(column(dialog.findChild<QTableView *>(QStringLiteral("tableViewData"))->model(), 1), names);
    }

    void countryWithoutTablesRunsNothing()
    {
        SynchroniseLogDlg dialog(m_venues, QStringLiteral("Test"));
        QCOMPARE(dialog.findChild<QTableView *>(QStringLiteral("tableViewData"))->model()->rowCount(), 0);
    }

    void failingStatementIsShown()
    {
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        SynchroniseLogDlg dialog(m_venues, QStringLiteral("Broken Country"));
        QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Synchronise Log Error")});
        QVERIFY2(answerer.seenTexts().first().startsWith(QStringLiteral("The synchronise log could not be read.\n\n")),
                 qPrintable(answerer.seenTexts().first()));
        QVERIFY2(answerer.seenTexts().first().contains(QStringLiteral("dateTimeSystem")),
                 qPrintable(answerer.seenTexts().first()));
        auto *table = dialog.findChild<QTableView *>(QStringLiteral("tableViewData"));
        QCOMPARE(table->model()->rowCount(), 0);
        // The empty table is no country whose consoles never synchronised.
        QCOMPARE(notReadMarkText(table), QStringLiteral("The synchronise log could not be read."));
    }

    // A venue with a console whose log table is gone is named, and the log is not read: the
    // other venues' lines alone would pass for the country's whole log.
    void venueWithoutItsLogTableIsNamed()
    {
        HiddenTable hidden(*m_db, QStringLiteral("StadiumEquipmentLog_3"));
        QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        SynchroniseLogDlg dialog(m_venues, QStringLiteral("Australia"));
        QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Synchronise Log Error")});
        const QString told = answerer.seenTexts().value(0) + QLatin1Char('\n') + answerer.seenDetails().value(0);
        QVERIFY2(told.startsWith(QStringLiteral("The synchronise log of North could not be read.\n\n")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("North: StadiumEquipmentLog_3 is not there, or this account may not read it.")), qPrintable(told));
        // Inland has no console at all: it is no failure.
        QVERIFY2(!told.contains(QStringLiteral("Inland")), qPrintable(told));
        auto *table = dialog.findChild<QTableView *>(QStringLiteral("tableViewData"));
        QCOMPARE(table->model()->rowCount(), 0);
        QCOMPARE(notReadMarkText(table), QStringLiteral("The synchronise log of North could not be read."));
    }

    void venueWhoseLogCannotBeReadIsNamed_data()
    {
        QTest::addColumn<bool>("columnGone");
        QTest::addColumn<QString>("rightsLeft");
        QTest::addColumn<QString>("reason");
        // The rights of the console account on North Shore's tables taken, its tables and record
        // still there. The server lists no table the account has no rights on: the venue's
        // record says it has a console all the same.
        QTest::newRow("no rights: the tables not listed")
            << false << "" << "North Shore: StadiumEquipmentLog_7 is not there, or this account may not read it.";
        QTest::newRow("no right to read: the statement refused") << false << "INSERT" << "North Shore: SELECT command denied";
        // North Shore's log lacks a column the log reads: the server refuses the whole statement.
        QTest::newRow("a column gone") << true << "" << "North Shore: Unknown column 'dateTimeSystem'";
    }

    // One venue's log cannot be read: the log is not read, and the box's summary names that
    // venue (not one of those read, nor one without a console).
    void venueWhoseLogCannotBeReadIsNamed()
    {
        QFETCH(bool, columnGone);
        QFETCH(QString, rightsLeft);
        QFETCH(QString, reason);
        QString user;
        if (columnGone) {
            QVERIFY(m_db->execute(QStringLiteral("ALTER TABLE stadiumequipmentlog_7 CHANGE dateTimeSystem dateTimeGone DATETIME")));
        } else {
            QString password;
            QString error;
            // With no rights left, on all of North Shore's tables; else on its log.
            const QStringList taken = rightsLeft.isEmpty() ? m_db->venueTables(7) : QStringList{"stadiumequipmentlog_7"};
            QVERIFY(taken.size() > 3 || !rightsLeft.isEmpty());
            QVERIFY2(m_db->addAccountWithRightsTaken(taken, rightsLeft, &user, &password, &error), qPrintable(error));
            DeploymentConfig::instance().setValue(QLatin1String(TARNConsoleDB_Public::SyncUserKey), user);
            DeploymentConfig::instance().setValue(QLatin1String(TARNConsoleDB_Public::SyncPasswordKey), password);
        }
        const auto putBack = qScopeGuard([this, columnGone] {
            if (columnGone)
                QVERIFY(m_db->execute(QStringLiteral("ALTER TABLE stadiumequipmentlog_7 CHANGE dateTimeGone dateTimeSystem DATETIME")));
        });
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        SynchroniseLogDlg dialog(m_venues, QStringLiteral("Australia"));
        QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Synchronise Log Error")});
        const QString summary = answerer.seenTexts().value(0);
        QVERIFY2(summary.startsWith(QStringLiteral("The synchronise log of North Shore could not be read.\n\n")), qPrintable(summary));
        QVERIFY2(summary.contains(reason), qPrintable(summary));
        QVERIFY2(!summary.contains(QStringLiteral("North:")), qPrintable(summary));
        QVERIFY2(!summary.contains(QStringLiteral("Inland")), qPrintable(summary));
        QVERIFY2(user.isEmpty() || !summary.contains(user), qPrintable(summary));
        auto *table = dialog.findChild<QTableView *>(QStringLiteral("tableViewData"));
        QCOMPARE(table->model()->rowCount(), 0);
        QCOMPARE(notReadMarkText(table), QStringLiteral("The synchronise log of North Shore could not be read."));
    }

    void closedConnectionIsShown()
    {
        DeploymentConfig::instance().setValue(QStringLiteral("consoleDatabase/ConsoleDbSyncPassword"),
                                              QStringLiteral("wrong-password"));
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        SynchroniseLogDlg dialog(m_venues, QStringLiteral("Australia"));
        QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Synchronise Log Error")});
        QVERIFY(answerer.seenTexts().first().startsWith(QStringLiteral("The synchronise log could not be read.\n\n")));
        QVERIFY(!answerer.seenTexts().first().contains(m_db->syncUser()));
        QVERIFY(!answerer.seenTexts().first().contains(QStringLiteral("wrong-password")));
        auto *table = dialog.findChild<QTableView *>(QStringLiteral("tableViewData"));
        QCOMPARE(table->model()->rowCount(), 0);
        QCOMPARE(notReadMarkText(table), QStringLiteral("The synchronise log could not be read."));
    }
};

TARN_TEST_MAIN(SynchroniseLogDlgTest)
#include "tst_SynchroniseLogDlg.moc"
