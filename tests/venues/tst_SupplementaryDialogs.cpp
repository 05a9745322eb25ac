/*
 * Works SupplementaryDocumentDlg and SupplementaryDataRecordDlg as a user would: widgets are found
 * by object name and filled in, and OK is clicked or accept() called, while a ModalAnswerer holds
 * answers queued beforehand for the boxes and windows that open on the way. Results are read
 * outside the dialogs too: the posts the fake API server received, the URLs opened and the rows in
 * the console test database. The fixture is loaded once; init() empties the two record tables,
 * sets the server's good answers and connects anew, and cleanup() puts back tables a test renamed
 * or dropped.
 */
#include "ApiEnvelope.h"
#include "CallByName.h"
#include "ConsoleTestDatabase.h"
#include "ConsoleVenueTables.h"
#include "CutOffControls.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "FindEquipmentFaultDlg.h"
#include "HiddenTable.h"
#include "ModalAnswerer.h"
#include "MysqlDropProxy.h"
#include "OpenedUrlRecorder.h"
#include "SupplementaryDataRecordDlg.h"
#include "SupplementaryDocumentDlg.h"
#include "TARNConsoleDB_Public.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"
#include "VisibleVenues.h"
#include "WriteAttemptTable.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtCrypto>
#include <QJsonArray>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

// A file that opens but whose reading fails (at its start no memory is mapped), whoever reads.
const char FileThatFailsToRead[] = "/proc/self/mem";

// Two catalogue kinds, three items; SN-1 stands at venue 12 and stood at venue 14, each of
// which has one fault on it; SN-2 stands at no venue; SN-3 stands at venue 20.
const char *const Fixture = R"(
INSERT INTO Equipment (equipmentCode, equipmentName, equipmentType)
  VALUES ('CAS1', 'Big Castle', 'Castle'), ('BLW', 'Blower', 'Blower');
INSERT INTO Inventory (serialNumber, equipmentCode) VALUES ('SN-1', 'CAS1'), ('SN-2', 'BLW'), ('SN-3', 'CAS1');
INSERT INTO StadiumEquipment VALUES ('SN-1', 12, '2024-01-01'), ('SN-3', 20, '2024-02-01');
INSERT INTO StadiumEquipmentArchive (serialNumber, stadiumId, dateDeployedToStadium, dateLeftStadium)
  VALUES ('SN-1', 14, '2023-01-01', '2023-12-31');
INSERT INTO VenueData (venueDbId, name) VALUES (12, 'North'), (14, 'South');
INSERT INTO InventoryFault_12 (inventoryFaultDbId, serialNumber, stadiumId, submittedDateTimeUTC, comments)
  VALUES (5, 'SN-1', 12, '2024-03-01 08:00:00', 'Seam split');
INSERT INTO InventoryFault_14 (inventoryFaultDbId, serialNumber, stadiumId, submittedDateTimeUTC, comments)
  VALUES (6, 'SN-1', 14, '2023-06-01 09:30:00', 'Blower noisy');
)";

// The id the fake server gives to an uploaded document. The same 41 is written out in the route
// for the document's link and in the mapping rows the tests expect, so they have to change
// together.
const int StoredDocumentId = 41;

// The venues an administrator sees, by id.
VisibleVenues venuesSeen(const QList<int> &ids)
{
    // Fills in the id and leaves the rest of a venue's record at its defaults, with the map's key
    // equal to the id. An empty list gives a user who sees no venue.
    QMap<int, VenueRecord> venues;
    for (int id : ids)
        venues[id].venueDbId = id;
    return VisibleVenues(venues);
}

// The venues that hold or held SN-1.
VisibleVenues bothVenues()
{
    // SN-1 stands at 12 and stood at 14, so with both in sight its current and its archived fault
    // can be found.
    return venuesSeen({12, 14});
}

// Finds a widget at any depth by type and object name, and gives null when there is none. The
// callers use the result unchecked, so an object name changed in a dialog has to be changed here
// too.
template <typename T> T *child(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

} // namespace

// Needed for the FakeReply columns of the two upload tables, whose values are kept in a QVariant.
// It stands outside the unnamed namespace because it specialises a Qt template at global scope.
Q_DECLARE_METATYPE(FakeReply)

// The supplementary document upload and the data record dialog against the console test
// database and a fake API server.
class TestSupplementaryDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Documents.
    void presetsSelectTheirEntries();
    void choosingFilesKeepsTheFirstName();
    void extensionQuestion_data();
    void extensionQuestion();
    void bothBoxesSendOnlyTheEquipmentCode();
    void refusalsKeepTheDialogOpen_data();
    void refusalsKeepTheDialogOpen();
    void unreadChoiceUploadsNothing_data();
    void unreadChoiceUploadsNothing();
    void failedUploadEndsRejected_data();
    void failedUploadEndsRejected();
    void storedWithoutIdIsToldAdded_data();
    void storedWithoutIdIsToldAdded();
    void documentWithoutIdIsNotLinked();

    // The items within the user's sight.
    void serialNumbersWithinSight_data();
    void serialNumbersWithinSight();
    void recordLinksOnlyWhatIsWithinSight();

    // Data records.
    void documentAndTwoFaultsAreLinked();
    void commentsOnlyWriteNoMapping();
    void nothingIsWrittenWithoutASave_data();
    void nothingIsWrittenWithoutASave();
    void typedRecordIsSavedOrRefused_data();
    void typedRecordIsSavedOrRefused();
    void unreadSerialKeepsNoRecord_data();
    void unreadSerialKeepsNoRecord();
    void clockOffsetTurnsLocalIntoUtc_data();
    void clockOffsetTurnsLocalIntoUtc();
    void failingRecordKeepsTheDialogOpen();
    void failingMappingLeavesNoRecord();
    void savedRecordIsNotSavedAgain_data();
    void savedRecordIsNotSavedAgain();
    void anotherWindowsRecordIsNoReasonNotToSave_data();
    void anotherWindowsRecordIsNoReasonNotToSave();
    void consoleDatabaseMadeBeforeTheTable_data();
    void consoleDatabaseMadeBeforeTheTable();

private:
    QString makeFile(const QString &name, const QByteArray &content = "content");
    // Fills path and name, presses OK (with the answers queued on answerer) and returns the
    // dialog's result, -1 while it stays open.
    int upload(SupplementaryDocumentDlg &dialog, const QString &path, const QString &name,
               ModalAnswerer &answerer);
    QList<QJsonObject> uploadedRequests() const;
    // Queues the answers that upload one document from the data record dialog.
    void queueDocumentUpload(ModalAnswerer &answerer, const QString &name);
    // Uploads f.pdf for CAS1 with its post answered by reply: the dialog ends rejected, having
    // posted once, opened nothing and kept no document's id, and told it in one box titled
    // title. Gives that box's text.
    QString uploadEndsRejected(const FakeReply &reply, const QString &title);
    QList<QStringList> rows(const QString &sql);
    void execute(const QString &sql);

    // Declared before m_console, so that the connection is closed first if both are still there
    // when the object is destroyed.
    std::unique_ptr<ConsoleTestDatabase> m_db;
    // Made in init() and dropped in cleanup(), so a test gets a connection made with the current
    // settings. A test may also drop it sooner, as consoleDatabaseMadeBeforeTheTable() does.
    std::unique_ptr<TARNConsoleDB_Public> m_console;
    FakeHttpServer m_server;
    // One folder for the whole class: a test that makes a file under a name used before writes
    // over the old one. The folder and its files go when the object is destroyed.
    QTemporaryDir m_files;
    // True while the mapping table stands under the name MappingAway. It lets cleanup() rename it
    // back when a failed check ended the test halfway.
    bool m_mappingRenamed = false;
};

void TestSupplementaryDialogs::initTestCase()
{
    m_db = std::make_unique<ConsoleTestDatabase>();
    TARN_REQUIRE_DATABASE(*m_db);
    TARNConsoleDB_Public admin{QLatin1String(TARNConsoleDB_Public::MySQLServerAdmin)};
    // The fixture inserts into InventoryFault_12 and InventoryFault_14, so the tables of these two
    // venues have to be there before it is run. Venue 20 gets none, and the tests that use it look
    // for no faults.
    for (int venue : {12, 14}) {
        ConsoleVenueTables::Failure failure;
        QVERIFY2(ConsoleVenueTables::create(admin, venue, true, &failure),
                 qPrintable(failure.errorText));
    }
    execute(QLatin1String(Fixture));
}

