/*
 * Checks a staff list dialog from the outside: each test builds the dialog, which reads its staff
 * while being constructed, and then looks at its table, its message boxes and the statements that
 * reached the query service. initTestCase() fills the database once with a small set of venues,
 * staff, sign-ons and documents, and the expected numbers in the tests are worked out from those
 * rows. Replies queued on the service answer the next statements in order; once they are used up,
 * the database answers. A failure opens a modal box, so the answerer has to be set up before the
 * step that fails. openLog() drives the context menu and the modal log dialogs for the tests of
 * the two logs.
 */
#include "CallByName.h"
#include "ConsoleVenueFixture.h"
#include "CutOffControls.h"
#include "HiddenTable.h"
#include "ModalAnswerer.h"
#include "NotReadMarkText.h"
#include "OpenedUrlRecorder.h"
#include "PdfReadBack.h"
#include "RemoteQueryService.h"
#include "StaffDlg.h"
#include "StandardItemTableViewDlg.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"

#include <QAction>
#include <QCalendarWidget>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QtCrypto>
#include <QtTest>

// Lets a FakeReply travel through QVariant, which the data column of consoleRecordsNotReadAreTold
// needs. It has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// Sign-ons in the test data fall on these two days: on the first Ann twice and Cat once, on the
// second Ann once. An empty list for either day is therefore a failed read, not a quiet day.
const QDate FirstDay(2026, 3, 9);
const QDate SecondDay(2026, 3, 10);

// Fills the three fields that the tests depend on and leaves the rest of the record at its
// defaults.
VenueRecord venue(int id, const QString &name, const QString &country)
{
    VenueRecord record;
    record.venueDbId = id;
    record.name = name;
    record.country = country;
    return record;
}

// Reads the displayed text of the given columns, in the order they are given and in the model's
// row order. It asks the model and not the view, so hidden columns can be read too. The model must
// not be null.
QList<QStringList> rowsOf(const QAbstractItemModel *model, const QList<int> &columns)
{
    QList<QStringList> rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        // The cells follow the order of the columns argument, so expected rows have to be written
        // in that same order.
        for (int column : columns)
            cells.append(model->index(row, column).data().toString());
        rows.append(cells);
    }
    return rows;
}

// Finds the table by its object name and gives null when there is none; callers use the result
// without a check, so a renamed table breaks them at once.
QTableView *tableOf(QWidget *dialog)
{
    return dialog->findChild<QTableView *>(QStringLiteral("tableViewData"));
}

// Gives the first row whose text matches exactly, or -1. Where a person has several rows, as in
// the day view, the name alone does not pick out a particular one.
int rowOf(const QAbstractItemModel *model, int column, const QString &text)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, column).data().toString() == text)
            return row;
    }
    return -1;
}

} // namespace

// The staff list, its day view, the two drill-down logs and their failures, against a console
// database on the test server reached through the remote query service.
class TestStaffDlg : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the tests and init() before each test function and each of
    // its data rows.
    void initTestCase();
    void init();

    void overviewOfOneVenue();
    void countryCodeFiltersDocuments_data();
    void countryCodeFiltersDocuments();
    void allVenuesTakeOnlyVenuesWithConsoleTables();
    void lowerCaseMarkerTableCounts();
    void consoleRecordBeyond32BitsIsNoKnownVenue();
    void venueMissingATableIsNotLeftOut_data();
    void venueMissingATableIsNotLeftOut();
    void venueWhoseStaffMayNotBeReadIsNamed_data();
    void venueWhoseStaffMayNotBeReadIsNamed();
    void consoleRecordsNotReadAreTold_data();
    void consoleRecordsNotReadAreTold();
    void dayViewListsEachSignon();
    void emptyReplyShowsNoColumns();
    void failuresAreTold_data();
    void failuresAreTold();
    void failedDayKeepsNoRowsOfAnotherDay();
    void dayReadHidesTheColumnsOfItsMode_data();
    void dayReadHidesTheColumnsOfItsMode();

    void signinLogNewestFirst();
    void logsOfAVenueBeyond32BitsReadNoOtherVenue_data();
    void logsOfAVenueBeyond32BitsReadNoOtherVenue();
    void trainingLogStatuses();
    void trainingLogAtTestVenue();
    void logFailuresAreTold_data();
    void logFailuresAreTold();

    void printsSummaryOfShownList();
    void printOfUnreadListIsRefused();
    void noControlCutOff();

private:
    // logRows must point to a list, as it is written without a check; caption2 and boxTexts may be
    // null when the caller has no use for them.
    QStringList openLog(StaffDlg &dialog, int proxyRow, const QString &actionText,
                        QList<QStringList> *logRows, QString *caption2 = nullptr,
                        QStringList *boxTexts = nullptr);

    ConsoleTestDatabase database;
    FakeHttpServer server;
    // Built on the server and the database declared above it. Members are destroyed in reverse
    // order, so the service goes before the two it works with.
    QScopedPointer<RemoteQueryService> service;
    // The venues that the dialogs are given, by pointer. Venue 13 is left out although it has
    // tables and staff, so a list of all venues must not show Eve Tester.
    QMap<int, VenueRecord> venues;
};

