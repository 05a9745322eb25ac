/*
 * Runs the fault finder dialog against a test database with one fault table per venue and, in the
 * last test, against a local SQLite file with a single one. initTestCase creates the venue tables,
 * fills in the fixture and opens the console connection that the server tests share. Each test
 * builds its own dialog from a connection, the venues in sight and a serial number, and several
 * then read the table's model, hidden columns included. One test hides a database table while the
 * dialog is constructed and puts it back at once, so the shared fixture stays whole for the tests
 * that follow.
 */
#include "ConsoleTestDatabase.h"
#include "ConsoleVenueTables.h"
#include "CutOffControls.h"
#include "FindEquipmentFaultDlg.h"
#include "HiddenTable.h"
#include "LogCapture.h"
#include "ModalAnswerer.h"
#include "ReadFailure.h"
#include "TARNConsoleDB_Public.h"
#include "TestEnvironment.h"
#include "VisibleVenues.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Serial F1 stands at venue 12 and stood at venue 40; venue 3 held it too but has no
// console tables.
const char *const Fixture = R"(
INSERT INTO Inventory VALUES ('F1','CAS1'), ('F2','CAS1');
INSERT INTO StadiumEquipment VALUES ('F1',12,'2021-01-01'), ('F2',12,'2021-01-01');
INSERT INTO StadiumEquipmentArchive (serialNumber, stadiumId, dateDeployedToStadium, dateLeftStadium)
  VALUES ('F1',40,'2020-01-01','2020-12-31'), ('F1',3,'2019-01-01','2019-12-31');
INSERT INTO VenueData (venueDbId, name) VALUES (12,'North'), (40,'South');
INSERT INTO InventoryFault_12 (inventoryFaultDbId, serialNumber, stadiumId, submittedDateTimeUTC, comments)
  VALUES (1,'F1',12,'2021-01-05 10:00:00','Old tear'), (2,'F1',12,'2021-05-01 09:00:00','Newest'),
  (3,'F2',12,'2021-06-01 09:00:00','Other item');
INSERT INTO InventoryFault_40 (inventoryFaultDbId, serialNumber, stadiumId, submittedDateTimeUTC, comments)
  VALUES (7,'F1',40,'2021-03-01 08:00:00','Middle');
INSERT INTO InventoryFaultImage_40 (inventoryFaultDbId, dataFileType) VALUES (7,0), (7,0);
)";

// The venues an administrator sees, by id.
VisibleVenues venuesSeen(const QList<int> &ids)
{
    QMap<int, VenueRecord> venues;
    // Only the id is set and the other fields keep their defaults, so the venue names the tests
    // expect come from the VenueData table, not from here.
    for (int id : ids)
        venues[id].venueDbId = id;
    return VisibleVenues(venues);
}

// Every venue of the fixtures.
VisibleVenues everyVenue()
{
    // On the server 12 and 40 have fault tables and 3 has none; 5 matters to the local database
    // test, where the item once stood there.
    return venuesSeen({3, 5, 12, 40});
}

// Reads the display text from the model, not the view, so hidden columns can be checked as well.
// An empty model gives an empty list.
QStringList column(const QAbstractItemModel *model, int col)
{
    QStringList values;
    for (int row = 0; row < model->rowCount(); ++row)
        values.append(model->index(row, col).data().toString());
    return values;
}

} // namespace