void TestSupplementaryDialogs::init()
{
    // Tests leave values in the settings, such as the last folder and the clock offset, which
    // would otherwise change the default folder or the stored times of the tests after them.
    TestEnvironment::clearSettings();
    m_server.reset();
    DeploymentConfig &config = DeploymentConfig::instance();
    config.setValue(QStringLiteral("api/defaultHost"), m_server.hostAndPort());
    config.setValue(QStringLiteral("api/signingKey"), QStringLiteral("supp-key"));
    // Has to come before m_console is made at the end of init(), because a connection takes the
    // settings as they stand when it is opened.
    m_db->configureConsoleDeployment();
    // Only the records are written by the tests; the fixture stays as loaded.
    execute(QStringLiteral("DELETE FROM EquipmentDataRecordItemMapping;\nDELETE FROM EquipmentDataRecord;"));
    // The good case, which a test replaces when it needs another answer: an upload is stored as
    // document 41, and the request that follows for 41 gives the link the dialog opens.
    m_server.setRoute(QStringLiteral("/api/SupplementaryDocuments"),
                      FakeReply::json(ApiEnvelope::success(
                          QJsonObject{{"supplementaryDocumentDbId", StoredDocumentId}})));
    m_server.setRoute(QStringLiteral("/api/SupplementaryDocuments/getSupplementaryDocumentSAS/41"),
                      FakeReply::json(ApiEnvelope::success(QStringLiteral("https://files.test/doc41"))));
    m_console = std::make_unique<TARNConsoleDB_Public>(QLatin1String(TARNConsoleDB_Public::MySQLServer));
    // A failure here ends the set-up with the connection's own error text, and QTest does not run
    // the test on a closed connection.
    QVERIFY2(m_console->db.isOpen(), qPrintable(m_console->lastError));
}

void TestSupplementaryDialogs::cleanup()
{
    // Comes first because the next init() deletes from the table under its usual name, and would
    // fail if it were still called MappingAway.
    if (m_mappingRenamed)
        execute(QStringLiteral("RENAME TABLE MappingAway TO EquipmentDataRecordItemMapping"));
    m_mappingRenamed = false;
    m_console.reset();
    // A test that dropped the table of write attempts gets it back here, however it ended.
    execute(WriteAttemptTable::createStatement());
}

// QVERIFY2 returns from this method alone: a failing statement marks the test as failed, but the
// caller goes on with its next line.
void TestSupplementaryDialogs::execute(const QString &sql)
{
    QString error;
    QVERIFY2(m_db->execute(sql, &error), qPrintable(error));
}

// Reads on a connection of its own, so it finds what was committed and not what a dialog's
// connection holds in an open transaction. Values come back as text, with a null as "NULL", so an
// empty text and a null can be told apart. A query that fails gives a warning and an empty list.
QList<QStringList> TestSupplementaryDialogs::rows(const QString &sql)
{
    QSqlQuery query(m_db->connection(QStringLiteral("supp-check")));
    if (!query.exec(sql))
        qWarning() << "check query failed:" << sql;
    QList<QStringList> found;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values.append(query.value(i).isNull() ? QStringLiteral("NULL") : query.value(i).toString());
        found.append(values);
    }
    return found;
}

QString TestSupplementaryDialogs::makeFile(const QString &name, const QByteArray &content)
{
    // A bare file name becomes a path in the shared folder, and the name's suffix is kept, since
    // the upload dialog compares it with the document's name.
    const QString path = m_files.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

int TestSupplementaryDialogs::upload(SupplementaryDocumentDlg &dialog, const QString &path,
                                     const QString &name, ModalAnswerer &answerer)
{
    child<QLineEdit>(&dialog, "lineEditDocumentPath")->setText(path);
    child<QLineEdit>(&dialog, "lineEditDocumentName")->setText(name);
    // Queued after the caller's answers, so it is used last. With an extension question, the
    // caller's handler answers that first and this OK closes the box that follows.
    answerer.pressButton(QMessageBox::Ok);
    // A new QDialog has the result 0, the same as Rejected, so a dialog that stayed open would
    // look rejected. With -1, neither Rejected (0) nor Accepted (1), an unchanged value means that
    // accept() did not close it.
    dialog.setResult(-1);
    dialog.accept();
    return dialog.result();
}

QList<QJsonObject> TestSupplementaryDialogs::uploadedRequests() const
{
    QList<QJsonObject> found;
    for (const FakeRequest &request : m_server.requests())
        if (request.path == QLatin1String("/api/SupplementaryDocuments") && request.method == "POST")
            found.append(QJsonDocument::fromJson(request.body).object());
    return found;
}

void TestSupplementaryDialogs::queueDocumentUpload(ModalAnswerer &answerer, const QString &name)
{
    const QString path = makeFile(name);
    // The path and the name are captured by value because the handler runs when the upload dialog
    // opens, after this method has returned and its variables are gone.
    answerer.handle([path, name](QWidget *widget) {
        child<QLineEdit>(widget, "lineEditDocumentPath")->setText(path);
        child<QLineEdit>(widget, "lineEditDocumentName")->setText(name);
        // Queued and not called directly, so the handler returns before accept() runs. accept()
        // opens a message box itself, and that box has to meet the next queued answer, not wait
        // inside this handler.
        TARN_CALL_BY_NAME(widget, "accept", Qt::QueuedConnection);
    });
    answerer.pressButton(QMessageBox::Ok); // "Document Added"
}

QString TestSupplementaryDialogs::uploadEndsRejected(const FakeReply &reply, const QString &title)
{
    // Replaces the good answer set in init() until the next init(), so the post gets the reply
    // under test.
    m_server.setRoute(QStringLiteral("/api/SupplementaryDocuments"), reply);
    OpenedUrlRecorder opened;
    SupplementaryDocumentDlg dialog(m_console.get(), bothVenues(), QStringLiteral("CAS1"), QString());
    ModalAnswerer answerer;
    // A failing QCOMPARE ends its function with a plain return, which a method returning a QString
    // does not allow. Inside this void lambda it is allowed, but the method goes on after it, so
    // callers look at currentTestFailed() before they use the text.
    [&]() {
        QCOMPARE(upload(dialog, makeFile("f.pdf"), "f.pdf", answerer), int(QDialog::Rejected));
        QCOMPARE(uploadedRequests().size(), 1);
        // 0 is the value for no document, and the data record dialog must not link it.
        QCOMPARE(dialog.documentDbId, 0);
        QVERIFY(opened.urls().isEmpty());
        QCOMPARE(answerer.seenTitles(), QStringList{title});
    }();
    return answerer.seenTexts().value(0);
}

void TestSupplementaryDialogs::presetsSelectTheirEntries()
{
    SupplementaryDocumentDlg byCode(m_console.get(), bothVenues(), QStringLiteral("BLW"), QString());
    // A preset equipment code ticks its own group and leaves the serial number's group unticked,
    // so the upload is filed under the code.
    QVERIFY(child<QGroupBox>(&byCode, "groupBoxEquipmentCode")->isChecked());
    QVERIFY(!child<QGroupBox>(&byCode, "groupBoxSerialNumber")->isChecked());
    QCOMPARE(child<QComboBox>(&byCode, "comboBoxEquipmentCode")->currentText(), QStringLiteral("BLW"));
    auto *types = child<QComboBox>(&byCode, "comboBoxDocumentType");
    QStringList typeTexts;
    for (int i = 0; i < types->count(); ++i)
        typeTexts << types->itemText(i);
    QCOMPARE(typeTexts, (QStringList{"Design Registration Certificate", "Item Registration Certificate",
                                     "Schematics", "Repair Invoice", "Repair Summary", "Other"}));
    // The first type is chosen without the user doing anything, so an upload that does not touch
    // this list is sent as a Design Registration Certificate, as extensionQuestion() expects.
    QCOMPARE(types->currentIndex(), 0);
    byCode.show();
    TARN_VERIFY_READS_WHOLE(&byCode);

    // The serial list is matched case-sensitively: the box is ticked with nothing chosen.
    SupplementaryDocumentDlg unknown(m_console.get(), bothVenues(), QString(), QStringLiteral("sn-1"));
    QVERIFY(child<QGroupBox>(&unknown, "groupBoxSerialNumber")->isChecked());
    QCOMPARE(child<QComboBox>(&unknown, "comboBoxSerialNumber")->currentIndex(), -1);
    // The list is filled although nothing in it is chosen: SN-1 and the spare SN-2. SN-3 stands at
    // venue 20, which is out of sight here.
    QCOMPARE(child<QComboBox>(&unknown, "comboBoxSerialNumber")->count(), 2);
}

void TestSupplementaryDialogs::choosingFilesKeepsTheFirstName()
{
    const QString first = makeFile(QStringLiteral("first.pdf"));
    // The second file has to lie in another folder, or the check that the remembered folder stays
    // the first one would show nothing.
    QTemporaryDir otherFolder;
    const QString second = otherFolder.filePath(QStringLiteral("second.jpg"));
    // Creates an empty file: the unnamed QFile is closed again at the end of the statement, and
    // the file dialog needs just the file's presence.
    QFile(second).open(QIODevice::WriteOnly);

    SupplementaryDocumentDlg dialog(m_console.get(), bothVenues(), QString(), QStringLiteral("SN-1"));
    ModalAnswerer answerer;
    answerer.chooseFile(first);
    child<QToolButton>(&dialog, "toolButtonDocumentPath")->click();
    QCOMPARE(child<QLineEdit>(&dialog, "lineEditDocumentName")->text(), QStringLiteral("first.pdf"));
    // The first choice stores its folder, in the program's own settings, as the folder to start
    // from.
    QCOMPARE(QSettings().value(QStringLiteral("SupplementaryDocLastDir")).toString(), m_files.path());

    answerer.chooseFile(second);
    child<QToolButton>(&dialog, "toolButtonDocumentPath")->click();
    QCOMPARE(child<QLineEdit>(&dialog, "lineEditDocumentPath")->text(), second);
    // The path follows the second choice, but the name field already had a text, and a name that
    // stands there is not replaced. The remembered folder stays with the first file too.
    QCOMPARE(child<QLineEdit>(&dialog, "lineEditDocumentName")->text(), QStringLiteral("first.pdf"));
    QCOMPARE(QSettings().value(QStringLiteral("SupplementaryDocLastDir")).toString(), m_files.path());

    // Cancelling the file dialog changes nothing.
    answerer.reject();
    child<QToolButton>(&dialog, "toolButtonDocumentPath")->click();
    QCOMPARE(child<QLineEdit>(&dialog, "lineEditDocumentPath")->text(), second);
}

void TestSupplementaryDialogs::extensionQuestion_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    // An empty button means that no question is expected, and an empty uploadedName, in the last
    // row, that nothing is uploaded.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("uploadedName");
    // A file without a suffix has nothing to compare, so any document name passes without a
    // question.
    QTest::newRow("no suffix") << "README" << "Read me" << "" << "Read me";
    QTest::newRow("tar.gz matches") << "archive.tar.gz" << "backup.tar.gz" << "" << "backup.tar.gz";
    // The extension is taken from the first dot on, so archive.tar.gz has "tar.gz". The name
    // backup.gz does not end in that, and adding it gives backup.gz.tar.gz, with nothing taken
    // away first.
    QTest::newRow("gz only, add") << "archive.tar.gz" << "backup.gz" << "Add tar.gz to backup.gz"
                                  << "backup.gz.tar.gz";
    // PDF and pdf count as different extensions, and the three rows for this pair go through the
    // remaining answers of the box.
    QTest::newRow("case, change") << "A.PDF" << "A.pdf" << "Change A.pdf to be A.PDF" << "A.PDF";
    QTest::newRow("case, leave") << "A.PDF" << "A.pdf" << "Leave as is" << "A.pdf";
    QTest::newRow("case, cancel") << "A.PDF" << "A.pdf" << "Cancel, and manually update" << "";
}