void TestStaffDlg::initTestCase()
{
    TARN_REQUIRE_DATABASE(database);
    // QVERIFY2 returns from the function on failure, so the inserts below run only once the tables
    // of all three venues exist.
    for (int id : {11, 12, 13}) {
        QString error;
        QVERIFY2(createConsoleVenueTables(database, id, &error), qPrintable(error));
    }
    // Venue 14 has no console tables. Documents of staff type 1: one for everyone, then one
    // for Australia, two for New Zealand, three for Test venues and four for code -2; one
    // tied to equipment venue 11 holds, one to equipment nobody holds, one withdrawn.
    QString error;
    // The tests count on these rows, so a new document or sign-on changes their expected numbers.
    // At Penrith, an Australian venue holding CAS1, the documents that apply are 1, 2 and 12. Ann
    // has read 1 and 13, and 13 is not among them, which leaves her two unread; Bob has read
    // nothing and has three. The bold tags in Ann's name show whether names are treated as plain
    // text.
    QVERIFY2(database.execute(QStringLiteral(R"(
INSERT INTO StaffType (staffTypeDbId, staffType) VALUES (1, 'Floor Staff'), (2, 'Duty Manager');
INSERT INTO VenueData (venueDbId, name) VALUES (11, 'Penrith'), (12, 'Albany'), (13, 'Workshop');
INSERT INTO Equipment (equipmentCode, equipmentType) VALUES ('CAS1', 'Castle'), ('CAS9', 'Castle');
INSERT INTO Inventory (serialNumber, equipmentCode) VALUES ('S-1', 'CAS1'), ('S-9', 'CAS9');
INSERT INTO StadiumEquipment (serialNumber, stadiumId) VALUES ('S-1', 11);
INSERT INTO TrainingDocument (trainingDocumentDbId, staffTypeDbId, equipmentCode, countryCode, current, docName, version, releaseDateUTC) VALUES
 (1, 1, NULL, NULL, 1, 'Welcome', '1', '2025-01-02 03:04:00'),
 (2, 1, NULL, 61, 1, 'AU rules', '1', '2025-01-02 03:04:00'),
 (3, 1, NULL, 64, 1, 'NZ rules', '1', '2025-01-02 03:04:00'),
 (4, 1, NULL, 64, 1, 'NZ rules 2', '1', '2025-01-02 03:04:00'),
 (5, 1, NULL, -1, 1, 'Test 1', '1', '2025-01-02 03:04:00'),
 (6, 1, NULL, -1, 1, 'Test 2', '1', '2025-01-02 03:04:00'),
 (7, 1, NULL, -1, 1, 'Test 3', '1', '2025-01-02 03:04:00'),
 (8, 1, NULL, -2, 1, 'Other 1', '1', '2025-01-02 03:04:00'),
 (9, 1, NULL, -2, 1, 'Other 2', '1', '2025-01-02 03:04:00'),
 (10, 1, NULL, -2, 1, 'Other 3', '1', '2025-01-02 03:04:00'),
 (11, 1, NULL, -2, 1, 'Other 4', '1', '2025-01-02 03:04:00'),
 (12, 1, 'CAS1', NULL, 1, 'Castle One', '2', '2025-02-03 15:30:00'),
 (13, 1, 'CAS9', NULL, 1, 'Castle Nine', '1', '2025-01-02 03:04:00'),
 (14, 1, NULL, NULL, 0, 'Withdrawn', '1', '2025-01-02 03:04:00');
INSERT INTO Staff_11 (staffDbId, stadiumId, name, dateOfBirth, emailAddress, staffTypeDbId, dataFileType) VALUES
 (1, 11, 'Ann <b>Able</b>', '2001-04-05', 'ann@example.org', 1, 0),
 (2, 11, 'Bob Never', '2002-05-06', 'bob@example.org', 1, 0);
INSERT INTO Staff_12 (staffDbId, stadiumId, name, dateOfBirth, emailAddress, staffTypeDbId, dataFileType) VALUES
 (1, 12, 'Cat Kiwi', '2003-06-07', 'cat@example.org', 1, 0);
INSERT INTO Staff_13 (staffDbId, stadiumId, name, dateOfBirth, emailAddress, staffTypeDbId, dataFileType) VALUES
 (1, 13, 'Eve Tester', '2004-07-08', 'eve@example.org', 1, 0);
INSERT INTO StaffSignon_11 (staffDbId, stadiumId, dateTimeSystem, comments, dataFileType) VALUES
 (1, 11, '2026-03-09 09:15:00', NULL, 0),
 (1, 11, '2026-03-09 17:40:00', 'late', 0),
 (1, 11, '2026-03-10 08:05:00', NULL, 0);
INSERT INTO StaffSignon_12 (staffDbId, stadiumId, dateTimeSystem, dataFileType) VALUES
 (1, 12, '2026-03-09 10:00:00', 0);
INSERT INTO StaffTrainingDocuments_11 (staffDbId, stadiumId, trainingDocumentDbId, dateTimeReadSystem, comments, dataFileType) VALUES
 (1, 11, 1, '2026-01-05 14:20:00', 'read twice', 0),
 (1, 11, 13, '2026-01-06 09:00:00', NULL, 0);
)"),
                              &error),
             qPrintable(error));

    // The same name stands in the column Tables_in_tarnconsole of the scripted table lists, so the
    // two have to be changed together.
    service.reset(new RemoteQueryService(server, database, QStringLiteral("tarnconsole")));
    venues.insert(11, venue(11, QStringLiteral("Penrith"), QStringLiteral("Australia")));
    venues.insert(12, venue(12, QStringLiteral("Albany"), QStringLiteral("New Zealand")));
    // A venue of the list without console tables or a VenueData row, so the tests can tell a venue
    // with no console from one whose console cannot be read.
    venues.insert(14, venue(14, QStringLiteral("Nowhere"), QStringLiteral("Australia")));
}

// Gives each test an empty statement record, so that tests can count statements from zero, and
// undoes a deployment that an earlier test pointed at a service of its own.
void TestStaffDlg::init()
{
    // The pointer is null until the last steps of initTestCase() have made the service.
    if (service) {
        service->clear();
        service->configureDeployment();
    }
    TestEnvironment::clearSettings();
}