// The fault finder over the venues that hold or held a serial number.
class FindEquipmentFaultDlgTest : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the database object has to be declared before the
    // connection that uses it.
    std::unique_ptr<ConsoleTestDatabase> m_db;
    std::unique_ptr<TARNConsoleDB_Public> m_console;

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<ConsoleTestDatabase>();
        TARN_REQUIRE_DATABASE(*m_db);
        QString error;
        // The fixture's Inventory rows name CAS1, so this row goes in before them.
        QVERIFY(m_db->execute(QStringLiteral("INSERT INTO Equipment VALUES ('CAS1','Castle','Castle')")));
        {
            // The admin connection creates the tables for venues 12 and 40, which must exist
            // before the fixture inserts into InventoryFault_12 and InventoryFault_40. The block
            // ends its life before the tests' own connection is opened.
            TARNConsoleDB_Public admin{QLatin1String(TARNConsoleDB_Public::MySQLServerAdmin)};
            for (int venue : {12, 40}) {
                ConsoleVenueTables::Failure failure;
                QVERIFY2(ConsoleVenueTables::create(admin, venue, true, &failure),
                         qPrintable(failure.errorText));
            }
        }
        QVERIFY2(m_db->execute(QLatin1String(Fixture), &error), qPrintable(error));
        // The dialogs read through this account, not through the admin one that created the
        // tables.
        m_console = std::make_unique<TARNConsoleDB_Public>(QLatin1String(TARNConsoleDB_Public::MySQLServer));
        QVERIFY2(m_console->db.isOpen(), qPrintable(m_console->lastError));
    }

    // The connection is dropped here, while the test database still exists.
    void cleanupTestCase() { m_console.reset(); }

    void faultsOfAllVenuesNewestFirst()
    {
        FindEquipmentFaultDlg dialog(m_console.get(), everyVenue(), QStringLiteral("F1"));
        auto *view = dialog.findChild<QTableView *>(QStringLiteral("tableViewFaults"));
        const QAbstractItemModel *model = view->model();
        // F1 has fault 2 of May at venue 12, fault 7 of March at venue 40 and fault 1 of January
        // at venue 12. The venues alternate, so the sort must run over the merged list and not
        // within each venue. Fault 3 of June is newer than all of them but belongs to F2 and must
        // not appear.
        QCOMPARE(column(model, 0), (QStringList{"12", "40", "12"}));
        QCOMPARE(column(model, 1), (QStringList{"2", "7", "1"}));
        QCOMPARE(column(model, 2), (QStringList{"North", "South", "North"}));
        // This column counts a fault's images: the fixture stores two for fault 7 and none for the
        // others.
        QCOMPARE(column(model, 4), (QStringList{"0", "2", "0"}));
        QCOMPARE(column(model, 5), (QStringList{"Newest", "Middle", "Old tear"}));
        QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Date/Time Submitted (UTC)"));
        QVERIFY(view->isColumnHidden(0));
        QVERIFY(view->isColumnHidden(1));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("labelSerialNumber"))->text(), QStringLiteral("F1"));
        // The window is shown and exposed first, so that its controls have their real sizes when
        // the layout is checked.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        TARN_VERIFY_READS_WHOLE(&dialog);
    }

    // Qt Test calls this function first and then runs the test of the same name once for each row.
    void faultsOfVenuesOutOfSightAreLeftOut_data()
    {
        QTest::addColumn<QList<int>>("seen");
        QTest::addColumn<QStringList>("comments");
        QTest::newRow("where it stands") << QList<int>{12} << QStringList{"Newest", "Old tear"};
        QTest::newRow("where it stood") << QList<int>{40} << QStringList{"Middle"};
        // Venue 3 held F1 but has no fault table, and 99 never held it. Both must give an empty
        // list without any message.
        QTest::newRow("neither") << QList<int>{3, 99} << QStringList{};
    }

    // An item moves between venues: what was reported of it at a venue the user may not see
    // (a note naming that venue's staff, say) is neither listed nor linked, and no venue the
    // user sees is short of its faults.
    void faultsOfVenuesOutOfSightAreLeftOut()
    {
        QFETCH(QList<int>, seen);
        QFETCH(QStringList, comments);
        // Created before the dialog, because the faults are read during construction and a message
        // box opened there would otherwise wait for a user.
        ModalAnswerer answerer;
        FindEquipmentFaultDlg dialog(m_console.get(), venuesSeen(seen), QStringLiteral("F1"));
        QCOMPARE(answerer.seenTitles(), QStringList());
        auto *view = dialog.findChild<QTableView *>(QStringLiteral("tableViewFaults"));
        QCOMPARE(column(view->model(), 5), comments);
        // Faults left out because of their venue do not count as a failed read, so even the empty
        // list of the last data row must not carry the mark.
        QVERIFY(!TARNCommon::isNotRead(view));
        for (const QString &id : column(view->model(), 0))
            QVERIFY2(seen.contains(id.toInt()), qPrintable(id));
    }

    // The records come from the hidden columns, in the selection's order.
    void selectedRowsBecomeLinkedFaults()
    {
        FindEquipmentFaultDlg dialog(m_console.get(), everyVenue(), QStringLiteral("F1"));
        auto *view = dialog.findChild<QTableView *>(QStringLiteral("tableViewFaults"));
        QItemSelectionModel *selection = view->selectionModel();
        // The index names only column 2; the Rows flag widens the selection to the whole row,
        // which takes in the hidden id columns.
        selection->select(view->model()->index(1, 2), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->select(view->model()->index(2, 2), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.selectedFaults.size(), 2);
        // Rows 1 and 2 of the newest-first list are fault 7 of venue 40 and fault 1 of venue 12.
        // The record carries the venue next to the fault id because each venue numbers its faults
        // in its own table.
        QCOMPARE(dialog.selectedFaults.at(0).faultTableId, 40);
        QCOMPARE(dialog.selectedFaults.at(0).inventoryFaultDbId, 7);
        QCOMPARE(dialog.selectedFaults.at(0).comments, QStringLiteral("Middle"));
        // The expected value is built without a time zone, so it has Qt's local time spec. A
        // result marked as UTC would compare unequal on a machine whose zone is off UTC.
        QCOMPARE(dialog.selectedFaults.at(0).submittedDateTimeUTC,
                 QDateTime(QDate(2021, 3, 1), QTime(8, 0)));
        QCOMPARE(dialog.selectedFaults.at(1).faultTableId, 12);
        QCOMPARE(dialog.selectedFaults.at(1).inventoryFaultDbId, 1);
    }

    void nothingSelectedIsAcceptedEmpty()
    {
        FindEquipmentFaultDlg dialog(m_console.get(), everyVenue(), QStringLiteral("F1"));
        // With no row selected, accept() must still close the dialog as accepted and leave the
        // list empty, so a caller has to allow for zero faults.
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.selectedFaults.isEmpty());
    }

    // A statement the database refuses, for the faults or for the venues the item stood at,
    // is told with the database's words and leaves the table empty and marked: it does not
    // pass for an item without faults.
    void failingStatementGivesAnEmptyTable_data()
    {
        // The reason may stand in the message or its details, while what has to open the message
        // and is also the mark left on the view. A true logged demands a line in the log; false
        // leaves the log unchecked for it.
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("logged");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("what");
        // The expected fragment starts at the table name, after the schema name that MySQL puts
        // before it, so it holds whatever the test database is called.
        QTest::newRow("the faults") << "VenueData" << true << "VenueData' doesn't exist" << "The faults of F1";
        QTest::newRow("the venues of the item") << "StadiumEquipment" << false << "StadiumEquipment' doesn't exist"
                                                << "The faults of F1";
        // A venue that held the item keeps its faults in a table that is gone: the faults of
        // the other venues alone would pass for all of the item's.
        QTest::newRow("one venue's faults") << "InventoryFault_40" << false
                                            << "South: InventoryFault_40 is not there, or this account may not read it."
                                            << "The faults of F1 at South";
    }
    void failingStatementGivesAnEmptyTable()
    {
        QFETCH(QString, table);
        QFETCH(bool, logged);
        QFETCH(QString, reason);
        QFETCH(QString, what);
        HiddenTable hidden(*m_db, table);
        QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
        LogCapture log;
        ModalAnswerer answerer;
        // The answer is set up before the dialog is built, because the message box is modal and
        // opens inside the constructor.
        answerer.pressButton(QMessageBox::Ok);
        auto dialog = std::make_unique<FindEquipmentFaultDlg>(m_console.get(), everyVenue(), QStringLiteral("F1"));
        // The table is needed out of the way only while the constructor reads. It comes back
        // before the comparisons, since a failing one returns from the method at once and the
        // later tests need the table.
        QVERIFY2(hidden.restore(), qPrintable(hidden.error()));
        QCOMPARE(answerer.seenTitles(), QStringList{"Faults Not Read"});
        // value(0) gives an empty string where no box or no details were seen, so a missing entry
        // fails a check below and does not run past the end of the list.
        const QString told = answerer.seenTexts().value(0) + QLatin1Char('\n') + answerer.seenDetails().value(0);
        QVERIFY2(told.startsWith(what + QStringLiteral(" could not be read.")), qPrintable(told));
        QVERIFY2(told.contains(reason), qPrintable(told));
        QVERIFY(!told.contains(m_db->syncPassword()));
        auto *view = dialog->findChild<QTableView *>(QStringLiteral("tableViewFaults"));
        // With InventoryFault_40 hidden, venue 12 could still supply two faults of F1. Even so no
        // row may be shown, as a partial list would look complete.
        QCOMPARE(view->model()->rowCount(), 0);
        QCOMPARE(TARNCommon::notReadWhat(view), what);
        const QStringList lines = log.lines();
        if (logged)
            QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                                 [](const QString &line) { return line.contains(QStringLiteral("VenueData' doesn't exist")); }),
                     qPrintable(lines.join(QLatin1Char('\n'))));
        // Database errors reach both the message and the log, so the password is looked for in
        // each of them.
        QVERIFY(!lines.join(QLatin1Char('\n')).contains(m_db->syncPassword()));
    }

    // A serial number is the console's text: markup in it is shown as written.
    void serialNumberIsPlainText()
    {
        FindEquipmentFaultDlg dialog(m_console.get(), everyVenue(), QStringLiteral("<b>F9</b>"));
        auto *label = dialog.findChild<QLabel *>(QStringLiteral("labelSerialNumber"));
        // text() returns the markup unchanged in any format, so the text check alone proves
        // little. The format check is what counts: QLabel's default detects tags and would draw F9
        // in bold.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), QStringLiteral("<b>F9</b>"));
    }

    void unknownSerialGivesAnEmptyTable()
    {
        // No venue holds or held this serial, so there is no fault table to ask and the model must
        // simply have no rows.
        FindEquipmentFaultDlg dialog(m_console.get(), everyVenue(), QStringLiteral("NOPE"));
        QCOMPARE(dialog.findChild<QTableView *>(QStringLiteral("tableViewFaults"))->model()->rowCount(), 0);
    }

    // A console's local database keeps one plain fault table: every venue of the set reads it.
    void localDatabaseReadsPlainTables()
    {
        // Declared before the connection, so the folder with the database file is removed only
        // after the connection object is gone.
        QTemporaryDir folder;
        TARNConsoleDB_Public local{QLatin1String(TARNConsoleDB_Public::SQLiteLocal)};
        // The file name must be set before open(), which creates the database at that path.
        local.db.setDatabaseName(folder.filePath(QStringLiteral("console.db")));
        QVERIFY(local.db.open());
        QSqlQuery setup(local.db);
        for (const char *statement :
             {"CREATE TABLE StadiumEquipment (serialNumber TEXT, stadiumId INT)",
              "CREATE TABLE StadiumEquipmentArchive (serialNumber TEXT, stadiumId INT)",
              "CREATE TABLE VenueData (venueDbId INT, name TEXT)",
              "CREATE TABLE InventoryFault (inventoryFaultDbId INT, serialNumber TEXT, stadiumId INT, "
              "submittedDateTimeUTC TEXT, comments TEXT)",
              "CREATE TABLE InventoryFaultImage (inventoryFaultDbId INT)",
              "INSERT INTO StadiumEquipment VALUES ('L1', 3)",
              "INSERT INTO StadiumEquipmentArchive VALUES ('L1', 5)",
              "INSERT INTO InventoryFault VALUES (9, 'L1', 3, '2021-01-01 00:00:00', 'Local')"})
            QVERIFY2(setup.exec(QLatin1String(statement)), statement);

        // L1 stands at venue 3 and stood at venue 5. The single stored fault has stadiumId 3, but
        // both venues read the same plain table without narrowing it by that column, so the fault
        // is listed twice, once under each venue.
        FindEquipmentFaultDlg dialog(&local, everyVenue(), QStringLiteral("L1"));
        const QAbstractItemModel *model =
            dialog.findChild<QTableView *>(QStringLiteral("tableViewFaults"))->model();
        QStringList venues = column(model, 0);
        // Both rows carry the same submission time, so sorting by time does not settle their
        // order; the venue ids are sorted here to make the comparison stable.
        venues.sort();
        QCOMPARE(venues, (QStringList{"3", "5"}));
        QCOMPARE(column(model, 5), (QStringList{"Local", "Local"}));
    }
};

// As the test class is declared in this source file, its moc output has to be included after it.
TARN_TEST_MAIN(FindEquipmentFaultDlgTest)
#include "tst_FindEquipmentFaultDlg.moc"