void TestSupplementaryDialogs::extensionQuestion()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(QString, button);
    QFETCH(QString, uploadedName);
    OpenedUrlRecorder opened;
    SupplementaryDocumentDlg dialog(m_console.get(), bothVenues(), QString(), QStringLiteral("SN-1"));
    ModalAnswerer answerer;
    QStringList offered;
    if (!button.isEmpty()) {
        // The list is captured by reference and read after upload() returns, which is well within
        // its lifetime, while the button's text is copied.
        answerer.handle([&offered, button](QWidget *widget) {
            // The answers the box offers: a box too wide for its screen keeps its text whole in
            // its details, whose button answers nothing.
            auto *box = qobject_cast<QMessageBox *>(widget);
            const QList<QAbstractButton *> answers = box->buttons();
            for (QAbstractButton *choice : answers)
                if (box->detailedText().isEmpty() || !choice->text().startsWith(QLatin1String("Show Details")))
                    offered << choice->text();
            for (QAbstractButton *choice : answers)
                if (choice->text() == button) {
                    choice->click();
                    // The click answers the box, so the handler leaves at once and does not go on
                    // through the buttons of a box that is closing.
                    return;
                }
        });
    }
    const int result = upload(dialog, makeFile(file, "PDF-bytes"), name, answerer);
    if (!button.isEmpty()) {
        QCOMPARE(answerer.seenTitles().first(), QStringLiteral("Inconsistent Extension"));
        // Both lists are sorted because the order in which a message box gives its buttons is not
        // what is tested, just which answers it offers.
        offered.sort();
        // The answers name the document and the extension. For A.PDF filed as A.pdf they begin
        // "Add PDF to A.pdf" and "Change A.pdf to be A.PDF".
        QStringList expected{QStringLiteral("Add %1 to %2").arg(QFileInfo(file).completeSuffix(), name),
                             QStringLiteral("Change %1 to be %2").arg(name, file),
                             QStringLiteral("Leave as is"), QStringLiteral("Cancel, and manually update")};
        expected.sort();
        QCOMPARE(offered, expected);
    }
    if (uploadedName.isEmpty()) {
        // Cancelling leaves the dialog open (-1) with the name as typed, so the user can correct
        // it by hand. The OK that upload() queued is then left unused.
        QCOMPARE(result, -1);
        QVERIFY(uploadedRequests().isEmpty());
        QCOMPARE(child<QLineEdit>(&dialog, "lineEditDocumentName")->text(), name);
        return;
    }
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Document Added"));
    // One box tells that the document was added, and the extension question, where there is one,
    // makes two.
    QCOMPARE(answerer.seenTitles().size(), button.isEmpty() ? 1 : 2);
    QCOMPARE(uploadedRequests().size(), 1);
    const QJsonObject request = uploadedRequests().first();
    QCOMPARE(request.value("documentName").toString(), uploadedName);
    QCOMPARE(request.value("serialNumber").toString(), QStringLiteral("SN-1"));
    // A document belongs to an item or to an equipment code, so the member for the other is left
    // out entirely and not sent empty.
    QVERIFY(!request.contains("equipmentCode"));
    QCOMPARE(request.value("addedByAdminUserDbId").toInt(), 2);
    QCOMPARE(request.value("documentType").toString(), QStringLiteral("Design Registration Certificate"));
    QCOMPARE(request.value("documentFormat").toString(), QStringLiteral("PDF"));
    // The file's bytes travel as Base64 text inside the JSON, so the comparison shows that the
    // content arrived whole.
    QCOMPARE(request.value("blobBase64String").toString(),
             QString::fromLatin1(QByteArray("PDF-bytes").toBase64()));
    QCOMPARE(dialog.documentDbId, StoredDocumentId);
    QCOMPARE(dialog.documentName, uploadedName);
    // The address is the one the server's second answer gave for document 41, so this also shows
    // that the returned id was used to ask for the link.
    QCOMPARE(opened.urls(), QList<QUrl>{QUrl(QStringLiteral("https://files.test/doc41"))});
}

void TestSupplementaryDialogs::bothBoxesSendOnlyTheEquipmentCode()
{
    OpenedUrlRecorder opened;
    // Both presets are given, so both groups are ticked. The equipment code wins and the serial
    // number is left out of the request.
    SupplementaryDocumentDlg dialog(m_console.get(), bothVenues(), QStringLiteral("CAS1"), QStringLiteral("SN-2"));
    ModalAnswerer answerer;
    QCOMPARE(upload(dialog, makeFile("plan.pdf"), "plan.pdf", answerer), int(QDialog::Accepted));
    const QJsonObject request = uploadedRequests().value(0);
    QCOMPARE(request.value("equipmentCode").toString(), QStringLiteral("CAS1"));
    QVERIFY(!request.contains("serialNumber"));
}

void TestSupplementaryDialogs::refusalsKeepTheDialogOpen_data()
{
    QTest::addColumn<QString>("equipmentCode");
    // Holds a word for the kind of path, not a path: the test turns it into a real file, folder or
    // missing name, since the temporary folder is known at run time.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    // The file is a good one here, so the refusal can come from nothing but the missing equipment
    // code and serial number.
    QTest::newRow("not locked") << "" << "exists" << "Equipment Type Not Selected";
    QTest::newRow("no file") << "CAS1" << "missing" << "Document Doesn't Exist";
    // A folder does exist, but it is not a file to upload, so it gets the same box as a missing
    // one.
    QTest::newRow("a folder") << "CAS1" << "folder" << "Document Doesn't Exist";
    QTest::newRow("not allowed to read") << "CAS1" << "locked" << "Document Not Readable";
    QTest::newRow("reading fails") << "CAS1" << "failing" << "Document Not Readable";
}

void TestSupplementaryDialogs::refusalsKeepTheDialogOpen()
{
    QFETCH(QString, equipmentCode);
    QFETCH(QString, path);
    QFETCH(QString, title);
    if (path == QLatin1String("locked")) {
        // The superuser opens a file whatever its permissions say.
        if (::geteuid() == 0)
            QSKIP("Running as root, which may read a file without read permission");
        path = makeFile(QStringLiteral("locked.pdf"));
        // An empty set of permissions takes away reading for the owner too. The probe below
        // confirms it, since otherwise the dialog would rightly upload the file.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        QFile probe(path);
        QVERIFY2(!probe.open(QIODevice::ReadOnly), "the locked file can still be read");
    } else if (path == QLatin1String("failing")) {
        path = QString::fromLatin1(FileThatFailsToRead);
        QFile probe(path);
        QVERIFY2(QFileInfo(probe).isFile() && probe.open(QIODevice::ReadOnly),
                 qPrintable(path + QStringLiteral(" is no file that opens")));
        // The file opens but reading it gives an error, and the probe checks both. If opening
        // failed, the row would repeat the one before it and the failure during reading would go
        // untested.
        probe.readAll();
        QVERIFY2(probe.error() != QFileDevice::NoError, qPrintable(path + QStringLiteral(" can be read")));
    } else if (path == QLatin1String("exists")) {
        path = makeFile(QStringLiteral("x.pdf"));
    } else if (path == QLatin1String("folder")) {
        path = m_files.path();
    } else {
        path = m_files.filePath(QStringLiteral("missing.pdf"));
    }
    SupplementaryDocumentDlg dialog(m_console.get(), bothVenues(), equipmentCode, QString());
    ModalAnswerer answerer;
    // The OK that upload() queues closes the refusal's box here, and -1 shows that the dialog
    // stayed open behind it.
    QCOMPARE(upload(dialog, path, QFileInfo(path).fileName(), answerer), -1);
    QCOMPARE(answerer.seenTitles(), QStringList{title});
    // Counts requests of any kind, so a refusal is shown to come before the server is asked for
    // anything.
    QCOMPARE(m_server.requestCount(), 0);
}