void TestStaffDlg::overviewOfOneVenue()
{
    StaffDlg dialog(&venues, 11);
    // The constructor has already read the list here. A single venue takes one statement: neither
    // the table list nor the venues' console records are asked for.
    QCOMPARE(service->statements().size(), 1);
    // The list without a day binds no values; the day view binds the date, as
    // dayViewListsEachSignon() checks.
    QVERIFY(service->statements().first().queryParams.isEmpty());
    QVERIFY(!service->statements().first().queryString.contains(QLatin1String("UNION")));
    QCOMPARE(service->refusedSignatures(), 0);

    const QAbstractItemModel *model = tableOf(&dialog)->model();
    // rowsOf() uses the model without a check, so a missing one has to stop the test here.
    QVERIFY(model);
    // Column 0 is the venue id, 2 the staff id, 4 the staff type, 5 the name, 6 the date of birth,
    // 7 the e-mail address, 8 the last sign-on, 9 the number of sign-ons and 10 the number of
    // unread documents. Column 1 is the venue's name and 3 the id of the staff type. Ann's three
    // sign-ons give the 3, and the latest of them gives the time.
    const QList<QStringList> rows = rowsOf(model, {0, 2, 4, 5, 6, 7, 8, 9, 10});
    // Ann read the general document and the one for equipment nobody holds; Bob read none.
    QCOMPARE(rows,
             (QList<QStringList>{
                 {"11", "1", "Floor Staff", "Ann <b>Able</b>", "2001-04-05", "ann@example.org",
                  "2026-03-10 08:05 AM", "3", "2"},
                 {"11", "2", "Floor Staff", "Bob Never", "2002-05-06", "bob@example.org", "", "0",
                  "3"}}));
    // The heading of column 8 depends on the view: the day view calls the same column "Signon
    // Date/Time".
    QCOMPARE(model->headerData(8, Qt::Horizontal).toString(), QStringLiteral("Last Signon"));
    QCOMPARE(model->headerData(10, Qt::Horizontal).toString(),
             QStringLiteral("Number Unread Documents"));
    // Ids are in the model for the logs to ask by but are not shown. The venue's name in column 1
    // is hidden as well, since it would be the same in each row.
    QVERIFY(tableOf(&dialog)->isColumnHidden(0));
    QVERIFY(tableOf(&dialog)->isColumnHidden(1));
    QVERIFY(tableOf(&dialog)->isColumnHidden(2));
    QVERIFY(!tableOf(&dialog)->isColumnHidden(9));

    dialog.setVenueCaption(QStringLiteral("Penrith"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Staff - Penrith"));
    // The id -1 asks for the list of all venues. With an empty caption the title falls back to
    // "All Venues".
    StaffDlg all(&venues, -1);
    all.setVenueCaption(QString());
    QCOMPARE(all.windowTitle(), QStringLiteral("Staff - All Venues"));
}

// Bob has read nothing, so his unread count is the number of documents that apply to him. Welcome
// and Castle One make 2 everywhere; Australia adds 1 document, New Zealand 2, Test 3 and an empty
// country 4, giving 3, 4, 5 and 6. The different sizes make a mixed-up country code show in the
// count.
void TestStaffDlg::countryCodeFiltersDocuments_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("unreadForBob");
    // Everyone's document and the castle document, plus the country's own.
    QTest::newRow("Australia 61") << "Australia" << "3";
    QTest::newRow("New Zealand 64") << "New Zealand" << "4";
    QTest::newRow("Test -1") << "Test" << "5";
    QTest::newRow("no country -2") << "" << "6";
}

void TestStaffDlg::countryCodeFiltersDocuments()
{
    QFETCH(QString, country);
    QFETCH(QString, unreadForBob);
    // The venue id, and with it the tables and the staff, stays the same in each data row. Only
    // the country in this record changes, so the count has to follow the record handed to the
    // dialog. The map is declared first because the dialog is given its address.
    QMap<int, VenueRecord> oneVenue{{11, venue(11, QStringLiteral("Penrith"), country)}};
    StaffDlg dialog(&oneVenue, 11);
    const QAbstractItemModel *model = tableOf(&dialog)->model();
    const int bob = rowOf(model, 5, QStringLiteral("Bob Never"));
    // A missing row would give an invalid index and an empty text below, which would read like a
    // wrong count.
    QVERIFY(bob >= 0);
    QCOMPARE(model->index(bob, 10).data().toString(), unreadForBob);
}

void TestStaffDlg::allVenuesTakeOnlyVenuesWithConsoleTables()
{
    StaffDlg dialog(&venues, -1);
    // The list of all venues takes three steps: which tables exist, which venues have a console
    // record, and then one staff query for the venues found.
    const auto statements = service->statements();
    QCOMPARE(statements.size(), 3);
    QCOMPARE(statements.at(0).queryString, QStringLiteral("show tables"));
    QCOMPARE(statements.at(1).queryString, QStringLiteral("SELECT venueDbId FROM VenueData"));
    // Venues 11 and 12 in ascending order; 14 has no console.
    const QString staffQuery = statements.at(2).queryString;
    // The staff query has one SELECT per venue joined by UNION, so one UNION means two venues.
    QCOMPARE(staffQuery.count(QStringLiteral(" UNION ")), 1);
    QVERIFY(staffQuery.indexOf(QLatin1String("Staff_11")) < staffQuery.indexOf(QLatin1String("Staff_12")));
    // The suffix catches any table of venue 14, not just its staff table.
    QVERIFY(!staffQuery.contains(QLatin1String("_14")));
    // No text beginning with "<stadium" may be left in the query that is sent; table names must
    // carry the venue's number by then.
    QVERIFY(!staffQuery.contains(QLatin1String("<stadium")));

    const QAbstractItemModel *model = tableOf(&dialog)->model();
    // Eve Tester of venue 13 is missing here because that venue is not in the map, even though the
    // server lists its tables.
    QCOMPARE(rowsOf(model, {0, 1, 5}),
             (QList<QStringList>{{"11", "Penrith", "Ann <b>Able</b>"},
                                 {"11", "Penrith", "Bob Never"},
                                 {"12", "Albany", "Cat Kiwi"}}));
    // With several venues in the list the venue's name is needed to tell the rows apart, so this
    // mode shows the column that the single-venue mode hides.
    QVERIFY(!tableOf(&dialog)->isColumnHidden(1));
    QCOMPARE(tableOf(&dialog)->columnWidth(1), 200);
}

void TestStaffDlg::lowerCaseMarkerTableCounts()
{
    // A server that lists table names in lower case still shows venue 12; venue 11, of which
    // it lists nothing and keeps no record, has no console.
    service->queueScriptedReply(FakeReply::json(
        R"({"status":"OK","numRowsAffected":0,"results":[{"Tables_in_tarnconsole":"stadiumequipmentlog_12"},)"
        R"({"Tables_in_tarnconsole":"staff_12"},{"Tables_in_tarnconsole":"staffsignon_12"},)"
        R"({"Tables_in_tarnconsole":"stafftrainingdocuments_12"}]})"));
    // The second scripted reply answers the query for the console records. The third statement,
    // the staff query, finds no scripted reply left and runs on the database, where venue 11 still
    // has its tables; leaving 11 out can thus only come from these two replies.
    service->queueScriptedReply(FakeReply::json(R"({"status":"OK","numRowsAffected":0,"results":[{"venueDbId":"12"}]})"));
    StaffDlg dialog(&venues, -1);
    // value() gives an empty statement when fewer than three were sent, so the checks below fail
    // instead of reading past the end.
    const QString staffQuery = service->statements().value(2).queryString;
    // The query keeps its own spelling of the table name, although the list gave it in lower case.
    QVERIFY(staffQuery.contains(QLatin1String("Staff_12")));
    QVERIFY(!staffQuery.contains(QLatin1String("Staff_11")));
    QCOMPARE(rowsOf(tableOf(&dialog)->model(), {5}), (QList<QStringList>{{"Cat Kiwi"}}));
}

// A console record whose venue id goes beyond 32 bits is the record of no venue of the list:
// 4294967307 cut to 32 bits is Penrith's 11, whose console the server lists nothing of.
void TestStaffDlg::consoleRecordBeyond32BitsIsNoKnownVenue()
{
    // The tables of venue 12 alone are listed, so nothing but the record in the next reply could
    // bring venue 11 into the list.
    service->queueScriptedReply(FakeReply::json(
        R"({"status":"OK","numRowsAffected":0,"results":[{"Tables_in_tarnconsole":"Staff_12"},)"
        R"({"Tables_in_tarnconsole":"StaffSignon_12"},{"Tables_in_tarnconsole":"StaffTrainingDocuments_12"}]})"));
    // One id comes as text and the other as a number. 4294967307 is 4294967296 + 11, so its lower
    // 32 bits are 11.
    service->queueScriptedReply(FakeReply::json(
        R"({"status":"OK","numRowsAffected":0,"results":[{"venueDbId":"12"},{"venueDbId":4294967307}]})"));
    // No box is expected, but one that opened would block the constructor; the answerer closes it,
    // so that the test fails on the next check instead of hanging.
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    StaffDlg dialog(&venues, -1);
    // Were the id cut to 11, Penrith would count as a venue with a console whose tables are
    // missing, and a box would name it as not read.
    QCOMPARE(answerer.seenTexts(), QStringList());
    const QString staffQuery = service->statements().value(2).queryString;
    QVERIFY2(staffQuery.contains(QLatin1String("Staff_12")), qPrintable(staffQuery));
    QVERIFY2(!staffQuery.contains(QLatin1String("Staff_11")), qPrintable(staffQuery));
    QCOMPARE(rowsOf(tableOf(&dialog)->model(), {5}), (QList<QStringList>{{"Cat Kiwi"}}));
}

void TestStaffDlg::venueMissingATableIsNotLeftOut_data()
{
    // An empty reason means that the list is read in full without the table; otherwise it is the
    // line expected for the venue.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("reason");
    // The equipment log is no table of the staff list: Albany's staff are read without it.
    QTest::newRow("Albany's equipment log") << "StadiumEquipmentLog_12" << QString();
    QTest::newRow("Albany's sign-ons") << "StaffSignon_12" << "Albany: StaffSignon_12 is not there, or this account may not read it.";
    QTest::newRow("Albany's staff") << "Staff_12" << "Albany: Staff_12 is not there, or this account may not read it.";
}

// Every venue of the list, a venue whose console lacks a table included: its staff are read,
// or it is named as not read and the list is refused; it is never left out unnamed.
void TestStaffDlg::venueMissingATableIsNotLeftOut()
{
    QFETCH(QString, table);
    QFETCH(QString, reason);
    // Nothing in the test brings the table back by hand, so this object has to live until the
    // dialog has done its reads.
    HiddenTable hidden(database, table);
    QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
    ModalAnswerer answerer;
    // The box opens inside the dialog's constructor and blocks it, so the answer has to be waiting
    // before the dialog is made.
    answerer.pressButton(QMessageBox::Ok);
    StaffDlg dialog(&venues, -1);
    const QAbstractItemModel *model = tableOf(&dialog)->model();
    // The missing table is not one that the staff list reads: no box may open, and Albany's staff
    // stand beside Penrith's.
    if (reason.isEmpty()) {
        QCOMPARE(answerer.seenTitles(), QStringList());
        QCOMPARE(rowsOf(model, {1, 5}),
                 (QList<QStringList>{{"Penrith", "Ann <b>Able</b>"}, {"Penrith", "Bob Never"}, {"Albany", "Cat Kiwi"}}));
        return;
    }
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Query Error")});
    // The summary and the details are joined because the reason may stand in either of them. The
    // summary comes first, so startsWith() still tests the box's main text.
    const QString told = answerer.seenTexts().value(0) + QLatin1Char('\n') + answerer.seenDetails().value(0);
    QVERIFY2(told.startsWith(QStringLiteral("The staff of Albany could not be read.")), qPrintable(told));
    QVERIFY2(told.contains(reason), qPrintable(told));
    // Nowhere has no console: no failure of its own.
    QVERIFY2(!told.contains(QStringLiteral("Nowhere")), qPrintable(told));
    // A refused list may leave the table with an empty model or with none. Penrith's rows must be
    // gone too, since a partial list would pass for a complete one.
    QCOMPARE(model ? model->rowCount() : 0, 0);
    // The mark on the table repeats the first sentence of the box, so that the reason for the
    // empty table stays visible after the box is closed.
    QCOMPARE(notReadMarkText(tableOf(&dialog)), QStringLiteral("The staff of Albany could not be read."));

    // A finished report is opened as a URL, as printsSummaryOfShownList() shows, so an empty
    // record proves that none was made.
    OpenedUrlRecorder opened;
    // A second answer, for the box that refuses the report.
    answerer.pressButton(QMessageBox::Ok);
    dialog.show();
    // The click below is made as a user makes it, which needs the window on the screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    UserDuringWork::click(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonPrintReport")));
    // Index 0 is the box of the failed read, so the refusal is the second title.
    QCOMPARE(answerer.seenTitles().value(1), QStringLiteral("Report Not Made"));
    QVERIFY(opened.urls().isEmpty());
}

void TestStaffDlg::venueWhoseStaffMayNotBeReadIsNamed_data()
{
    // rightsLeft is what the account keeps on the table, with an empty text for nothing. "*_12" is
    // a mark of this test for the whole set of Albany's tables and is resolved in the test
    // function.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("rightsLeft");
    QTest::addColumn<QString>("reason"); // a pattern of the box's summary
    // The server lists no table that the account has no rights on: Albany's record says that
    // it has a console all the same.
    QTest::newRow("no rights on Albany's tables")
        << "*_12" << "" << "\\nAlbany: Staff_12 is not there, or this account may not read it\\.";
    // With INSERT left the table is still listed, so the failure shows up only when the staff
    // query runs, and the reason is the database's own message. The pattern keeps to one line, so
    // the message has to stand on the line that begins with Albany.
    QTest::newRow("no right to read Albany's sign-ons") << "StaffSignon_12" << "INSERT"
                                                        << "\\nAlbany: [^\\n]*SELECT command denied";
}

// The rights of the account the remote queries run as taken on one venue's console table, its
// tables and its record still there: the list is not read, and the box's summary names that
// venue.
void TestStaffDlg::venueWhoseStaffMayNotBeReadIsNamed()
{
    QFETCH(QString, table);
    QFETCH(QString, rightsLeft);
    QFETCH(QString, reason);
    // The user and the password start empty; addAccountWithRightsTaken() fills them in through the
    // pointers it is given.
    RemoteQueryService::Connection connection{database.host(), database.port(), QString(), QString(),
                                              database.databaseName()};
    QString error;
    // "*_12": all of Albany's tables.
    const QStringList withheld = table == QLatin1String("*_12") ? database.venueTables(12) : QStringList{table};
    // Without a table to withhold, the account would keep its full rights and the test would prove
    // nothing.
    QVERIFY(!withheld.isEmpty());
    QVERIFY2(database.addAccountWithRightsTaken(withheld, rightsLeft, &connection.user, &connection.password, &error),
             qPrintable(error));
    // A server and a service of the test's own, so that the shared service keeps its full rights.
    // The server is declared first because the service is built on it.
    FakeHttpServer takenServer;
    RemoteQueryService taken(takenServer, connection, QStringLiteral("tarnconsole"),
                             QByteArray("dGFrZW4tcmlnaHRzLXJlbW90ZS1xdWVyeS1rZXk="));
    // From here the dialog's requests go to the service with the reduced account, until init()
    // configures the shared one again before the next test.
    taken.configureDeployment();
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    StaffDlg dialog(&venues, -1);
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Query Error")});
    const QString summary = answerer.seenTexts().value(0);
    QVERIFY2(summary.startsWith(QStringLiteral("The staff of Albany could not be read.")), qPrintable(summary));
    // The reason must stand in the summary itself; unlike in venueMissingATableIsNotLeftOut(), the
    // details are not looked at.
    QVERIFY2(summary.contains(QRegularExpression(reason)), qPrintable(summary));
    // Penrith's tables could be read, so naming it would send the user after the wrong venue.
    QVERIFY2(!summary.contains(QStringLiteral("Penrith")), qPrintable(summary));
    QCOMPARE(tableOf(&dialog)->model() ? tableOf(&dialog)->model()->rowCount() : 0, 0);
    QCOMPARE(notReadMarkText(tableOf(&dialog)), QStringLiteral("The staff of Albany could not be read."));
}

void TestStaffDlg::consoleRecordsNotReadAreTold_data()
{
    QTest::addColumn<FakeReply>("records");
    QTest::addColumn<QString>("reason");
    QTest::newRow("refused") << RemoteQueryService::badStatusReply(QStringLiteral("Records are resting"))
                             << "Records are resting";
    // The status is "OK", but the id is a word. The reason has to name the member at fault, not
    // just say that reading failed.
    QTest::newRow("an id that is no id")
        << FakeReply::json(R"({"status":"OK","numRowsAffected":0,"results":[{"venueDbId":"twelve"}]})")
        << "venueDbId";
}

// The venues' console records that cannot be read leave the list unread: which venues must be
// read is not known.
void TestStaffDlg::consoleRecordsNotReadAreTold()
{
    QFETCH(FakeReply, records);
    QFETCH(QString, reason);
    // The table list succeeds, so the failure comes from the second statement, the query for the
    // console records.
    service->queueScriptedReply(FakeReply::json(
        R"({"status":"OK","numRowsAffected":0,"results":[{"Tables_in_tarnconsole":"Staff_12"}]})"));
    service->queueScriptedReply(records);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    StaffDlg dialog(&venues, -1);
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Query Error")});
    const QString told = answerer.seenTexts().value(0) + QLatin1Char('\n') + answerer.seenDetails().value(0);
    // The first sentence names no venue, because without the records it is not known which ones
    // were due. The step that failed comes next and then the reason.
    QVERIFY2(told.startsWith(QStringLiteral("The staff could not be read.\n\nCouldn't get the venues' console records from server.\n")),
             qPrintable(told));
    QVERIFY2(told.contains(reason), qPrintable(told));
    // The table list and the records were asked for; the staff query must not follow, as its set
    // of venues would be a guess.
    QCOMPARE(service->statements().size(), 2);
    QCOMPARE(notReadMarkText(tableOf(&dialog)), QStringLiteral("The staff could not be read."));
}

void TestStaffDlg::dayViewListsEachSignon()
{
    StaffDlg dialog(&venues, -1);
    // The spy and the cleared record come after the constructor, so the checks below see the day's
    // read and not the first one.
    QSignalSpy busy(&dialog, &StaffDlg::showBusyScreen);
    service->clear();
    // Emits the calendar's own signal, which needs no visible window; tests of a real click show
    // the dialog and use UserDuringWork.
    dialog.findChild<QCalendarWidget *>(QStringLiteral("calendarWidgetDateForView"))
        ->clicked(FirstDay);

    // One pair of signals, on and off, covers the whole read, although it takes three statements.
    QCOMPARE(busy.size(), 2);
    QCOMPARE(busy.at(0).at(0).toBool(), true);
    QCOMPARE(busy.at(1).at(0).toBool(), false);
    const auto statements = service->statements();
    // The day's read asks for the tables and the console records again instead of relying on those
    // of the first read.
    QCOMPARE(statements.size(), 3);
    // The date is bound once for each venue's SELECT: two venues in the UNION, so the same day
    // twice.
    QCOMPARE(statements.at(2).queryParams,
             (QJsonArray{QStringLiteral("2026-03-09"), QStringLiteral("2026-03-09")}));
    // The number of placeholders has to match the number of bound values, and both grow with the
    // number of venues.
    QCOMPARE(statements.at(2).queryString.count(QLatin1String("?")), 2);

    const QAbstractItemModel *model = tableOf(&dialog)->model();
    // In the day view column 8 holds the time of one sign-on, in the form the database stores it,
    // where the overview shows the last sign-on with AM or PM.
    QList<QStringList> rows = rowsOf(model, {1, 5, 8});
    // Sorted because this test is about which rows there are, not about their order.
    std::sort(rows.begin(), rows.end());
    // Ann twice, Bob (never signed on) not at all.
    QCOMPARE(rows, (QList<QStringList>{{"Albany", "Cat Kiwi", "2026-03-09 10:00:00"},
                                       {"Penrith", "Ann <b>Able</b>", "2026-03-09 09:15:00"},
                                       {"Penrith", "Ann <b>Able</b>", "2026-03-09 17:40:00"}}));
    QCOMPARE(model->headerData(8, Qt::Horizontal).toString(), QStringLiteral("Signon Date/Time"));
    // The totals cover all days and would mislead beside a single day's sign-on, so columns 9 and
    // 10 are hidden here.
    QVERIFY(tableOf(&dialog)->isColumnHidden(9));
    QVERIFY(tableOf(&dialog)->isColumnHidden(10));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("labelCaption"))->text(),
             QStringLiteral("Staff At Your Stadium on %1").arg(FirstDay.toString(Qt::TextDate)));
}

void TestStaffDlg::emptyReplyShowsNoColumns()
{
    // The columns come from the rows of the reply, so a list without rows has no columns either.
    // This is a successful read of nobody: no answerer is set up, because no box should open.
    service->queueScriptedReply(FakeReply::json(R"({"status":"OK","numRowsAffected":0,"results":[]})"));
    StaffDlg dialog(&venues, 11);
    const QAbstractItemModel *model = tableOf(&dialog)->model();
    QVERIFY(model);
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(model->columnCount(), 0);
}

void TestStaffDlg::failuresAreTold_data()
{
    // The venue id decides which statement meets the reply: with 11 it is the staff query, with -1
    // the table list that comes first.
    QTest::addColumn<int>("venueId");
    // The body of a JSON reply; empty for no reply at all.
    QTest::addColumn<QByteArray>("reply");
    // Only the beginning is compared, as the words after "Error running query - " may differ with
    // the cause.
    QTest::addColumn<QString>("expectedStart");
    const QByteArray resting = R"({"status":"Database is resting"})";
    const QString noStatus = QStringLiteral("Error running query - the reply carries no status");
    // A status other than "OK" is the server's own reason and is passed on word for word.
    QTest::newRow("list, bad status")
        << 11 << resting << "Couldn't get staff data from server.\nDatabase is resting";
    QTest::newRow("list, no reply") << 11 << QByteArray()
                                    << "Couldn't get staff data from server.\nError running query - ";
    QTest::newRow("tables, bad status")
        << -1 << resting << "Couldn't get tables from server.\nDatabase is resting";
    QTest::newRow("tables, no reply") << -1 << QByteArray()
                                      << "Couldn't get tables from server.\nError running query - ";
    // An object without a usable status still carries the reason the query call found.
    QTest::newRow("list, no status") << 11 << QByteArray(R"({"results":[]})")
                                     << "Couldn't get staff data from server.\n" + noStatus;
    // A status of another form is named, not taken for a missing one.
    QTest::newRow("list, status a number")
        << 11 << QByteArray(R"({"status":5,"results":[]})")
        << QStringLiteral("Couldn't get staff data from server.\nError running query - The server's answer could not be "
                          "read: its member status is a number, not a text (5).");
    // An empty status, or one made of blanks, gives the user no reason, so it is told in the same
    // words as a missing one.
    QTest::newRow("tables, empty status") << -1 << QByteArray(R"({"status":""})")
                                          << "Couldn't get tables from server.\n" + noStatus;
    QTest::newRow("tables, status of blanks") << -1 << QByteArray(R"({"status":"   "})")
                                              << "Couldn't get tables from server.\n" + noStatus;
    // The doubled backslashes put JSON escapes into the body, so the status holds a real line
    // break and a tab once it is parsed.
    QTest::newRow("list, status of blanks") << 11 << QByteArray("{\"status\":\" \\n\\t \"}")
                                            << "Couldn't get staff data from server.\n" + noStatus;
    // A query that ran ("OK") and answered rows of another shape is told by what is wrong
    // with them, never by its "OK".
    QTest::newRow("list, rows not a list") << 11 << QByteArray(R"({"status":"OK","results":{"0":{}}})")
                                           << "Couldn't get staff data from server.\nThe server's answer holds no list.";
    // The reason names the row by its index, so results[0] is the first one.
    QTest::newRow("list, a row that is no record") << 11 << QByteArray(R"({"status":"OK","results":["Ann"]})")
                                                   << "Couldn't get staff data from server.\nThe server's answer "
                                                      "could not be read: its member results[0] is a text";
    // Rows left out of the reply, or told as null, are not read: never no staff or no tables.
    const QString unread = QStringLiteral("The server's answer could not be read: its member results is ");
    QTest::newRow("list, rows null") << 11 << QByteArray(R"({"status":"OK","results":null})")
                                     << "Couldn't get staff data from server.\n" + unread + "null";
    QTest::newRow("list, rows left out") << 11 << QByteArray(R"({"status":"OK"})")
                                         << "Couldn't get staff data from server.\n" + unread + "missing";
    QTest::newRow("tables, rows null") << -1 << QByteArray(R"({"status":"OK","results":null})")
                                       << "Couldn't get tables from server.\n" + unread + "null";
    QTest::newRow("tables, rows left out") << -1 << QByteArray(R"({"status":"OK"})")
                                           << "Couldn't get tables from server.\n" + unread + "missing";
    // The venue and staff ids are what the sign-in and training logs are asked by: a person
    // without them is not read, never one whose logs are those of staff 0.
    QTest::newRow("list, a staff id that is words")
        << 11 << QByteArray(R"({"status":"OK","results":[{"thisStadiumId":"11","staffDbId":"Ann","name":"Ann"}]})")
        << "Couldn't get staff data from server.\nThe server's answer could not be read: its member "
           "results[0].staffDbId is no whole number";
    // A missing, a null and a wrongly formed id have different endings, so that the message tells
    // which of them the server sent.
    QTest::newRow("list, a staff id left out")
        << 11 << QByteArray(R"({"status":"OK","results":[{"thisStadiumId":"11","name":"Ann"}]})")
        << "Couldn't get staff data from server.\nThe server's answer could not be read: its member "
           "results[0].staffDbId is missing";
    QTest::newRow("list, a venue id that is null")
        << 11 << QByteArray(R"({"status":"OK","results":[{"thisStadiumId":null,"staffDbId":"4","name":"Ann"}]})")
        << "Couldn't get staff data from server.\nThe server's answer could not be read: its member "
           "results[0].thisStadiumId is null";
    // The value holds the name of a real table, but inside a list; it must not be unwrapped and
    // used.
    QTest::newRow("tables, a name that is a list")
        << -1 << QByteArray(R"({"status":"OK","results":[{"Tables_in_tarnconsole":["stadiumequipmentlog_12"]}]})")
        << "Couldn't get tables from server.\nThe server's answer could not be read: its member "
           "results[0].Tables_in_tarnconsole is a list";
}