void TestSupplementaryDialogs::unreadChoiceUploadsNothing_data()
{
    // The table to hide while the dialog is built. The row also presets a value that its list
    // would have held, so the preset cannot be found.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("equipmentCode");
    QTest::addColumn<QString>("serialNumber");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("what");
    QTest::newRow("equipment codes") << "Equipment" << "BLW" << "" << "comboBoxEquipmentCode" << "The equipment codes";
    QTest::newRow("serial numbers") << "Inventory" << "" << "SN-1" << "comboBoxSerialNumber" << "The serial numbers";
}

// A list that could not be read says so in its choice, and no document is filed under "Not
// read" in place of a code or a serial number.
void TestSupplementaryDialogs::unreadChoiceUploadsNothing()
{
    QFETCH(QString, table);
    QFETCH(QString, equipmentCode);
    QFETCH(QString, serialNumber);
    QFETCH(QString, choice);
    QFETCH(QString, what);
    ModalAnswerer answerer;
    std::unique_ptr<SupplementaryDocumentDlg> dialog;
    {
        // The table is away just while the constructor reads its lists, and is back at the end of
        // the block. The refusal tested below therefore comes from what the dialog remembers of
        // that failed read, not from a second one.
        HiddenTable hidden(*m_db, table);
        QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
        // Queued before the dialog is made, because the box opens inside the constructor and would
        // block it.
        answerer.pressButton(QMessageBox::Ok);
        dialog = std::make_unique<SupplementaryDocumentDlg>(m_console.get(), bothVenues(), equipmentCode, serialNumber);
    }
    QCOMPARE(answerer.seenTitles(), QStringList{"List Not Read"});
    QVERIFY2(answerer.seenTexts().value(0).startsWith(what + QStringLiteral(" could not be read.\n\n")),
             qPrintable(answerer.seenTexts().value(0)));
    auto *unread = child<QComboBox>(dialog.get(), qPrintable(choice));
    // "Not read" is a single entry in place of the list, so it is a text the dialog could file a
    // document under unless it knows better.
    QCOMPARE(unread->count(), 1);
    QCOMPARE(unread->currentText(), QStringLiteral("Not read"));

    const QString path = makeFile(QStringLiteral("manual.pdf"));
    child<QLineEdit>(dialog.get(), "lineEditDocumentPath")->setText(path);
    child<QLineEdit>(dialog.get(), "lineEditDocumentName")->setText(QStringLiteral("manual.pdf"));
    dialog->show();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    OpenedUrlRecorder opened;
    // Forgets the box shown during construction, so the titles compared below are those raised by
    // OK.
    answerer.clearSeen();
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(child<QDialogButtonBox>(dialog.get(), "buttonBox")->button(QDialogButtonBox::Ok));
    QCOMPARE(answerer.seenTitles(), QStringList{"Not Saved"});
    QVERIFY2(answerer.seenTexts().value(0).startsWith(what + QStringLiteral(" could not be read, so nothing was saved or sent.")),
             qPrintable(answerer.seenTexts().value(0)));
    QVERIFY(uploadedRequests().isEmpty());
    QVERIFY(dialog->isVisible());
}

void TestSupplementaryDialogs::failedUploadEndsRejected_data()
{
    QTest::addColumn<FakeReply>("reply");
    // A part of the box's text that tells what went wrong.
    QTest::addColumn<QString>("told");
    QTest::newRow("refused") << FakeReply::json(ApiEnvelope::failure("Too large")) << "Too large";
    // The body alone would pass for a stored document with the id 9. The status decides, so no id
    // is taken from it.
    QTest::newRow("transport error with a good body")
        << FakeReply::withStatus(400, ApiEnvelope::success(QJsonObject{{"supplementaryDocumentDbId", 9}}))
        << "Post Error: error code: HTTP status 400";
    // A server error leaves open whether the document was stored: the user is told what to check.
    QTest::newRow("server error with a good body")
        << FakeReply::withStatus(500, ApiEnvelope::success(QJsonObject{{"supplementaryDocumentDbId", 9}}))
        << "The document f.pdf was not confirmed";
    // The connection is lost after the server has received the document, so it may well be stored
    // although no answer came.
    QTest::newRow("dropped after the body") << FakeReply::drop() << "The document f.pdf was not confirmed";
    // The call itself succeeds with nothing in it, and an empty text is not JSON.
    QTest::newRow("empty reply") << FakeReply::ok(QByteArray()) << "Invalid Json Response";
}

void TestSupplementaryDialogs::failedUploadEndsRejected()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, told);
    // Works out from the reply which box is due. A lost connection or a status from 500 up leaves
    // the outcome open and gets "Upload Not Confirmed"; the refusal, the 400 and the empty reply
    // end as a plain "error".
    const bool unknown = reply.kind != FakeReply::Answer || reply.status >= 500;
    const QString text = uploadEndsRejected(reply, unknown ? "Upload Not Confirmed" : "error");
    // The checks inside uploadEndsRejected() end just its lambda, so the test has to stop here
    // itself or it would go on with a text that may be empty.
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(unknown ? text.startsWith(told) : text.contains(told), qPrintable(text));
    // A part of the failure that says nothing is left out, not shown as a bare label.
    QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("(Post Error|Error from server): *(\n|$)"))),
             qPrintable(text));
    QVERIFY2(text.contains(told), qPrintable(text));
}

void TestSupplementaryDialogs::storedWithoutIdIsToldAdded_data()
{
    QTest::addColumn<FakeReply>("reply");
    // A part of the box's text that tells what could not be read.
    QTest::addColumn<QString>("told");
    // The server's own words are shown to the user, even though the id that should have come with
    // them is missing.
    QTest::newRow("success without the id")
        << FakeReply::json(R"({"success": true, "message": "Stored in the archive", "resource": {}})")
        << "Stored in the archive";
    QTest::newRow("success without a resource")
        << FakeReply::json(R"({"success": true, "message": "Queued"})") << "could not be read";
    // Words of another form than a text are named, never told as no words.
    QTest::newRow("success without the id, its message a number")
        << FakeReply::json(R"({"success": true, "message": 7, "resource": {}})") << "its member message is a number";
    QTest::newRow("id that is no number")
        << FakeReply::json(ApiEnvelope::success(QJsonObject{{"supplementaryDocumentDbId", "pending"}}))
        << "could not be read";
    // Zero is a number but stands for no document in the dialog, so it cannot be taken as an id.
    QTest::newRow("id zero")
        << FakeReply::json(ApiEnvelope::success(QJsonObject{{"supplementaryDocumentDbId", 0}}))
        << "could not be read";
    // An id of another form is no document's id: never one cut to another document's.
    QTest::newRow("id with a fraction")
        << FakeReply::json(ApiEnvelope::success(QJsonObject{{"supplementaryDocumentDbId", 9.5}}))
        << "resource.supplementaryDocumentDbId";
    // 4294967305 is 2 to the power 32 plus 9, so kept in 32 bits it would become 9, again the id
    // of some other document. It is written as a floating-point literal, which holds this value
    // exactly.
    QTest::newRow("id beyond 32 bits")
        << FakeReply::json(ApiEnvelope::success(QJsonObject{{"supplementaryDocumentDbId", 4294967305.0}}))
        << "Its id 4294967305 is beyond the ids a record's link holds.";
    QTest::newRow("the document as a list")
        << FakeReply::json(ApiEnvelope::success(QJsonArray{QJsonObject{{"supplementaryDocumentDbId", 9}}}))
        << "could not be read";
}