void TestStaffDlg::failuresAreTold()
{
    QFETCH(int, venueId);
    QFETCH(QByteArray, reply);
    QFETCH(QString, expectedStart);
    // An empty byte array in the data stands for no reply, which is why an empty body cannot be
    // written as a data row here.
    service->queueScriptedReply(reply.isEmpty() ? RemoteQueryService::noReply()
                                                : FakeReply::json(reply));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    StaffDlg dialog(&venues, venueId);
    // Exactly one box: a failed read is told once.
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Query Error")});
    // The summary names what was not read; the reason follows.
    QVERIFY2(answerer.seenTexts().value(0).startsWith(QStringLiteral("The staff could not be read.\n\n") + expectedStart),
             qPrintable(answerer.seenTexts().value(0)));
    // A failed table list asks nothing more.
    QCOMPARE(service->statements().size(), 1);
    // Either form of an empty table is accepted, no model or a model without rows.
    QVERIFY(!tableOf(&dialog)->model() || tableOf(&dialog)->model()->rowCount() == 0);
    // The empty list is no venue without staff.
    QCOMPARE(notReadMarkText(tableOf(&dialog)), QStringLiteral("The staff could not be read."));
}

void TestStaffDlg::failedDayKeepsNoRowsOfAnotherDay()
{
    StaffDlg dialog(&venues, 11);
    // There must be rows to begin with, or the empty table after the failure would prove nothing.
    QCOMPARE(tableOf(&dialog)->model()->rowCount(), 2);
    // Queued after the constructor, so that it meets the day's read; for one venue that read
    // begins with the staff query.
    service->queueScriptedReply(RemoteQueryService::badStatusReply(QStringLiteral("Busy")));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    dialog.findChild<QCalendarWidget *>(QStringLiteral("calendarWidgetDateForView"))
        ->clicked(SecondDay);
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Query Error")});
    // Ann signed on that day, so no rows here means that the old ones were cleared, not that the
    // day was empty.
    QCOMPARE(tableOf(&dialog)->model()->rowCount(), 0);
    QCOMPARE(notReadMarkText(tableOf(&dialog)), QStringLiteral("The staff could not be read."));

    // A day the user picks that is read again says so no longer.
    dialog.show();
    // The next date is picked with a real mouse click on the calendar, which needs the window on
    // the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *calendar = dialog.findChild<QCalendarWidget *>(QStringLiteral("calendarWidgetDateForView"));
    // The page has to show the month of the date before its cell can be clicked; otherwise the
    // result would depend on the month in which the test runs.
    calendar->setCurrentPage(FirstDay.year(), FirstDay.month());
    UserDuringWork::clickDate(calendar, FirstDay);
    QList<QStringList> rows = rowsOf(tableOf(&dialog)->model(), {5, 8});
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows, (QList<QStringList>{{"Ann <b>Able</b>", "2026-03-09 09:15:00"},
                                       {"Ann <b>Able</b>", "2026-03-09 17:40:00"}}));
    // An empty text means that there is no mark on the table any more.
    QCOMPARE(notReadMarkText(tableOf(&dialog)), QString());
    // Still the one box of the failed day: the second read went through without another.
    QCOMPARE(answerer.seenTitles().size(), 1);
}