// The server said the document was stored: an answer without its id leaves it unlinked, but is
// never told as a failed upload, which the user would make good by uploading it a second time.
void TestSupplementaryDialogs::storedWithoutIdIsToldAdded()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, told);
    // The dialog still ends rejected with one post made, as a failed upload does; the title and
    // the text are what set this case apart for the user.
    const QString text = uploadEndsRejected(reply, QStringLiteral("Document Id Not Read"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(text.startsWith(QStringLiteral("The document f.pdf was added, but the server's answer did not give its "
                                            "id, so it is neither opened nor linked here.  Find it among the item's "
                                            "supplementary documents.\n\n")),
             qPrintable(text));
    QVERIFY2(text.contains(told), qPrintable(text));
}

// A document the server stored without telling its id gives the data record no link.
void TestSupplementaryDialogs::documentWithoutIdIsNotLinked()
{
    m_server.setRoute(QStringLiteral("/api/SupplementaryDocuments"),
                      FakeReply::json(ApiEnvelope::success(QJsonObject{})));
    OpenedUrlRecorder opened;
    SupplementaryDataRecordDlg dialog(m_console.get(), bothVenues(), QStringLiteral("SN-1"));
    ModalAnswerer answerer;
    // The two queued answers still fit: the second one closes whatever box follows the upload,
    // here the one about the unread id.
    queueDocumentUpload(answerer, QStringLiteral("r.pdf"));
    child<QPushButton>(&dialog, "pushButtonAddDocument")->click();
    QVERIFY(!answerer.seenTitles().contains(QStringLiteral("Document Added")));
    QVERIFY(answerer.seenTitles().contains(QStringLiteral("Document Id Not Read")));
    QCOMPARE(child<QListView>(&dialog, "listViewSupplementaryDocuments")->model()->rowCount(), 0);
    QVERIFY(opened.urls().isEmpty());

    // Some text is needed, since a record with nothing entered is closed without being saved, and
    // the check on the mapping would then prove nothing.
    child<QPlainTextEdit>(&dialog, "plainTextEditComments")->setPlainText(QStringLiteral("t"));
    answerer.pressButton(QMessageBox::Yes);
    dialog.accept();
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM EquipmentDataRecord")), (QList<QStringList>{{"1"}}));
    QVERIFY(rows(QStringLiteral("SELECT * FROM EquipmentDataRecordItemMapping")).isEmpty());
}

void TestSupplementaryDialogs::serialNumbersWithinSight_data()
{
    QTest::addColumn<bool>("record");
    QTest::addColumn<QList<int>>("seen");
    QTest::addColumn<QStringList>("serials");
    // Both dialogs are held to the same lists, so the rows are made once for each, with the dialog
    // named in the row's tag.
    for (bool record : {false, true}) {
        const char *dialog = record ? "data record" : "document";
        // A spare (SN-2) may go to any venue of the user's.
        QTest::addRow("%s, venues 12 and 14", dialog) << record << QList<int>{12, 14} << QStringList{"SN-1", "SN-2"};
        // Venue 14 holds SN-1 in the archive table alone, and having stood there does not bring an
        // item into sight.
        QTest::addRow("%s, venue 14, where SN-1 stood", dialog) << record << QList<int>{14} << QStringList{"SN-2"};
        QTest::addRow("%s, venue 20", dialog) << record << QList<int>{20} << QStringList{"SN-2", "SN-3"};
        // With no venue in sight not even the spare is offered, as there is no place of the user's
        // it could go to.
        QTest::addRow("%s, no venue", dialog) << record << QList<int>{} << QStringList{};
    }
}

// The serial numbers offered are those of the items standing at a venue the user may see, and
// the spares: nothing is written about an item of another venue.
void TestSupplementaryDialogs::serialNumbersWithinSight()
{
    QFETCH(bool, record);
    QFETCH(QList<int>, seen);
    QFETCH(QStringList, serials);
    ModalAnswerer answerer;
    std::unique_ptr<QDialog> dialog;
    // Both dialogs are given SN-1 as a preset, whether or not it is in sight, so the rows without
    // it also show that a preset does not add itself to the list.
    if (record)
        dialog = std::make_unique<SupplementaryDataRecordDlg>(m_console.get(), venuesSeen(seen), QStringLiteral("SN-1"));
    else
        dialog = std::make_unique<SupplementaryDocumentDlg>(m_console.get(), venuesSeen(seen), QString(),
                                                            QStringLiteral("SN-1"));
    // Nothing was queued: a list that is short or empty because of what the user may see is not
    // reported as a list that failed to be read.
    QCOMPARE(answerer.seenTitles(), QStringList());
    auto *choice = child<QComboBox>(dialog.get(), "comboBoxSerialNumber");
    QStringList offered;
    for (int i = 0; i < choice->count(); ++i)
        offered << choice->itemText(i);
    offered.sort();
    QCOMPARE(offered, serials);
}

// The windows a data record opens keep to the venues it was given: the finder lists no fault of
// a venue out of sight, the document's list no item of one.
void TestSupplementaryDialogs::recordLinksOnlyWhatIsWithinSight()
{
    SupplementaryDataRecordDlg dialog(m_console.get(), venuesSeen({12}), QStringLiteral("SN-1"));
    QStringList faultsListed;
    QStringList serialsListed;
    ModalAnswerer answerer;
    answerer.handle([&](QWidget *widget) {
        const QAbstractItemModel *faults = child<QTableView>(widget, "tableViewFaults")->model();
        // Column 5 holds a fault's comments, which tell the two faults of the fixture apart.
        for (int row = 0; row < faults->rowCount(); ++row)
            faultsListed << faults->index(row, 5).data().toString();
        // Closes the finder after the handler has returned and without a choice, so nothing is
        // linked.
        TARN_CALL_BY_NAME(widget, "reject", Qt::QueuedConnection);
    });
    child<QPushButton>(&dialog, "pushButtonLinkFault")->click();
    // SN-1 also has the fault "Blower noisy" at venue 14. It is missing here because the record
    // was given venue 12 alone and hands that on to the finder.
    QCOMPARE(faultsListed, QStringList{"Seam split"});
    answerer.handle([&](QWidget *widget) {
        auto *choice = child<QComboBox>(widget, "comboBoxSerialNumber");
        for (int i = 0; i < choice->count(); ++i)
            serialsListed << choice->itemText(i);
        TARN_CALL_BY_NAME(widget, "reject", Qt::QueuedConnection);
    });
    child<QPushButton>(&dialog, "pushButtonAddDocument")->click();
    serialsListed.sort();
    QCOMPARE(serialsListed, (QStringList{"SN-1", "SN-2"}));
    // Both handlers were used, so both windows did open. SN-3, at venue 20, is kept out of the
    // document's list in the same way as the other venue's fault.
    QCOMPARE(answerer.pendingCount(), 0);
}

void TestSupplementaryDialogs::documentAndTwoFaultsAreLinked()
{
    OpenedUrlRecorder opened;
    SupplementaryDataRecordDlg dialog(m_console.get(), bothVenues(), QStringLiteral("SN-1"));
    auto *serials = child<QComboBox>(&dialog, "comboBoxSerialNumber");
    QCOMPARE(serials->currentText(), QStringLiteral("SN-1"));
    // A record opened for an item keeps to it: the choice is shown but cannot be changed, so links
    // already made cannot end up under another item.
    QVERIFY(!serials->isEnabled());
    dialog.show();
    TARN_VERIFY_READS_WHOLE(&dialog);

    ModalAnswerer answerer;
    queueDocumentUpload(answerer, QStringLiteral("repair.pdf"));
    child<QPushButton>(&dialog, "pushButtonAddDocument")->click();
    // The upload dialog opened from the record takes over the record's serial number, though the
    // handler fills in just the path and the name.
    QCOMPARE(uploadedRequests().value(0).value("serialNumber").toString(), QStringLiteral("SN-1"));
    QCOMPARE(child<QListView>(&dialog, "listViewSupplementaryDocuments")->model()->index(0, 0).data().toString(),
             QStringLiteral("repair.pdf"));

    // The finder lists the newest fault first: venue 12's, then venue 14's; both are picked.
    answerer.handle([](QWidget *widget) {
        auto *view = child<QTableView>(widget, "tableViewFaults");
        for (int row = 0; row < view->model()->rowCount(); ++row)
            view->selectionModel()->select(view->model()->index(row, 2),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        TARN_CALL_BY_NAME(widget, "accept", Qt::QueuedConnection);
    });
    child<QPushButton>(&dialog, "pushButtonLinkFault")->click();
    const QAbstractItemModel *faults = child<QListView>(&dialog, "listViewFaults")->model();
    QCOMPARE(faults->rowCount(), 2);
    // The entry is the fault's time in Qt's default text form followed by its comments. The
    // settings were cleared in init(), so there is no clock offset and the stored 08:00 is shown
    // as 08:00.
    QCOMPARE(faults->index(0, 0).data().toString(),
             QDateTime(QDate(2024, 3, 1), QTime(8, 0)).toString() + QStringLiteral(" Seam split"));
    child<QLineEdit>(&dialog, "lineEditSummary")->setText(QStringLiteral("Repair"));

    answerer.pressButton(QMessageBox::Yes);
    // Set aside from the default 0 for the same reason as in upload(), so Accepted can come from
    // nothing but this call.
    dialog.setResult(-1);
    dialog.accept();
    QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Save Changes"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QList<QStringList> records = rows(QStringLiteral(
        "SELECT equipmentDataRecordDbId, serialNumber, addedByAdminUserDbId, summary, text FROM EquipmentDataRecord"));
    QCOMPARE(records.size(), 1);
    // The first column is an id the database gives out, so it is left out of the comparison and
    // used below to find the links. The comments left blank are stored as an empty text, not as
    // null.
    QCOMPARE(records.first().mid(1), (QStringList{"SN-1", "2", "Repair", ""}));
    const QString id = records.first().first();
    // One row for each link, the document first and then the faults in the order picked. A row
    // fills in either the document's id or the pair of venue and fault id: 12 and 5, then 14 and
    // 6. The venue is needed because faults are kept in a table per venue.
    QCOMPARE(rows(QStringLiteral("SELECT equipmentDataRecordDbId, supplementaryDocumentDbId, faultTableId, "
                                 "inventoryFaultDbId FROM EquipmentDataRecordItemMapping "
                                 "ORDER BY equipmentDataRecordItemMappingDbId")),
             (QList<QStringList>{{id, "41", "NULL", "NULL"}, {id, "NULL", "12", "5"}, {id, "NULL", "14", "6"}}));
}

void TestSupplementaryDialogs::commentsOnlyWriteNoMapping()
{
    SupplementaryDataRecordDlg dialog(m_console.get(), bothVenues(), QStringLiteral("SN-2"));
    child<QPlainTextEdit>(&dialog, "plainTextEditComments")->setPlainText(QStringLiteral("Checked"));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Yes);
    dialog.setResult(-1);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(answerer.seenTitles(), QStringList{"Save Changes"});
    QCOMPARE(rows(QStringLiteral("SELECT serialNumber, text FROM EquipmentDataRecord")),
             (QList<QStringList>{{"SN-2", "Checked"}}));
    // A record may stand without links, and none of its empty lists leaves a row behind.
    QVERIFY(rows(QStringLiteral("SELECT * FROM EquipmentDataRecordItemMapping")).isEmpty());
}

void TestSupplementaryDialogs::nothingIsWrittenWithoutASave_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<bool>("editComments");
    // An empty text means that no question is expected and the window simply closes.
    QTest::addColumn<QString>("expectedQuestion");
    // A date alone is no record: nothing was entered to keep.
    QTest::newRow("date only") << "" << false << "";
    // A summary is trimmed before it counts as entered, so spaces alone leave the record empty.
    QTest::newRow("date and a summary of only spaces") << "   " << false << "";
    QTest::newRow("summary, answered No") << "Only this" << false << "Save Changes";
    QTest::newRow("comments, answered No") << "Only this" << true << "Save Changes";
}

void TestSupplementaryDialogs::nothingIsWrittenWithoutASave()
{
    QFETCH(QString, summary);
    QFETCH(bool, editComments);
    QFETCH(QString, expectedQuestion);
    SupplementaryDataRecordDlg dialog(m_console.get(), bothVenues(), QStringLiteral("SN-2"));
    child<QLineEdit>(&dialog, "lineEditSummary")->setText(summary);
    // The date is set in all the rows, so the ones without a question show that changing it is not
    // enough to make a record.
    child<QDateTimeEdit>(&dialog, "dateTimeEdit")->setDateTime(QDateTime(QDate(2024, 1, 1), QTime(9, 0)));
    if (editComments)
        child<QPlainTextEdit>(&dialog, "plainTextEditComments")->setPlainText(QStringLiteral("x"));
    ModalAnswerer answerer;
    // Queued for the rows without a question too, where it is left unused, so a question that
    // should not come would show up in the titles and not block the test.
    answerer.pressButton(QMessageBox::No);
    dialog.setResult(-1);
    dialog.accept();
    // Answering No closes the window as a finished one; the missing row in the table tells that
    // nothing was saved.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(answerer.seenTitles(), expectedQuestion.isEmpty() ? QStringList() : QStringList{expectedQuestion});
    QVERIFY(rows(QStringLiteral("SELECT * FROM EquipmentDataRecord")).isEmpty());
}

void TestSupplementaryDialogs::typedRecordIsSavedOrRefused_data()
{
    QTest::addColumn<QString>("serialNumber");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<QStringList>>("stored");
    // What the user typed is asked about and saved, never closed away without a word.
    QTest::newRow("only a summary") << "SN-2" << "Seam checked" << QStringList{"Save Changes"}
                                    << QList<QStringList>{{"SN-2", "Seam checked", ""}};
    // The item is the record's key: a serial number the list does not hold leaves none, and
    // no record is stored without one.
    QTest::newRow("no serial number") << "SN-9" << "Seam checked" << QStringList{"Serial Number Missing"}
                                      << QList<QStringList>{};
}

void TestSupplementaryDialogs::typedRecordIsSavedOrRefused()
{
    QFETCH(QString, serialNumber);
    QFETCH(QString, summary);
    QFETCH(QStringList, titles);
    QFETCH(QList<QStringList>, stored);
    SupplementaryDataRecordDlg dialog(m_console.get(), bothVenues(), serialNumber);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Typed through the window and not set on the field, so the dialog sees the edits as it would
    // from a user.
    UserDuringWork::typeText(child<QLineEdit>(&dialog, "lineEditSummary"), summary);
    ModalAnswerer answerer;
    // The answer follows from the box expected: Yes to the question, OK to a refusal.
    answerer.pressButton(titles.first() == QLatin1String("Save Changes") ? QMessageBox::Yes : QMessageBox::Ok);
    dialog.setResult(-1);
    UserDuringWork::click(child<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Ok));
    QCOMPARE(answerer.seenTitles(), titles);
    QCOMPARE(rows(QStringLiteral("SELECT serialNumber, summary, text FROM EquipmentDataRecord")), stored);
    // A refusal keeps the window open with what was typed.
    QCOMPARE(dialog.isVisible(), stored.isEmpty());
    QCOMPARE(dialog.result(), stored.isEmpty() ? -1 : int(QDialog::Accepted));
    QCOMPARE(child<QLineEdit>(&dialog, "lineEditSummary")->text(), summary);
    // The refusal has to name the field that is missing, so the user knows what to fill in.
    if (stored.isEmpty())
        QVERIFY2(answerer.seenTexts().value(0).contains(QStringLiteral("\"Serial Number\"")),
                 qPrintable(answerer.seenTexts().value(0)));
}

void TestSupplementaryDialogs::unreadSerialKeepsNoRecord_data()
{
    // The button that is pressed, by its object name, with an empty text for the dialog's own OK.
    QTest::addColumn<QString>("button");
    QTest::newRow("ok") << "";
    QTest::newRow("add document") << "pushButtonAddDocument";
    QTest::newRow("link fault") << "pushButtonLinkFault";
}

// Serial numbers that could not be read leave "Not read" in the choice: no record is kept for
// it, and no document or fault is looked for under it.
void TestSupplementaryDialogs::unreadSerialKeepsNoRecord()
{
    QFETCH(QString, button);
    ModalAnswerer answerer;
    std::unique_ptr<SupplementaryDataRecordDlg> dialog;
    {
        // As with the upload dialog, the table is back before a button is pressed, so the refusal
        // rests on the failed read the window remembers.
        HiddenTable hidden(*m_db, QStringLiteral("Inventory"));
        QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
        answerer.pressButton(QMessageBox::Ok);
        dialog = std::make_unique<SupplementaryDataRecordDlg>(m_console.get(), bothVenues(), QStringLiteral("SN-1"));
    }
    QCOMPARE(answerer.seenTitles(), QStringList{"List Not Read"});
    QCOMPARE(child<QComboBox>(dialog.get(), "comboBoxSerialNumber")->currentText(), QStringLiteral("Not read"));

    // Something is entered, so OK would have a record to save and cannot pass by finding the
    // window empty.
    child<QPlainTextEdit>(dialog.get(), "plainTextEditComments")->setPlainText(QStringLiteral("Checked"));
    dialog->show();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    // The answer of a user who saves, or leaves what opens.
    answerer.clearSeen();
    answerer.pressButton(QMessageBox::Yes);
    UserDuringWork::click(button.isEmpty() ? child<QDialogButtonBox>(dialog.get(), "buttonBox")->button(QDialogButtonBox::Ok)
                                           : child<QPushButton>(dialog.get(), qPrintable(button)));
    QCOMPARE(answerer.seenTitles(), QStringList{"Not Saved"});
    QVERIFY2(answerer.seenTexts().value(0).startsWith(QStringLiteral("The serial numbers could not be read")),
             qPrintable(answerer.seenTexts().value(0)));
    QVERIFY(rows(QStringLiteral("SELECT * FROM EquipmentDataRecord")).isEmpty());
    QVERIFY(dialog->isVisible());
}

void TestSupplementaryDialogs::clockOffsetTurnsLocalIntoUtc_data()
{
    // The number of seconds to add to local time to get UTC, so it is negative where the clock is
    // ahead.
    QTest::addColumn<int>("offsetSeconds");
    QTest::addColumn<QString>("storedUtc");
    QTest::newRow("no offset measured") << 0 << "2024-05-06 10:00";
    // 10:00 less 36000 seconds, which is ten hours, is midnight of the same day.
    QTest::newRow("ten hours ahead of UTC") << -36000 << "2024-05-06 00:00";
    // 46800 seconds are thirteen hours, so 10:00 on 6 May becomes 21:00 on 5 May: the date has to
    // move along with the time.
    QTest::newRow("thirteen hours ahead, across midnight") << -46800 << "2024-05-05 21:00";
    QTest::newRow("behind UTC") << 18000 << "2024-05-06 15:00";
}

// The login keeps the measured offset in the shared settings scope, not the program's own.
void TestSupplementaryDialogs::clockOffsetTurnsLocalIntoUtc()
{
    QFETCH(int, offsetSeconds);
    QFETCH(QString, storedUtc);
    QSettings(QStringLiteral("Vornholm"), QStringLiteral("TARN"))
        .setValue(QStringLiteral("TimeDiff_Sec_From_UTC"), offsetSeconds);
    // A value in the program's own scope is not the measured one and must not be used.
    QSettings().setValue(QStringLiteral("TimeDiff_Sec_From_UTC"), 7200);
    SupplementaryDataRecordDlg dialog(m_console.get(), bothVenues(), QStringLiteral("SN-1"));
    child<QDateTimeEdit>(&dialog, "dateTimeEdit")->setDateTime(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
    child<QPlainTextEdit>(&dialog, "plainTextEditComments")->setPlainText(QStringLiteral("t"));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Yes);
    dialog.accept();
    // Formatted down to the minute, the accuracy the table of expected times is written in.
    QCOMPARE(rows(QStringLiteral("SELECT DATE_FORMAT(addedDateTimeUTC, '%Y-%m-%d %H:%i') FROM EquipmentDataRecord")),
             (QList<QStringList>{{storedUtc}}));
}