void TestStaffDlg::dayReadHidesTheColumnsOfItsMode_data()
{
    QTest::addColumn<int>("venueId");
    QTest::addColumn<QString>("failing");
    // The hidden columns in ascending order, which is the order in which the test function
    // collects them.
    QTest::addColumn<QList<int>>("hidden");
    // One venue's list hides the venue's name; every day's list the totals of all days.
    const QList<int> oneVenue{0, 1, 2, 3, 9, 10};
    const QList<int> allVenues{0, 2, 3, 9, 10};
    // Three kinds of failure in two modes make six data rows. The texts are compared in the test
    // function, so a change here has to be made there too.
    for (const QString &failing : {QStringLiteral("nothing"), QStringLiteral("the first read"),
                                   QStringLiteral("the read of another day")}) {
        QTest::addRow("one venue, %s failing", qPrintable(failing)) << 11 << failing << oneVenue;
        QTest::addRow("all venues, %s failing", qPrintable(failing)) << -1 << failing << allVenues;
    }
}

// A day's list read after the dialog's first read, or after a read that failed, shows the
// columns that the dialog's mode shows, as its first read did: none of those it hides.
void TestStaffDlg::dayReadHidesTheColumnsOfItsMode()
{
    QFETCH(int, venueId);
    QFETCH(QString, failing);
    QFETCH(QList<int>, hidden);
    // One answer is enough, since a data row has at most one failing read.
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    if (failing == QLatin1String("the first read"))
        service->queueScriptedReply(RemoteQueryService::badStatusReply(QStringLiteral("Busy")));
    // When the first read is to fail, the reply queued above is used up in here. For all venues it
    // meets the table list, for one venue the staff query.
    StaffDlg dialog(&venues, venueId);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *calendar = dialog.findChild<QCalendarWidget *>(QStringLiteral("calendarWidgetDateForView"));
    calendar->setCurrentPage(FirstDay.year(), FirstDay.month());
    if (failing == QLatin1String("the read of another day")) {
        // The failing day comes between a good first read and the day that is checked below.
        service->queueScriptedReply(RemoteQueryService::badStatusReply(QStringLiteral("Busy")));
        UserDuringWork::clickDate(calendar, SecondDay);
    }
    // Makes sure that the failure asked for by the data row has really happened before the columns
    // are judged.
    QCOMPARE(answerer.seenTitles().size(), failing == QLatin1String("nothing") ? 0 : 1);
    UserDuringWork::clickDate(calendar, FirstDay);
    // The good read has taken away the mark that an earlier failure left.
    QCOMPARE(notReadMarkText(tableOf(&dialog)), QString());
    QTableView *table = tableOf(&dialog);
    // The full set of columns must be back before asking which are hidden; with fewer, the list
    // collected below could be short for another reason.
    QCOMPARE(table->model()->columnCount(), 11);
    QVERIFY(table->model()->rowCount() > 0);
    // Collects the hidden columns into one list, so that a column hidden by mistake and one shown
    // by mistake both fail the same comparison.
    QList<int> hiddenNow;
    for (int column = 0; column < table->model()->columnCount(); ++column)
        if (table->isColumnHidden(column))
            hiddenNow << column;
    QCOMPARE(hiddenNow, hidden);
}