// A record the database refuses (a summary longer than its column) is reported and the
// dialog stays open with what was typed.
void TestSupplementaryDialogs::failingRecordKeepsTheDialogOpen()
{
    SupplementaryDataRecordDlg dialog(m_console.get(), bothVenues(), QStringLiteral("SN-1"));
    const QString tooLong(300, QLatin1Char('s'));
    child<QLineEdit>(&dialog, "lineEditSummary")->setText(tooLong);
    child<QPlainTextEdit>(&dialog, "plainTextEditComments")->setPlainText(QStringLiteral("typed"));
    ModalAnswerer answerer;
    // Two boxes are expected in this order: Yes to the question, then OK to the report of the
    // failure.
    answerer.pressButton(QMessageBox::Yes);
    answerer.pressButton(QMessageBox::Ok);
    dialog.setResult(-1);
    dialog.accept();
    QCOMPARE(answerer.seenTitles(), (QStringList{"Save Changes", "Error Adding"}));
    QCOMPARE(answerer.seenTexts().last(), QStringLiteral("Error adding EquipmentDataRecord."));
    QCOMPARE(dialog.result(), -1);
    QVERIFY(rows(QStringLiteral("SELECT * FROM EquipmentDataRecord")).isEmpty());
    // The comments are good and stay in their field, so the user shortens the summary and does not
    // type the rest again.
    QCOMPARE(child<QPlainTextEdit>(&dialog, "plainTextEditComments")->toPlainText(), QStringLiteral("typed"));
}

void TestSupplementaryDialogs::failingMappingLeavesNoRecord()
{
    // The uploaded document is opened for a look, as it would be in the viewer.
    OpenedUrlRecorder opened;
    SupplementaryDataRecordDlg dialog(m_console.get(), bothVenues(), QStringLiteral("SN-1"));
    ModalAnswerer answerer;
    queueDocumentUpload(answerer, QStringLiteral("r.pdf"));
    child<QPushButton>(&dialog, "pushButtonAddDocument")->click();
    child<QLineEdit>(&dialog, "lineEditSummary")->setText(QStringLiteral("Kept typed"));
    // Takes the mapping table away after the upload. The record itself could still be stored, and
    // the link that belongs to it is what fails.
    execute(QStringLiteral("RENAME TABLE EquipmentDataRecordItemMapping TO MappingAway"));
    // Set straight after the rename and before the next check, so that cleanup() renames the table
    // back however the test ends.
    m_mappingRenamed = true;
    answerer.clearSeen();
    answerer.pressButton(QMessageBox::Yes);
    answerer.pressButton(QMessageBox::Ok);
    dialog.setResult(-1);
    dialog.accept();
    QCOMPARE(answerer.seenTitles(), (QStringList{"Save Changes", "Error Adding Mapping"}));
    QVERIFY(answerer.seenTexts().last().startsWith(
        QStringLiteral("Error adding EquipmentDataRecordItemMapping Entries.\n\n")));
    QCOMPARE(dialog.result(), -1);
    // The record and its links are stored together or not at all: a record left behind here would
    // be stored a second time when the user presses OK again.
    QVERIFY(rows(QStringLiteral("SELECT * FROM EquipmentDataRecord")).isEmpty());
    QCOMPARE(child<QLineEdit>(&dialog, "lineEditSummary")->text(), QStringLiteral("Kept typed"));
    // The document is already on the server, so its entry has to stay in the list, or the user
    // would have to upload it again to link it.
    QCOMPARE(child<QListView>(&dialog, "listViewSupplementaryDocuments")->model()->rowCount(), 1);

    // Once the table is back, OK again stores the record with its link.
    execute(QStringLiteral("RENAME TABLE MappingAway TO EquipmentDataRecordItemMapping"));
    // Cleared as soon as the table has its name back, since renaming it a second time in cleanup()
    // would fail.
    m_mappingRenamed = false;
    answerer.pressButton(QMessageBox::Yes);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(rows(QStringLiteral("SELECT summary FROM EquipmentDataRecord")), (QList<QStringList>{{"Kept typed"}}));
    QCOMPARE(rows(QStringLiteral("SELECT supplementaryDocumentDbId FROM EquipmentDataRecordItemMapping")),
             (QList<QStringList>{{"41"}}));
}

namespace {

// A fixed time, so that two windows filled by fillRecord() can hold the very same record, and a
// change of one hour can be measured against it.
const QDateTime RecordTime(QDate(2024, 6, 1), QTime(10, 30));

// Sets the three values a user can change. Called twice with the same text, it gives records that
// differ in nothing but their ids.
void fillRecord(SupplementaryDataRecordDlg &dialog, const QString &text)
{
    child<QDateTimeEdit>(&dialog, "dateTimeEdit")->setDateTime(RecordTime);
    child<QLineEdit>(&dialog, "lineEditSummary")->setText(QStringLiteral("Seam fixed"));
    child<QPlainTextEdit>(&dialog, "plainTextEditComments")->setPlainText(text);
}

void pressOk(SupplementaryDataRecordDlg &dialog)
{
    // Presses the real button, so the window has to be shown first; the tests that use this wait
    // until it is exposed.
    UserDuringWork::click(child<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Ok));
}

} // namespace

void TestSupplementaryDialogs::savedRecordIsNotSavedAgain_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("told");
    // Hours since the time stored first, then the summary and the text. The tests below also type
    // the changed value from here.
    QTest::addColumn<QStringList>("storedRecord");
    QTest::addColumn<QList<QStringList>>("storedLinks");
    // This window's OK reached the server's COMMIT, whose answer never came back: the user
    // was told that it may have been saved, and presses OK again, with the window as it was
    // or after changing one of its values (the item is fixed: its box is disabled). The
    // record as stored: its time (one hour on when changed), summary and text.
    const QStringList asFirstSaved{"0", "Seam fixed", "Stitched"};
    QTest::newRow("unchanged") << "" << "Already Saved" << asFirstSaved << QList<QStringList>{};
    QTest::newRow("a document linked")
        << "document" << "Earlier Save Corrected" << asFirstSaved
        << QList<QStringList>{{"41", "NULL", "NULL"}};
    QTest::newRow("a fault linked")
        << "fault" << "Earlier Save Corrected" << asFirstSaved
        << QList<QStringList>{{"NULL", "12", "5"}};
    QTest::newRow("the text changed") << "text" << "Earlier Save Corrected"
                                      << QStringList{"0", "Seam fixed", "Stitched twice"}
                                      << QList<QStringList>{};
    QTest::newRow("the summary changed") << "summary" << "Earlier Save Corrected"
                                         << QStringList{"0", "Seam redone", "Stitched"}
                                         << QList<QStringList>{};
    QTest::newRow("the time changed") << "time" << "Earlier Save Corrected"
                                      << QStringList{"1", "Seam fixed", "Stitched"}
                                      << QList<QStringList>{};
}

void TestSupplementaryDialogs::savedRecordIsNotSavedAgain()
{
    QFETCH(QString, change);
    QFETCH(QString, told);
    QFETCH(QStringList, storedRecord);
    QFETCH(QList<QStringList>, storedLinks);
    // This window's console connection goes through a proxy that can lose an answer.
    MysqlDropProxy proxy(m_db->host(), m_db->port());
    QVERIFY(proxy.isListening());
    DeploymentConfig::instance().setValue(QStringLiteral("consoleDatabase/ConsoleDbPort"),
                                          QString::number(proxy.port()));
    TARNConsoleDB_Public viaProxy{QLatin1String(TARNConsoleDB_Public::MySQLServer)};
    // Puts the usual port back at once. viaProxy has connected by then and keeps its way through
    // the proxy, while connections made later go straight to the database.
    m_db->configureConsoleDeployment();
    QVERIFY2(viaProxy.db.isOpen(), qPrintable(viaProxy.lastError));
    SupplementaryDataRecordDlg dialog(&viaProxy, bothVenues(), QStringLiteral("SN-1"));
    fillRecord(dialog, QStringLiteral("Stitched"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // The first COMMIT is carried out and answered by the server, but the answer is held back from
    // the client. The record is therefore stored, while the window sees a lost connection.
    proxy.dropAt(QStringLiteral("query: COMMIT"), 1, MysqlDropProxy::Drop::AfterAnswer);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Yes);
    answerer.pressButton(QMessageBox::Ok);
    pressOk(dialog);
    QVERIFY(proxy.hasDropped());
    QCOMPARE(answerer.seenTitles(), (QStringList{"Save Changes", "Error Adding"}));
    // The window cannot know whether the COMMIT took effect, so it must not say that the record
    // was not saved.
    QVERIFY2(answerer.seenTexts().last().contains(QStringLiteral("may have been saved")),
             qPrintable(answerer.seenTexts().last()));
    QVERIFY(dialog.isVisible());
    // Read past the proxy: the record is there once although the window was told of an error. Its
    // id and stored time are kept to show that the second OK works on this same row.
    const QList<QStringList> first = rows(QStringLiteral(
        "SELECT equipmentDataRecordDbId, DATE_FORMAT(addedDateTimeUTC, '%Y-%m-%d %H:%i:%s') FROM "
        "EquipmentDataRecord"));
    QCOMPARE(first.size(), 1);

    OpenedUrlRecorder opened;
    if (change == QLatin1String("document")) {
        // Queues the answers for the upload dialog and its box ahead of the ones for the second
        // OK, in the order the windows appear.
        queueDocumentUpload(answerer, QStringLiteral("repair.pdf"));
        child<QPushButton>(&dialog, "pushButtonAddDocument")->click();
    } else if (change == QLatin1String("fault")) {
        // The finder lists venue 12's fault first; only it is picked.
        answerer.handle([](QWidget *widget) {
            auto *view = child<QTableView>(widget, "tableViewFaults");
            view->selectionModel()->select(view->model()->index(0, 2),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
            TARN_CALL_BY_NAME(widget, "accept", Qt::QueuedConnection);
        });
        child<QPushButton>(&dialog, "pushButtonLinkFault")->click();
        QCOMPARE(child<QListView>(&dialog, "listViewFaults")->model()->rowCount(), 1);
    } else if (change == QLatin1String("text")) {
        // The expected stored text is also what is typed, so the row of the table is the single
        // place that holds it.
        child<QPlainTextEdit>(&dialog, "plainTextEditComments")->setPlainText(storedRecord.at(2));
    } else if (change == QLatin1String("summary")) {
        child<QLineEdit>(&dialog, "lineEditSummary")->setText(storedRecord.at(1));
    } else if (change == QLatin1String("time")) {
        // 3600 seconds are one hour, which the query below gives as the "1" of the expected
        // record.
        child<QDateTimeEdit>(&dialog, "dateTimeEdit")->setDateTime(RecordTime.addSecs(3600));
    }

    answerer.clearSeen();
    // The same two answers as for the first OK, but the second box should now report what became
    // of the earlier save.
    answerer.pressButton(QMessageBox::Yes);
    answerer.pressButton(QMessageBox::Ok);
    pressOk(dialog);
    QCOMPARE(answerer.seenTitles(), (QStringList{"Save Changes", told}));
    QVERIFY2(answerer.seenTexts().last().contains(change.isEmpty() ? QStringLiteral("already saved")
                                                                   : QStringLiteral("stored after all")),
             qPrintable(answerer.seenTexts().last()));
    // The record is there once, as the window shows it, and the window, its work done, is
    // closed.
    QCOMPARE(rows(QStringLiteral("SELECT equipmentDataRecordDbId, TIMESTAMPDIFF(HOUR, '%1', "
                                 "addedDateTimeUTC), summary, text FROM EquipmentDataRecord")
                      .arg(first.first().at(1))),
             (QList<QStringList>{QStringList{first.first().first()} + storedRecord}));
    QCOMPARE(rows(QStringLiteral("SELECT supplementaryDocumentDbId, faultTableId, inventoryFaultDbId "
                                 "FROM EquipmentDataRecordItemMapping WHERE equipmentDataRecordDbId = %1")
                      .arg(first.first().first())),
             storedLinks);
    // Counts the links of the whole table as well, so none can have been left under another
    // record.
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM EquipmentDataRecordItemMapping")),
             (QList<QStringList>{{QString::number(storedLinks.size())}}));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The window closes here although its first OK failed, since the user has nothing left to do.
    QVERIFY(!dialog.isVisible());
}

void TestSupplementaryDialogs::anotherWindowsRecordIsNoReasonNotToSave_data()
{
    QTest::addColumn<QString>("otherText");
    // Another window (another administrator) saved a record of the item meanwhile: this
    // window's OK is a request of its own, and its record is saved too.
    QTest::newRow("the very same record") << "Stitched";
    QTest::newRow("a record differing only in its text") << "Glued";
}

void TestSupplementaryDialogs::anotherWindowsRecordIsNoReasonNotToSave()
{
    QFETCH(QString, otherText);
    ModalAnswerer answerer;
    {
        // The first window lives in this block and is gone before the second is made, so what the
        // second one finds of it can come from the database alone.
        SupplementaryDataRecordDlg other(m_console.get(), bothVenues(), QStringLiteral("SN-1"));
        fillRecord(other, otherText);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        answerer.pressButton(QMessageBox::Yes);
        pressOk(other);
        QCOMPARE(other.result(), int(QDialog::Accepted));
    }
    SupplementaryDataRecordDlg dialog(m_console.get(), bothVenues(), QStringLiteral("SN-1"));
    fillRecord(dialog, QStringLiteral("Stitched"));
    // The second window has not tried to save before, so an equal record in the table must not be
    // taken for an earlier save of its own.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    answerer.clearSeen();
    answerer.pressButton(QMessageBox::Yes);
    pressOk(dialog);
    QCOMPARE(answerer.seenTitles(), QStringList{"Save Changes"});
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Two rows in the order they were saved, also where both say "Stitched": records are told
    // apart by the attempt that stored them, not by what is in them.
    QCOMPARE(rows(QStringLiteral("SELECT text FROM EquipmentDataRecord ORDER BY equipmentDataRecordDbId")),
             (QList<QStringList>{{otherText}, {"Stitched"}}));
}

void TestSupplementaryDialogs::consoleDatabaseMadeBeforeTheTable_data()
{
    QTest::addColumn<bool>("accountMayCreate");
    QTest::newRow("an account that may create tables") << true;
    QTest::newRow("the consoles' own account, which may not") << false;
}

void TestSupplementaryDialogs::consoleDatabaseMadeBeforeTheTable()
{
    QFETCH(bool, accountMayCreate);
    // The console database was set up before the table of write attempts existed; the
    // window's connection is made after that.
    m_console.reset();
    execute(QStringLiteral("DROP TABLE WriteAttempt"));
    if (accountMayCreate) {
        DeploymentConfig &config = DeploymentConfig::instance();
        // Gives the program the test database's own account as its second one, which may create
        // the missing table. Without these two values just the consoles' account is left.
        config.setValue(QLatin1String(TARNConsoleDB_Public::SyncUserKey), m_db->user());
        config.setValue(QLatin1String(TARNConsoleDB_Public::SyncPasswordKey), m_db->password());
    }
    TARNConsoleDB_Public connection{QLatin1String(TARNConsoleDB_Public::MySQLServer)};
    QVERIFY2(connection.db.isOpen(), qPrintable(connection.lastError));
    SupplementaryDataRecordDlg dialog(&connection, bothVenues(), QStringLiteral("SN-1"));
    fillRecord(dialog, QStringLiteral("Stitched"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Yes);
    // Used in the second row alone, where the save fails. In the first row the single title shows
    // that no second box came up.
    answerer.pressButton(QMessageBox::Ok);
    pressOk(dialog);

    if (accountMayCreate) {
        // The table was made when the window connected: the record is saved, its attempt noted.
        QCOMPARE(answerer.seenTitles(), QStringList{"Save Changes"});
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(rows(QStringLiteral("SELECT summary, text FROM EquipmentDataRecord")),
                 (QList<QStringList>{{"Seam fixed", "Stitched"}}));
        // The join counts attempts that hold the id of the stored record, so 1 means that the
        // attempt was noted and points at that record.
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM WriteAttempt JOIN EquipmentDataRecord ON "
                                     "storedId = equipmentDataRecordDbId")),
                 (QList<QStringList>{{"1"}}));
        return;
    }
    // Nothing is saved, the window stays open with what was typed, and the box says what is
    // missing and what to run.
    QCOMPARE(answerer.seenTitles(), (QStringList{"Save Changes", "Error Adding"}));
    // What to run may stand in the box's details.
    const QString text = answerer.seenTexts().last() + QLatin1Char('\n') + answerer.seenDetails().last();
    for (const QString &told : {QStringLiteral("This database has no table WriteAttempt"),
                                QStringLiteral("may not create it, so nothing was saved"),
                                QStringLiteral("run database/schema/console.sql on it"),
                                WriteAttemptTable::createStatement()})
        QVERIFY2(text.contains(told), qPrintable(text));
    // The statement to run stands whole in the details, none of it in the summary, also on this
    // screen, smaller than the program's smallest: copied from either, it is never cut.
    QVERIFY2(answerer.seenDetails().last().contains(WriteAttemptTable::createStatement() + QLatin1Char(';')),
             qPrintable(answerer.seenDetails().last()));
    // Looks for the statement line by line, trimmed, so that a part of it in the summary is found
    // even if the indentation was changed.
    for (const QString &line : WriteAttemptTable::createStatement().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        QVERIFY2(!answerer.seenTexts().last().contains(line.trimmed()), qPrintable(answerer.seenTexts().last()));
    QVERIFY(dialog.isVisible());
    // The missing table stops the save before a record is written: without a noted attempt, a
    // later OK could not tell whether the record was already there.
    QVERIFY(rows(QStringLiteral("SELECT * FROM EquipmentDataRecord")).isEmpty());
}

// Starts the class in the program's test set-up. The include after it brings in the generated code
// that lists the private slots, through which QTest finds the tests and their data tables by name.
TARN_TEST_MAIN(TestSupplementaryDialogs)
#include "tst_SupplementaryDialogs.moc"