// Opens a log through the context menu of a row and gives what its dialog showed: the title, the
// first caption and then the column headings. If the slot, the menu or the entry is missing, the
// result is a single text saying so, which then appears in the caller's failed comparison. The
// result stays empty when just a message box came up.
QStringList TestStaffDlg::openLog(StaffDlg &dialog, int proxyRow, const QString &actionText,
                                  QList<QStringList> *logRows, QString *caption2,
                                  QStringList *boxTexts)
{
    QTableView *table = tableOf(&dialog);
    // The slot is called by its name with an index in the name column. The row is one of the
    // table's model, so it is the row as the user sees it.
    if (!CallByName::call(__FILE__, __LINE__, &dialog, "on_tableViewData_rightButtonPressed",
                          Q_ARG(QModelIndex, table->model()->index(proxyRow, 5))))
        return {QStringLiteral("no menu slot")};
    // The menu is looked up after the slot has returned, so the slot must leave it open as a child
    // of the dialog and not wait for a choice.
    QMenu *menu = dialog.findChild<QMenu *>();
    if (!menu)
        return {QStringLiteral("no menu")};
    QAction *chosen = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == actionText)
            chosen = action;
    }
    if (!chosen)
        return {QStringLiteral("no action")};
    // The menu closes before its entry runs, as it does on a click, so the answerer below
    // sees the log dialog (or the error box) and not the menu.
    menu->close();

    // The handler below writes to this list and to the caller's variables by reference. That holds
    // because trigger() comes back only after the modal windows are closed.
    QStringList seen;
    ModalAnswerer answerer;
    answerer.handle([&](QWidget *widget) {
        // A message box is a QDialog too, so it is dealt with first and left with a return;
        // otherwise it would be accepted a second time at the end.
        if (auto *box = qobject_cast<QMessageBox *>(widget)) {
            if (boxTexts)
                *boxTexts << box->windowTitle() << box->text();
            box->accept();
            return;
        }
        // Everything is copied out before the dialog is accepted, as the log and its model need
        // not outlive that.
        auto *log = qobject_cast<StandardItemTableViewDlg *>(widget);
        if (log) {
            seen << log->windowTitle()
                 << log->findChild<QLabel *>(QStringLiteral("labelCaption1"))->text();
            if (caption2) {
                // isVisibleTo() tells whether the label would show along with its dialog, so the
                // answer does not depend on whether the dialog is on the screen yet.
                auto *label = log->findChild<QLabel *>(QStringLiteral("labelCaption2"));
                *caption2 = label->isVisibleTo(log) ? label->text() : QStringLiteral("(hidden)");
            }
            QAbstractItemModel *model = log->findChild<QTableView *>()->model();
            QList<int> columns;
            for (int column = 0; column < model->columnCount(); ++column)
                columns << column;
            *logRows = rowsOf(model, columns);
            for (int column = 0; column < model->columnCount(); ++column)
                seen << model->headerData(column, Qt::Horizontal).toString();
        }
        // Any dialog is accepted, expected or not, so that an unknown one cannot hold up the test.
        if (auto *modal = qobject_cast<QDialog *>(widget))
            modal->accept();
    });
    // Runs the entry; the handler does its work inside this call while the log or the box is open.
    chosen->trigger();
    return seen;
}

void TestStaffDlg::signinLogNewestFirst()
{
    StaffDlg dialog(&venues, 11);
    const int ann = rowOf(tableOf(&dialog)->model(), 5, QStringLiteral("Ann <b>Able</b>"));
    QSignalSpy busy(&dialog, &StaffDlg::showBusyScreen);
    // Leaves the log's own query as the first statement in the record.
    service->clear();
    QList<QStringList> rows;
    QString caption2;
    const QStringList seen = openLog(dialog, ann, QStringLiteral("View Signin Log"), &rows, &caption2);
    QCOMPARE(seen, (QStringList{"Login Data", "Signin Data for Ann <b>Able</b>",
                                "Login Date/Time (stadium)", "Comments"}));
    // A row of the overview belongs to no single sign-on, so the second caption is not shown;
    // trainingLogStatuses() covers the day view, where it is.
    QCOMPARE(caption2, QStringLiteral("(hidden)"));
    // Compared without sorting, because the order is what is tested. The log covers every day, and
    // the stored 17:40 appears as 05:40 PM.
    QCOMPARE(rows, (QList<QStringList>{{"2026-03-10 08:05 AM", ""},
                                       {"2026-03-09 05:40 PM", "late"},
                                       {"2026-03-09 09:15 AM", ""}}));
    // Ann's staff id is bound as a number; the venue is not bound, because it is part of the
    // table's name.
    QCOMPARE(service->statements().value(0).queryParams, QJsonArray{1});
    // The number of signals is left open, but the last one has to take the busy screen away.
    QVERIFY(!busy.isEmpty());
    QCOMPARE(busy.last().at(0).toBool(), false);
}

void TestStaffDlg::logsOfAVenueBeyond32BitsReadNoOtherVenue_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("sign-ins") << "View Signin Log";
    QTest::newRow("training") << "View Training Log";
}

// A row whose venue id goes beyond 32 bits is asked of that venue's tables, never of the venue
// its id cut to 32 bits names: 4294967307 is Penrith's 11 so cut.
void TestStaffDlg::logsOfAVenueBeyond32BitsReadNoOtherVenue()
{
    QFETCH(QString, action);
    // A complete row with the dialog's eleven columns, whose venue id is 4294967296 + 11. The
    // dialog is opened for venue 11, so the row's id and the dialog's id differ, and the log must
    // go by the row.
    service->queueScriptedReply(FakeReply::json(
        R"({"status":"OK","numRowsAffected":0,"results":[{"thisStadiumId":4294967307,"thisVenueName":"Far",)"
        R"("staffDbId":1,"staffTypeDbId":1,"staffType":"Floor Staff","name":"Far Away","dateOfBirth":"2001-04-05",)"
        R"("emailAddress":"far@example.org","lastLoginDateTime":"","totalLogins":0,"numUnreadDocuments":0}]})"));
    StaffDlg dialog(&venues, 11);
    const int far = rowOf(tableOf(&dialog)->model(), 5, QStringLiteral("Far Away"));
    QVERIFY(far >= 0);
    service->clear();
    QList<QStringList> rows;
    QStringList boxTexts;
    openLog(dialog, far, action, &rows, nullptr, &boxTexts);
    // Without a statement the loop below would pass without having checked anything.
    QVERIFY(!service->statements().isEmpty());
    for (const auto &statement : service->statements()) {
        // "_11" does not occur within "_4294967307", so the two checks cannot be met by the same
        // table name.
        QVERIFY2(!statement.queryString.contains(QLatin1String("_11")), qPrintable(statement.queryString));
        QVERIFY2(statement.queryString.contains(QLatin1String("_4294967307")), qPrintable(statement.queryString));
    }
    // No such tables: the log is told as not read, never filled from Penrith's.
    QVERIFY(rows.isEmpty());
    QVERIFY2(!boxTexts.isEmpty(), "the failed read was not told");
}

void TestStaffDlg::trainingLogStatuses()
{
    StaffDlg dialog(&venues, -1);
    dialog.findChild<QCalendarWidget *>(QStringLiteral("calendarWidgetDateForView"))
        ->clicked(FirstDay);
    const QAbstractItemModel *model = tableOf(&dialog)->model();
    // Ann has two rows on this day, so the row is found by its sign-on time; rowOf() with her name
    // would give whichever comes first.
    int annRow = -1;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 8).data().toString() == QLatin1String("2026-03-09 17:40:00"))
            annRow = row;
    }
    QVERIFY(annRow >= 0);
    service->clear();
    QList<QStringList> rows;
    QString caption2;
    const QStringList seen =
        openLog(dialog, annRow, QStringLiteral("View Training Log"), &rows, &caption2);
    // The first three texts are the title, the caption and the first heading; the last text is the
    // heading of the last column.
    QCOMPARE(seen.mid(0, 3), (QStringList{"Training Data", "Training Data for Ann <b>Able</b>",
                                          "Document"}));
    QCOMPARE(seen.last(), QStringLiteral("Document Status"));
    // The clicked row of the day view gives the sign-on time of that row.
    QCOMPARE(caption2, QStringLiteral("Last Signon Date/Time: 2026-03-09 17:40:00"));
    // The first statement of the training log binds no values, unlike that of the sign-in log.
    QVERIFY(service->statements().value(0).queryParams.isEmpty());
    std::sort(rows.begin(), rows.end());
    // The columns are document, version, release date, time read, comments and status. Release
    // dates have the day first, so 2025-02-03 15:30 becomes 03/02/2025 03:30 PM, while the time
    // read keeps the year first. Castle Nine is listed because Ann read it, but the venue does not
    // hold its equipment, hence "No Longer Relevant". Documents of other countries and the
    // withdrawn one are absent.
    QCOMPARE(rows,
             (QList<QStringList>{
                 {"AU rules", "1", "02/01/2025 03:04 AM", "", "", "Current Document"},
                 {"Castle Nine", "1", "02/01/2025 03:04 AM", "2026-01-06 09:00 AM", "",
                  "No Longer Relevant"},
                 {"Castle One", "2", "03/02/2025 03:30 PM", "", "", "Current Document"},
                 {"Welcome", "1", "02/01/2025 03:04 AM", "2026-01-05 02:20 PM", "read twice",
                  "Current Document"}}));
}

void TestStaffDlg::trainingLogAtTestVenue()
{
    // Venue 13 is not in the shared map, so the test brings its own. It holds no equipment, which
    // leaves both castle documents out.
    QMap<int, VenueRecord> testVenue{{13, venue(13, QStringLiteral("Workshop"), QStringLiteral("Test"))}};
    StaffDlg dialog(&testVenue, 13);
    // Eve is the one person there, so row 0 below is hers.
    QCOMPARE(tableOf(&dialog)->model()->rowCount(), 1);
    QList<QStringList> rows;
    openLog(dialog, 0, QStringLiteral("View Training Log"), &rows);
    QStringList documents;
    for (const QStringList &row : rows)
        documents << row.first();
    documents.sort();
    // Welcome is for everyone and the other three carry the code for Test venues. Eve has read
    // none of them, so unread documents are listed as well.
    QCOMPARE(documents, (QStringList{"Test 1", "Test 2", "Test 3", "Welcome"}));
}

void TestStaffDlg::logFailuresAreTold_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("noReply");
    QTest::addColumn<QString>("expectedStart");
    // What could not be read comes first and the failed step after a blank line; the data rows add
    // the reason.
    const QString signins = QStringLiteral("The sign-ins could not be read.\n\nCouldn't get staff signins from server.\n");
    const QString training =
        QStringLiteral("The training log could not be read.\n\nCouldn't get staff training log from server.\n");
    QTest::newRow("signins, bad status") << "View Signin Log" << false << signins + "No table";
    QTest::newRow("signins, no reply") << "View Signin Log" << true << signins + "Error running query - ";
    QTest::newRow("training, bad status") << "View Training Log" << false << training + "No table";
    QTest::newRow("training, no reply") << "View Training Log" << true << training + "Error running query - ";
}

void TestStaffDlg::logFailuresAreTold()
{
    QFETCH(QString, action);
    QFETCH(bool, noReply);
    QFETCH(QString, expectedStart);
    StaffDlg dialog(&venues, 11);
    QSignalSpy busy(&dialog, &StaffDlg::showBusyScreen);
    // Queued after the dialog has read its list, so the reply meets the first statement of the
    // log.
    service->queueScriptedReply(noReply ? RemoteQueryService::noReply()
                                               : RemoteQueryService::badStatusReply(QStringLiteral("No table")));
    QList<QStringList> rows;
    QStringList box;
    // Either person will do, so the first row is taken.
    const QStringList seen = openLog(dialog, 0, action, &rows, nullptr, &box);
    // Only the box was seen: no log dialog opened.
    QVERIFY2(seen.isEmpty(), qPrintable(seen.join(QLatin1Char('|'))));
    // openLog() stores the title of the box first and its text second.
    QCOMPARE(box.value(0), QStringLiteral("Query Error"));
    QVERIFY2(box.value(1).startsWith(expectedStart), qPrintable(box.value(1)));
    // A failed read must take the busy screen away as well, or the user would be left with a
    // blocked window.
    QVERIFY(!busy.isEmpty());
    QCOMPARE(busy.last().at(0).toBool(), false);
}

void TestStaffDlg::printsSummaryOfShownList()
{
    // In place before the print, so that the report's address is caught here.
    OpenedUrlRecorder opened;
    StaffDlg dialog(&venues, -1);
    QSignalSpy busy(&dialog, &StaffDlg::showBusyScreen);
    TARN_CALL_BY_NAME(&dialog, "on_pushButtonPrintReport_clicked");
    // One signal for the start and one for the end of the report.
    QCOMPARE(busy.size(), 2);
    QCOMPARE(opened.urls().size(), 1);
    const QString file = opened.urls().first().toLocalFile();
    // No single venue: the name part is empty.
    QVERIFY2(QFileInfo(file).fileName().startsWith(QLatin1String("StaffSummaryReport__")), qPrintable(file));
    // The text is read back from the finished PDF, so it is the printed page that is checked and
    // not the data given to the printer.
    const PrintedText text = PdfReadBack::printedText(file);
    QVERIFY2(text.contains(QLatin1String("Summary Report")), qPrintable(text.asRead()));
    // The tags must be on the page as letters; a name taken as markup would print "Able" in bold
    // and lose them.
    QVERIFY2(text.contains(QLatin1String("<b>Able</b>")), qPrintable(text.asRead()));
    // The report puts Albany first, whereas the list on the screen starts with Penrith, the lower
    // id.
    QVERIFY(text.indexOf(QLatin1String("Albany")) < text.indexOf(QLatin1String("Penrith")));
}

// A list that could not be read is not printed as a report of no staff.
void TestStaffDlg::printOfUnreadListIsRefused()
{
    service->queueScriptedReply(RemoteQueryService::badStatusReply(QStringLiteral("Busy")));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    StaffDlg dialog(&venues, 11);
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Query Error")});
    OpenedUrlRecorder opened;
    // Made after the failed first read, so that signals of that read do not count below.
    QSignalSpy busy(&dialog, &StaffDlg::showBusyScreen);
    // Another answer, for the box that the print button brings up.
    answerer.pressButton(QMessageBox::Ok);
    TARN_CALL_BY_NAME(&dialog, "on_pushButtonPrintReport_clicked");
    QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Report Not Made"));
    QVERIFY2(answerer.seenTexts().last().startsWith(QStringLiteral("The staff could not be read")),
             qPrintable(answerer.seenTexts().last()));
    QVERIFY(opened.urls().isEmpty());
    // The refusal comes before any work begins, so the busy screen must not appear even for a
    // moment.
    QVERIFY(busy.isEmpty());
}

void TestStaffDlg::noControlCutOff()
{
    StaffDlg dialog(&venues, 11);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The layout is settled once the window is exposed, so the controls are measured at the size a
    // user sees.
    TARN_VERIFY_READS_WHOLE(&dialog);

    // The sign-in log as the staff dialog hands it over: its columns named, one sign-on.
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({"Login Date/Time (stadium)", "Comments"});
    // The model takes ownership of its items, so they are not deleted here.
    model.setItem(0, 0, new QStandardItem("2026-03-10 08:05 AM"));
    model.setItem(0, 1, new QStandardItem("Signed on at the front desk"));
    // The widths belong to the two columns in order. The model is declared before the dialog and
    // so outlives it.
    StandardItemTableViewDlg log(QStringLiteral("Signin Data for Ann"), QStringLiteral("Second"),
                                 &model, {150, 250}, QStringLiteral("Login Data"));
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    TARN_VERIFY_READS_WHOLE(&log);
}

// The class is defined in a .cpp file, so the moc output has to be included at its end, where the
// class is already known.
TARN_TEST_MAIN(TestStaffDlg)
#include "tst_StaffDlg.moc"
