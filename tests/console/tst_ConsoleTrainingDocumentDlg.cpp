/*
 * Drives ConsoleTrainingDocumentDlg as a user would, by finding its controls by object name,
 * filling them and pressing its buttons, and judges it by the boxes it shows and the requests a
 * fake server receives. The dialog is opened empty, preset for an equipment type, or with the id
 * of a stored document. Its constructor already reads from the server, so routes, time zone and
 * any expected answers to boxes must be set up before it. Releasing posts a new entry and, for a
 * stored document, then archives the old one. Many tests prove that nothing is sent when something
 * was declined or could not be read.
 */
#include "ConsoleDialogFixture.h"
#include "ConsoleTrainingDocumentDlg.h"
#include "CutOffControls.h"
#include "FailedCallReplies.h"
#include "LocalTimeZone.h"
#include "ModalAnswerer.h"
#include "NotReadMarkText.h"
#include "OpenedUrlRecorder.h"
#include "QtAppTestMain.h"
#include "TARNCommonFolders.h"
#include "UserDuringWork.h"

#include <QFile>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <optional>

// Lets replies be stored as a column of a test table, which needs the type to be known to Qt's
// meta-type system.
Q_DECLARE_METATYPE(FakeReply)

using namespace ConsoleDialogFixture;

namespace {

// The tests use these two both to set the server's replies and to pick requests out of its record,
// so the constants tie the expected count to the right call.
const char *const AddPath = "/api/TrainingDocuments/AddTrainingDocument";
const char *const ArchivePath = "/api/TrainingDocuments/changeTrainingDocumentCurrentStatus";

// Ids are given by position, starting at 1. For the list set in init() this makes "Floor Staff" 2
// and "Duty Manager" 3, numbers that the tests below compare with directly.
QByteArray staffTypes(const QStringList &names)
{
    QJsonArray types;
    for (int i = 0; i < names.size(); ++i)
        types.append(QJsonObject{{"staffTypeDbId", i + 1}, {"staffType", names.at(i)}});
    return QJsonDocument(QJsonObject{{"success", true}, {"staffTypes", types}}).toJson();
}

// An empty url means that the document is a stored file named by path, a null equipmentCode that
// it belongs to no equipment, and country 0 to no country. The default date is today, so that a
// replacement does not bring up the question about an old release date.
QByteArray storedDocument(const QString &url, const QString &path, const QJsonValue &equipmentCode, int country,
                          const QString &date = QDate::currentDate().toString("yyyy-MM-ddT08:00:00"))
{
    return envelope(QJsonObject{{"docName", "Blower safety"}, {"releaseDateUTC", date}, {"version", "2.1"},
                                {"trainingDocumentURL", url}, {"dataFilePath", path}, {"staffType", "Floor Staff"},
                                {"equipmentCode", equipmentCode}, {"countryCode", country}, {"current", true}});
}

// Returns the JSON bodies sent to one path, in the order of the server's record. It covers
// everything since the last reset, so a test that presses twice has to skip the first press's
// entries itself. A body that is no JSON object still counts, as an empty object.
QList<QJsonObject> posted(const FakeHttpServer &server, const QString &path)
{
    QList<QJsonObject> bodies;
    for (const FakeRequest &request : server.requests()) {
        if (request.path == path)
            bodies << QJsonDocument::fromJson(request.body).object();
    }
    return bodies;
}

} // namespace

class TestConsoleTrainingDocumentDlg : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
    // _data is not a test: it fills the table for the slot of the same name without the ending,
    // which then runs once per row.
    void initTestCase();
    void init();

    void equipmentPresetForm();
    void existingDocumentForm_data();
    void existingDocumentForm();
    void newDocumentForm();
    void allNonSetupStaff();
    void allNonSetupStaffPressedAgain_data();
    void allNonSetupStaffPressedAgain();
    void postedObject_data();
    void postedObject();
    void notCurrentAsksFirst();
    void untouchedReplacementKeepsTheStoredValues_data();
    void untouchedReplacementKeepsTheStoredValues();
    void replacementQuestions_data();
    void replacementQuestions();
    void duplicateTexts_data();
    void duplicateTexts();
    void failedUploadKeepsTheDialog();
    void failedArchiveIsTold_data();
    void failedArchiveIsTold();
    void failedLoadReleasesNothing_data();
    void failedLoadReleasesNothing();
    void storedPathIsNeverRead();
    void unreadableAddedFileStopsTheUpload();
    void unreadChoiceSendsNothing_data();
    void unreadChoiceSendsNothing();
    void testOpensOnlyWebAddresses_data();
    void testOpensOnlyWebAddresses();
    void noControlIsCutOff();

private:
    // Shared by all tests, so each one relies on init() to clear the requests and replies of the
    // one before.
    FakeHttpServer m_server;
};

// The files host set here is the one the tests use in their addresses. testOpensOnlyWebAddresses()
// depends on it: an address without a scheme is opened only if it is on this host.
void TestConsoleTrainingDocumentDlg::initTestCase()
{
    configure(m_server);
    DeploymentConfig::instance().setValue(QString::fromLatin1(ConsoleTrainingDocumentDlg::FilesHostKey),
                                          QStringLiteral("files.example.test"));
}

// Gives each row the same starting point: no saved settings, an empty record and lists that can be
// read. reset() comes before the routes, so that the ones set here are in force when the test
// starts. Other requests get a plain success with an empty resource.
void TestConsoleTrainingDocumentDlg::init()
{
    TestEnvironment::clearSettings();
    m_server.reset();
    m_server.setDefaultReply(FakeReply::json(R"({"success": true, "resource": {}})"));
    // The last name differs from "Setup Staff" only in its capitals. It is there to show that the
    // setup staff are recognised by the exact name, so releasing for all non-setup staff must
    // reach ids 2, 3 and 4.
    m_server.setRoute("/getAllStaffTypes.php",
                      FakeReply::json(staffTypes({"Setup Staff", "Floor Staff", "Duty Manager", "setup staff"})));
    m_server.setRoute(equipmentPath(), FakeReply::json(envelope(equipment())));
}

// Opened for an equipment type, the dialog fills in what it can: a name made of the equipment's
// name and code, version 1.0, today's date, all non-setup staff, and a current document tied to
// that equipment.
void TestConsoleTrainingDocumentDlg::equipmentPresetForm()
{
    ConsoleTrainingDocumentDlg dialog(QStringLiteral("BLOWER"), QStringLiteral("Blower"), QStringLiteral("Blower"));
    auto *ui = &dialog;
    QCOMPARE(ui->findChild<QLineEdit *>("lineEditDocumentName")->text(), QStringLiteral("Blower (BLOWER)"));
    QCOMPARE(ui->findChild<QLineEdit *>("lineEditVersion")->text(), QStringLiteral("1.0"));
    QCOMPARE(ui->findChild<QDateTimeEdit *>("dateTimeEditReleaseDateUTC")->date(), QDate::currentDate());
    QVERIFY(ui->findChild<QCheckBox *>("checkBoxNonSetupStaff")->isChecked());
    QVERIFY(!ui->findChild<QComboBox *>("comboBoxStaffType")->isEnabled());
    QVERIFY(ui->findChild<QCheckBox *>("checkBoxEquipmentSpecific")->isChecked());
    QCOMPARE(ui->findChild<QComboBox *>("comboBoxEquipment")->currentText(), QStringLiteral("BLOWER"));
    QVERIFY(ui->findChild<QComboBox *>("comboBoxEquipment")->isEnabled());
    QVERIFY(ui->findChild<QCheckBox *>("checkBoxCurrent")->isChecked());
    // The list still holds all four types, setup staff included, although the choice is disabled
    // while the box for all non-setup staff is ticked.
    QCOMPARE(ui->findChild<QComboBox *>("comboBoxStaffType")->count(), 4);
    // The staff types are read without a "data" item.
    QCOMPARE(scriptRequests(m_server).first().hasData, false);
}

void TestConsoleTrainingDocumentDlg::existingDocumentForm_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QJsonValue>("equipmentCode");
    QTest::addColumn<int>("country");
    // Both rows carry the path of a file. With an empty address the document is shown as that
    // file; with an address, as in the next row, the address wins.
    QTest::newRow("stored file, not specific") << QString() << QJsonValue(QJsonValue::Null) << 0;
    QTest::newRow("web page, blower in New Zealand") << "files.example.test/blower.html" << QJsonValue("BLOWER") << 64;
}

// Loads document 77 and checks each control against the reply, including which choices are
// enabled: a list belongs to its tick box and is open only while that box is ticked.
void TestConsoleTrainingDocumentDlg::existingDocumentForm()
{
    QFETCH(QString, url);
    QFETCH(QJsonValue, equipmentCode);
    QFETCH(int, country);
    m_server.setRoute("/api/TrainingDocuments/getTrainingDocument/77",
                      FakeReply::json(storedDocument(url, "docs/blower.pdf", equipmentCode, country)));
    ConsoleTrainingDocumentDlg dialog(77);
    QCOMPARE(dialog.findChild<QLineEdit *>("lineEditDocumentName")->text(), QStringLiteral("Blower safety"));
    QCOMPARE(dialog.findChild<QLineEdit *>("lineEditVersion")->text(), QStringLiteral("2.1"));
    // The time of day is compared as it stands in the reply, 08:00, so a conversion to the
    // computer's local time would be noticed wherever its zone differs from UTC.
    QCOMPARE(dialog.findChild<QDateTimeEdit *>("dateTimeEditReleaseDateUTC")->time(), QTime(8, 0));
    QCOMPARE(dialog.findChild<QRadioButton *>("radioButtonFile")->isChecked(), url.isEmpty());
    QCOMPARE(dialog.findChild<QRadioButton *>("radioButtonWebpage")->isChecked(), !url.isEmpty());
    // The path is listed as an attachment only for a stored file. For a web page the frame stays
    // empty, although the reply names docs/blower.pdf there too.
    QCOMPARE(dialog.findChild<Kalvex::DropableFrame *>("frameFile")->attachmentPaths(),
             url.isEmpty() ? QStringList{"docs/blower.pdf"} : QStringList{});
    QCOMPARE(dialog.findChild<QComboBox *>("comboBoxStaffType")->currentText(), QStringLiteral("Floor Staff"));
    const bool specific = !equipmentCode.isNull();
    QCOMPARE(dialog.findChild<QCheckBox *>("checkBoxEquipmentSpecific")->isChecked(), specific);
    QCOMPARE(dialog.findChild<QComboBox *>("comboBoxEquipment")->isEnabled(), specific);
    QCOMPARE(dialog.findChild<QCheckBox *>("checkBoxCountrySpecific")->isChecked(), country != 0);
    QCOMPARE(dialog.findChild<QComboBox *>("comboBoxCountryCode")->isEnabled(), country != 0);
    if (country)
        QCOMPARE(dialog.findChild<QComboBox *>("comboBoxCountryCode")->currentText(), QString::number(country));
    // A stored document belongs to one staff type, so releasing it for several at once is closed
    // while editing, and the tool tip says so.
    QCheckBox *allStaff = dialog.findChild<QCheckBox *>("checkBoxNonSetupStaff");
    QVERIFY(!allStaff->isEnabled());
    QCOMPARE(allStaff->toolTip(), QStringLiteral("Can't set for multiple staff types when editing"));
    QVERIFY(dialog.findChild<QCheckBox *>("checkBoxCurrent")->isChecked());
}

// The empty form differs from the preset one: the document is not marked current, a single staff
// type is chosen, and no equipment is selected. Tests that start from this form tick "current"
// themselves or answer the question about it.
void TestConsoleTrainingDocumentDlg::newDocumentForm()
{
    ConsoleTrainingDocumentDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Console Training Document"));
    QCOMPARE(dialog.findChild<QDateTimeEdit *>("dateTimeEditReleaseDateUTC")->date(), QDate::currentDate());
    QVERIFY(dialog.findChild<QRadioButton *>("radioButtonFile")->isChecked());
    QVERIFY(!dialog.findChild<QComboBox *>("comboBoxEquipment")->isEnabled());
    QVERIFY(dialog.findChild<QComboBox *>("comboBoxStaffType")->isEnabled());
    QCOMPARE(dialog.findChild<QComboBox *>("comboBoxCountryCode")->count(), 3);
    QVERIFY(!dialog.findChild<QCheckBox *>("checkBoxCurrent")->isChecked());
}

// One press of OK makes one entry per staff type other than "Setup Staff", and each entry reports
// in a box of its own. Three types remain of the four, so three answers are queued and three
// uploads are expected.
void TestConsoleTrainingDocumentDlg::allNonSetupStaff()
{
    ConsoleTrainingDocumentDlg dialog(QStringLiteral("BLOWER"), QStringLiteral("Blower"), QString());
    dialog.show();
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok);
    dialog.findChild<QPushButton *>("pushButtonOK")->click();
    const QList<QJsonObject> uploads = posted(m_server, AddPath);
    QCOMPARE(uploads.size(), 3);
    QCOMPARE(uploads.at(0).value("staffTypeDbId").toInt(), 2);
    QCOMPARE(uploads.at(1).value("staffTypeDbId").toInt(), 3);
    // Only the exact name is the setup staff.
    QCOMPARE(uploads.at(2).value("staffTypeDbId").toInt(), 4);
    QCOMPARE(answerer.seenTitles(), (QStringList{"Inserted", "Inserted", "Inserted"}));
    // The dialog closes as accepted, which it does only because all the entries were added;
    // compare allNonSetupStaffPressedAgain(), where one fails and the window stays.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestConsoleTrainingDocumentDlg::allNonSetupStaffPressedAgain_data()
{
    QTest::addColumn<FakeReply>("secondReply");
    QTest::addColumn<QStringList>("firstTitles");
    QTest::addColumn<QStringList>("secondTitles");
    // The staff types posted by the second press.
    QTest::addColumn<QList<int>>("postedAgain");
    // Its answer lost, the second entry may be stored: the second press adds nothing.
    QTest::newRow("answer lost") << FakeReply::drop()
                                 << QStringList{"Inserted", "Training Document Not Confirmed", "Inserted"}
                                 << QStringList{"Not Sent Again"} << QList<int>();
    // Refused, it is not stored: the second press adds it alone.
    QTest::newRow("refused") << FakeReply::json(R"({"success": false, "message": "storage full"})")
                             << QStringList{"Inserted", "Error", "Inserted"} << QStringList{"Inserted"}
                             << QList<int>{3};
}

// One staff type's entry fails; pressed again, the window adds only what it has not added.
void TestConsoleTrainingDocumentDlg::allNonSetupStaffPressedAgain()
{
    QFETCH(FakeReply, secondReply);
    QFETCH(QStringList, firstTitles);
    QFETCH(QStringList, secondTitles);
    QFETCH(QList<int>, postedAgain);
    // The preset form has the box for all non-setup staff ticked, so OK posts three entries
    // without further input.
    ConsoleTrainingDocumentDlg dialog(QStringLiteral("BLOWER"), QStringLiteral("Blower"), QString());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The handler holds a share of the counter, because the server may keep the handler for longer
    // than this function runs. The atomic keeps the count right on whatever thread the handler is
    // called.
    auto adds = std::make_shared<std::atomic<int>>(0);
    // Set after the dialog was built, since the constructor reads the lists and these replies
    // contain none.
    m_server.setHandler([adds, secondReply](const FakeRequest &request) {
        // The path is tested first, so only uploads are counted. The second one gets the row's
        // reply, and from the third on they succeed, which lets a repeated upload go through.
        if (request.path == QLatin1String(AddPath) && ++*adds == 2)
            return secondReply;
        return FakeReply::json(R"({"success": true, "resource": {}})");
    });
    ModalAnswerer answerer;
    for (int i = 0; i < firstTitles.size(); ++i)
        answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(dialog.findChild<QPushButton *>("pushButtonOK"));
    QCOMPARE(answerer.seenTitles(), firstTitles);
    QVERIFY(dialog.isVisible());
    // The failure of the second entry does not stop the third: all three were posted by the first
    // press.
    QCOMPARE(posted(m_server, AddPath).size(), 3);

    answerer.clearSeen();
    for (int i = 0; i < secondTitles.size(); ++i)
        answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(dialog.findChild<QPushButton *>("pushButtonOK"));
    QCOMPARE(answerer.seenTitles(), secondTitles);
    const QList<QJsonObject> uploads = posted(m_server, AddPath);
    // The server's record still holds the three uploads of the first press, so the second press's
    // begin at index 3.
    QList<int> again;
    for (int i = 3; i < uploads.size(); ++i)
        again << uploads.at(i).value("staffTypeDbId").toInt();
    QCOMPARE(again, postedAgain);
    // If nothing was sent again, the box has to say why, as the user pressed OK and would
    // otherwise take the entry for stored.
    if (postedAgain.isEmpty())
        QVERIFY2(answerer.seenTexts().value(0).contains(QLatin1String("may have been made")),
                 qPrintable(answerer.seenTexts().value(0)));
}

void TestConsoleTrainingDocumentDlg::postedObject_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    QTest::newRow("http stripped") << "http://files.example.test/a.html" << "files.example.test/a.html";
    QTest::newRow("https stripped") << "https://files.example.test/a.html" << "files.example.test/a.html";
    QTest::newRow("capitals kept") << "HTTPS://files.example.test/a.html" << "HTTPS://files.example.test/a.html";
}

// Posts a web page from the empty form and compares the complete object, so a member too many
// fails the test as well: no equipment code and no blob may be in it. The release date is sent
// without a time here, since no stored time is to be kept.
void TestConsoleTrainingDocumentDlg::postedObject()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    ConsoleTrainingDocumentDlg dialog;
    dialog.findChild<QLineEdit *>("lineEditDocumentName")->setText("Greeting");
    dialog.findChild<QLineEdit *>("lineEditVersion")->setText("3");
    dialog.findChild<QRadioButton *>("radioButtonWebpage")->setChecked(true);
    dialog.findChild<QLineEdit *>("lineEditURL")->setText(typed);
    // Index 2 is the third type of the list from init(), "Duty Manager", which explains the
    // expected staffTypeDbId of 3.
    dialog.findChild<QComboBox *>("comboBoxStaffType")->setCurrentIndex(2);
    // click() also emits the clicked signal, as a user's press does, whereas setChecked() emits
    // only toggled.
    dialog.findChild<QCheckBox *>("checkBoxCountrySpecific")->click();
    dialog.findChild<QComboBox *>("comboBoxCountryCode")->setCurrentText("-1");
    dialog.findChild<QCheckBox *>("checkBoxCurrent")->setChecked(true);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    dialog.findChild<QPushButton *>("pushButtonApply")->click();
    const QList<QJsonObject> uploads = posted(m_server, AddPath);
    QCOMPARE(uploads.size(), 1);
    QCOMPARE(uploads.first(), (QJsonObject{{"docName", "Greeting"},
                                           {"releaseDateUTC", QDate::currentDate().toString("yyyy-MM-dd")},
                                           {"version", "3"}, {"staffTypeDbId", 3}, {"current", true},
                                           {"countryCode", -1}, {"trainingDocumentURL", sent}}));
}

void TestConsoleTrainingDocumentDlg::untouchedReplacementKeepsTheStoredValues_data()
{
    // The stored document's values that differ from a plain one.
    QTest::addColumn<QJsonObject>("stored");
    // The box that refuses the release, naming the field; empty: the new entry is released.
    QTest::addColumn<QString>("refusal");
    // The computer's zone; empty: the zone the test runs in.
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("release time, address with its scheme")
        << QJsonObject{{"releaseDateUTC", "2020-05-06T10:30:45"}, {"trainingDocumentURL", "https://files.example.test/a.html"}}
        << "" << QByteArray();
    // Neither value is offered by its list, so the list alone could not give it back. The new
    // entry must still carry the stored code and country.
    QTest::newRow("equipment and country not in their lists")
        << QJsonObject{{"equipmentCode", "GHOST"}, {"countryCode", 44}} << "" << QByteArray();
    QTest::newRow("a stored file, no address") << QJsonObject{{"trainingDocumentURL", QJsonValue::Null}} << "" << QByteArray();
    // A QLineEdit takes 32767 characters unless told otherwise, so a version of 40020 is cut in
    // the field. Sending the field's text would shorten the stored value without the user having
    // touched it.
    QTest::newRow("no name, a version longer than a field takes")
        << QJsonObject{{"docName", QJsonValue::Null}, {"version", QString(40020, QLatin1Char('v'))}} << "" << QByteArray();
    // The document holds the staff type by name, but an entry is posted with an id that comes from
    // the list. A name that is not listed has no id, so this row must be refused and not sent.
    QTest::newRow("staff type not in the list") << QJsonObject{{"staffType", "Night Staff"}} << "Staff Type Not Listed" << QByteArray();
    // A release time in the hour Sydney's clock skips (02:00 to 03:00 on 4 October 2026), or
    // runs twice (5 April 2026), with the computer in Sydney: a time in UTC, shown and kept.
    QTest::newRow("release time in the computer's gap")
        << QJsonObject{{"releaseDateUTC", "2026-10-04T02:30:00"}} << "" << QByteArray("Australia/Sydney");
    QTest::newRow("release time in the computer's overlap")
        << QJsonObject{{"releaseDateUTC", "2026-04-05T02:30:00"}} << "" << QByteArray("Australia/Sydney");
}

// Replaces a stored document without editing anything and requires the new entry to equal the old
// one member by member. The staff type is the exception, as it is read by name and posted by id:
// "Floor Staff" becomes 2.
void TestConsoleTrainingDocumentDlg::untouchedReplacementKeepsTheStoredValues()
{
    QFETCH(QJsonObject, stored);
    QFETCH(QString, refusal);
    QFETCH(QByteArray, zone);
    // Holds the zone until the end of the test when a row names one. It is set before the dialog
    // is built, because the dialog loads and shows the release time in its constructor.
    std::optional<LocalTimeZone> computerZone;
    if (!zone.isEmpty())
        computerZone.emplace(zone);
    // A plain document that differs from its row in nothing but the members given there. Its date
    // is today, so a row that leaves the date alone gets no question about it.
    QJsonObject document{{"docName", "Blower safety"}, {"releaseDateUTC", QDate::currentDate().toString("yyyy-MM-ddT08:00:00")},
                         {"version", "2.1"}, {"trainingDocumentURL", "files.example.test/x.html"}, {"staffType", "Floor Staff"},
                         {"equipmentCode", "BLOWER"}, {"countryCode", 64}, {"current", true}};
    // insert() overwrites an existing member, so a null in the row ends up in the document as null
    // and does not take the member out.
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        document.insert(it.key(), it.value());
    m_server.setRoute("/api/TrainingDocuments/getTrainingDocument/77", FakeReply::json(envelope(document)));
    ConsoleTrainingDocumentDlg dialog(77);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    ModalAnswerer answerer;
    // Archive and update; a release date before today is meant; then what the release tells.
    answerer.pressButton(QMessageBox::Yes);
    if (refusal.isEmpty() && !document.value("releaseDateUTC").toString().startsWith(QDate::currentDate().toString("yyyy-MM-dd")))
        answerer.pressButton(QMessageBox::Yes);
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(dialog.findChild<QPushButton *>("pushButtonOK"));
    const QList<QJsonObject> uploads = posted(m_server, AddPath);
    // In the refused row the last box must name the field in its title and the unknown staff type
    // in its text, and no upload may have been made.
    if (!refusal.isEmpty()) {
        QCOMPARE(answerer.seenTitles().last(), refusal);
        QVERIFY2(answerer.seenTexts().last().contains(QStringLiteral("Night Staff")), qPrintable(answerer.seenTexts().last()));
        QCOMPARE(uploads.size(), 0);
        return;
    }
    QCOMPARE(uploads.size(), 1);
    // The new entry holds every value as the document held it.
    const QJsonObject expected{{"docName", document.value("docName")}, {"releaseDateUTC", document.value("releaseDateUTC")},
                               {"version", document.value("version")}, {"staffTypeDbId", 2},
                               {"current", document.value("current")}, {"equipmentCode", document.value("equipmentCode")},
                               {"countryCode", document.value("countryCode")},
                               {"trainingDocumentURL", document.value("trainingDocumentURL")}};
    // A stored file goes as an empty blob, which keeps the server's file.
    QJsonObject sent = uploads.first();
    // Only an empty blob is taken out before the comparison. An absent one compares unequal to an
    // empty text and leaves the object alone, while one with content stays in and makes the
    // comparison fail.
    if (sent.value("blob") == QJsonValue(QString()))
        sent.remove("blob"), sent.remove("extension");
    QCOMPARE(sent, expected);
}

void TestConsoleTrainingDocumentDlg::notCurrentAsksFirst()
{
    ConsoleTrainingDocumentDlg dialog;
    QTemporaryDir dir;
    // The name has no dot on purpose. The extension sent for such a file is a single ".", as
    // checked below.
    const QString file = dir.filePath("READ_ME");
    {
        // The block ends the life of the QFile, which closes it and writes out its buffer. Without
        // that, the dialog might read a file that is still empty.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("hello");
    }
    dialog.findChild<Kalvex::DropableFrame *>("frameFile")->addLocalFile(file, 5);
    ModalAnswerer answerer;
    // Yes goes to the question whether a document that is not current is meant, Ok to the box that
    // reports the entry. The empty form leaves "current" unticked, which is what brings up the
    // question.
    answerer.pressButton(QMessageBox::Yes);
    answerer.pressButton(QMessageBox::Ok);
    dialog.findChild<QPushButton *>("pushButtonApply")->click();
    QCOMPARE(answerer.seenTitles(), (QStringList{"Document not *current*", "Inserted"}));
    const QJsonObject upload = posted(m_server, AddPath).value(0);
    // The default of true makes the check fail if the member is absent; with the usual default of
    // false an omitted member would pass.
    QCOMPARE(upload.value("current").toBool(true), false);
    QCOMPARE(upload.value("blob").toString(), QString::fromLatin1(QByteArray("hello").toBase64()));
    QCOMPARE(upload.value("extension").toString(), QStringLiteral("."));
    // The staff type was not touched, so the first of the list, with id 1, is used.
    QCOMPARE(upload.value("staffTypeDbId").toInt(), 1);
}

// The answers are given in the order in which the boxes of the titles column appear. uploads is
// the count expected for the new entry and likewise for the archiving, and closed tells whether
// the window goes away.
void TestConsoleTrainingDocumentDlg::replacementQuestions_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("current");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("uploads");
    QTest::addColumn<bool>("closed");
    // Two dates around the limit: a document dated today passes without a question, one dated
    // yesterday brings up "Is Date Correct".
    const QString today = QDate::currentDate().toString("yyyy-MM-ddT08:00:00");
    const QString yesterday = QDate::currentDate().addDays(-1).toString("yyyy-MM-ddT08:00:00");
    // A replacement has to be current. Saying Yes to the general question does not help: a second
    // box refuses, and neither the new entry nor the archiving is sent.
    QTest::newRow("not current") << today << false << QStringList{"Yes", "OK"}
                                 << QStringList{"Document not *current*", "Not Current"} << 0 << false;
    // Declined, nothing is sent and the dialog stays with the edits.
    QTest::newRow("archive declined") << today << true << QStringList{"No"} << QStringList{"Archive and Update"} << 0
                                      << false;
    QTest::newRow("old date cancelled") << yesterday << true << QStringList{"Yes", "Cancel"}
                                        << QStringList{"Archive and Update", "Is Date Correct"} << 0 << false;
    // The full path: the user agrees, the new entry is added, the old one is archived, and the
    // window closes after the last box.
    QTest::newRow("replaced") << today << true << QStringList{"Yes", "OK", "OK"}
                              << QStringList{"Archive and Update", "Inserted", "Done"} << 1 << true;
}

// Walks through the questions that stand before a replacement. Whichever one ends it, the server
// must have been sent nothing and the form must still hold what the user typed.
void TestConsoleTrainingDocumentDlg::replacementQuestions()
{
    QFETCH(QString, date);
    QFETCH(bool, current);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, titles);
    QFETCH(int, uploads);
    QFETCH(bool, closed);
    m_server.setRoute("/api/TrainingDocuments/getTrainingDocument/77",
                      FakeReply::json(storedDocument("files.example.test/x.html", QString(), QJsonValue::Null, 0, date)));
    ConsoleTrainingDocumentDlg dialog(77);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.findChild<QCheckBox *>("checkBoxCurrent")->setChecked(current);
    // The user's edit of the version, which a dialog left open must still hold.
    auto *version = dialog.findChild<QLineEdit *>("lineEditVersion");
    version->setFocus();
    // End puts the cursor behind the last character, so the typed 5 is appended and "2.1" becomes
    // "2.15". That text occurs nowhere in the stored document, so finding it later proves that the
    // edit was kept.
    UserDuringWork::pressKey(version, Qt::Key_End);
    UserDuringWork::typeText(version, QStringLiteral("5"));
    QCOMPARE(version->text(), QStringLiteral("2.15"));
    ModalAnswerer answerer;
    for (const QString &answer : answers)
        answerer.pressButton(answer);
    UserDuringWork::click(dialog.findChild<QPushButton *>("pushButtonOK"));
    QCOMPARE(answerer.seenTitles(), titles);
    if (!closed)
        QCOMPARE(version->text(), QStringLiteral("2.15"));
    QCOMPARE(posted(m_server, AddPath).size(), uploads);
    // The same count as for the new entry: both requests are made or neither, so an old entry is
    // not archived without its replacement.
    QCOMPARE(posted(m_server, ArchivePath).size(), uploads);
    // The archiving concerns the old document, id 77, and only switches its current state off.
    if (uploads)
        QCOMPARE(posted(m_server, ArchivePath).first(),
                 (QJsonObject{{"trainingDocumentDbId", 77}, {"newCurrentState", false}}));
    QCOMPARE(dialog.isVisible(), !closed);
}

// Two entries of one name are normal during a replacement, the new one and the old one about to be
// archived, so the count is told only from three on. For a new document two are already worth
// telling.
void TestConsoleTrainingDocumentDlg::duplicateTexts_data()
{
    QTest::addColumn<int>("previousId");
    QTest::addColumn<int>("duplicates");
    QTest::addColumn<QString>("text");
    const QString message = "\n\n3 entries share this name";
    QTest::newRow("new, 2") << -1 << 2 << "Entry Inserted\n\n3 entries share this name";
    QTest::newRow("replacement, 2") << 77 << 2 << "Entry Inserted";
    QTest::newRow("replacement, 3") << 77 << 3
                                    << "Entry Inserted\n\n3 entries share this name\n\nEntry 77 is about to be archived.";
}

// The reply to the upload lists 77 among the duplicates. When 77 is the document being replaced,
// the box adds that this entry is about to be archived, so that the user does not take it for a
// stray one.
void TestConsoleTrainingDocumentDlg::duplicateTexts()
{
    QFETCH(int, previousId);
    QFETCH(int, duplicates);
    QFETCH(QString, text);
    m_server.setRoute(AddPath, FakeReply::json(envelope(QJsonObject{
                                   {"numDuplicateEntries", duplicates},
                                   {"numDuplicateEntriesMessage", "3 entries share this name"},
                                   {"duplicateEntriesDbIds", QJsonArray{77, 78}}})));
    m_server.setRoute("/api/TrainingDocuments/getTrainingDocument/77",
                      FakeReply::json(storedDocument("files.example.test/x.html", QString(), QJsonValue::Null, 0)));
    // The constructor depends on the row, and a dialog can be neither copied nor assigned, so it
    // is held by pointer.
    std::unique_ptr<ConsoleTrainingDocumentDlg> dialog =
        previousId == -1 ? std::make_unique<ConsoleTrainingDocumentDlg>()
                         : std::make_unique<ConsoleTrainingDocumentDlg>(previousId);
    // Ticked for both forms, as the empty one starts unticked and would first ask whether that is
    // meant.
    dialog->findChild<QCheckBox *>("checkBoxCurrent")->setChecked(true);
    ModalAnswerer answerer;
    if (previousId != -1)
        answerer.pressButton(QMessageBox::Yes);
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok);
    dialog->findChild<QPushButton *>("pushButtonApply")->click();
    QVERIFY(answerer.seenTitles().contains("Inserted"));
    // Titles and texts are recorded in step, so the position of "Inserted" among the titles finds
    // its text whatever boxes came before or after it.
    QCOMPARE(answerer.seenTexts().at(answerer.seenTitles().indexOf("Inserted")), text);
}

// The preset form posts for three staff types and each is refused, which gives three error boxes.
// The window must stay open with its fields filled, so that the user can try again.
void TestConsoleTrainingDocumentDlg::failedUploadKeepsTheDialog()
{
    m_server.setRoute(AddPath, FakeReply::json(R"({"success": false, "message": "storage full"})"));
    ConsoleTrainingDocumentDlg dialog(QStringLiteral("BLOWER"), QStringLiteral("Blower"), QString());
    dialog.show();
    ModalAnswerer answerer;
    for (int i = 0; i < 3; ++i)
        answerer.pressButton(QMessageBox::Ok);
    dialog.findChild<QPushButton *>("pushButtonOK")->click();
    QCOMPARE(answerer.seenTitles(), (QStringList{"Error", "Error", "Error"}));
    QVERIFY(answerer.seenTexts().first().contains("storage full"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.findChild<QLineEdit *>("lineEditDocumentName")->text(), QStringLiteral("Blower (BLOWER)"));
}

// A refusal gives its own reason and is not logged, because the server did answer. The 500 is
// logged, and its wording is not laid down in the table.
void TestConsoleTrainingDocumentDlg::failedArchiveIsTold_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("logged");
    QTest::newRow("refused") << FakeReply::json(R"({"success": false, "message": "document locked"})")
                             << "document locked" << false;
    QTest::newRow("not answered") << FakeReply::withStatus(500, "down") << "" << true;
}

// The new entry is stored, the old one could not be archived: the box warns of duplicates.
void TestConsoleTrainingDocumentDlg::failedArchiveIsTold()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, told);
    QFETCH(bool, logged);
    const QString logPath = TARNCommon::desktopLocation() + QStringLiteral("/logfile.txt");
    // The log file on the desktop outlives a row, and a line left in it would pass for one written
    // here.
    QFile::remove(logPath);
    m_server.setRoute("/api/TrainingDocuments/getTrainingDocument/77",
                      FakeReply::json(storedDocument("files.example.test/x.html", QString(), QJsonValue::Null, 0)));
    m_server.setRoute(ArchivePath, reply);
    ConsoleTrainingDocumentDlg dialog(77);
    dialog.show();
    ModalAnswerer answerer;
    // The three answers go to the question about archiving, the report of the new entry and the
    // box about the failed archiving.
    answerer.pressButton(QMessageBox::Yes);
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok);
    dialog.findChild<QPushButton *>("pushButtonOK")->click();
    // A server error leaves open whether the old entry was archived: the box says what to check.
    const bool unknown = reply.status >= 500;
    QCOMPARE(answerer.seenTitles(),
             (QStringList{"Archive and Update", "Inserted", unknown ? "Archive Not Confirmed" : "Error"}));
    const QString text = answerer.seenTexts().last();
    // The two texts differ in what they claim. After a refusal the old document is known to be
    // still current; after a server error it may or may not be, so the user is sent to check for
    // duplicates.
    const QString first = unknown
        ? QStringLiteral("The new document was added, but archiving the old one was not confirmed: no answer "
                         "said whether it arrived, so it may have been done all the same.  Check the training "
                         "documents for duplicates before you try again.\n\n")
        : QStringLiteral("Error disabling old document.  There could now be duplicates!  Have a good look.  "
                         "Error is:\n\n");
    // Beyond the fixed text there must be something more, so a box that ends without a reason
    // fails the test.
    QVERIFY2(text.startsWith(first) && text.size() > first.size(), qPrintable(text));
    if (!told.isEmpty())
        QCOMPARE(text, first + told);
    // Each request was made a single time: a failed archiving is neither repeated nor followed by
    // a second upload.
    QCOMPARE(posted(m_server, AddPath).size(), 1);
    QCOMPARE(posted(m_server, ArchivePath).size(), 1);
    QFile log(logPath);
    // A file that cannot be opened counts as an empty log, which is what the refused row expects
    // after the removal above.
    const QString logText = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    QCOMPARE(logText.contains(QStringLiteral("ConsoleTrainingDocumentDlg::doApply")), logged);
}

// A document that cannot be read opens the editor with its defaults, after a box with the reply.
void TestConsoleTrainingDocumentDlg::failedLoadReleasesNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<FakeReply>("reply");
    // The reason the box gives; a pattern that it matches.
    QTest::addColumn<QString>("reason");
    const QByteArray refusal = R"({"success": false, "message": "document gone"})";
    // For a refusal the box quotes the whole reply. The JSON's braces have a meaning in a regular
    // expression, so the text is escaped before it becomes a pattern.
    const QString refused = QStringLiteral("There was an error getting the Training Document.  The response was:\n")
                            + QString::fromUtf8(refusal);
    QTest::newRow("apply and close") << "pushButtonOK" << FakeReply::json(refusal)
                                     << "^" + QRegularExpression::escape(refused) + "$";
    QTest::newRow("apply, don't close") << "pushButtonApply" << FakeReply::json(refusal)
                                        << "^" + QRegularExpression::escape(refused) + "$";
    // A document deleted since it was listed: its blank fields are no document to release.
    const QString notThere = "^" + QRegularExpression::escape(
        QStringLiteral("The training document 77 could not be read: it is not there.")) + "$";
    // A null resource, here, and an empty object, in the next row, both mean that the document
    // does not exist, even though the reply says success.
    QTest::newRow("not there, apply and close") << "pushButtonOK"
                                                << FakeReply::json(R"({"success": true, "resource": null})") << notThere;
    QTest::newRow("not there, apply") << "pushButtonApply" << FakeReply::json(R"({"success": true, "resource": {}})")
                                      << notThere;
    // A value of another form fails the read: never a release time of today, an unticked
    // "current" or a document that is no longer country-specific released in its place (a
    // record without them is shown as stored, see untouchedReplacementKeepsTheStoredValues).
    const QJsonObject stored{{"docName", "Blower safety"}, {"releaseDateUTC", "2024-05-06T08:00:00"},
                             {"version", "2.1"}, {"trainingDocumentURL", "files.example.test/x.html"},
                             {"staffType", "Floor Staff"}, {"equipmentCode", "BLOWER"}, {"countryCode", 64},
                             {"current", true}};
    // Copies the readable document and replaces one member, so that this member alone can be the
    // reason for the failure.
    const auto changed = [&stored](const QString &member, const QJsonValue &value) {
        QJsonObject document = stored;
        document.insert(member, value);
        return FakeReply::json(envelope(document));
    };
    // Anchored at the start only, since the sentence goes on after the member's name. The blank
    // behind each name keeps it from matching a longer one.
    const QString unread = QStringLiteral("^The server's answer could not be read: its member resource\\.");
    QTest::newRow("release time in another form")
        << "pushButtonApply" << changed("releaseDateUTC", "06/05/2024 08:00") << unread + "releaseDateUTC ";
    QTest::newRow("current as a text") << "pushButtonApply" << changed("current", "yes") << unread + "current ";
    QTest::newRow("current a number") << "pushButtonOK" << changed("current", 1) << unread + "current ";
    QTest::newRow("country code as words") << "pushButtonApply" << changed("countryCode", "NZ")
                                           << unread + "countryCode ";
    QTest::newRow("name a number") << "pushButtonApply" << changed("docName", 12) << unread + "docName ";
    // An HTTP error status fails the read whatever the body says, even with a document in it.
    const QJsonObject document{{"docName", "Other manual"}, {"version", "9"},
                               {"trainingDocumentURL", "https://docs.example.test/other"}};
    // Adds one row per HTTP failure from the shared list. The body may carry a complete document,
    // which must not be shown or released.
    for (const FailedCallReply &failed : failedCallReplies(document))
        QTest::newRow(qPrintable(failed.tag)) << "pushButtonApply" << failed.reply << failed.status;
}

// A document that could not be read is marked where its fields stand, and the form's defaults
// are not released in its place: the stored document is neither replaced by them nor archived.
void TestConsoleTrainingDocumentDlg::failedLoadReleasesNothing()
{
    QFETCH(QString, button);
    QFETCH(FakeReply, reply);
    QFETCH(QString, reason);
    m_server.setRoute("/api/TrainingDocuments/getTrainingDocument/77", reply);
    // Queued before the dialog exists, because the constructor itself reads the document and shows
    // the error box.
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    ConsoleTrainingDocumentDlg dialog(77);
    QCOMPARE(answerer.seenTitles(), QStringList{"Error"});
    const QString lead = QStringLiteral("The training document could not be read.\n\n");
    const QString text = answerer.seenTexts().first();
    QVERIFY2(text.startsWith(lead), qPrintable(text));
    // The pattern is applied to what follows the fixed lead, so its "^" stands for the start of
    // the reason and not of the whole text.
    QVERIFY2(QRegularExpression(reason).match(text.mid(lead.size())).hasMatch(), qPrintable(text));
    QCOMPARE(notReadMarkText(dialog.findChild<QWidget *>("widgetFields")),
             QStringLiteral("The training document could not be read."));

    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // The answers of a user who releases the form as it stands, as a current document.
    answerer.clearSeen();
    // More answers than the expected single box needs. Should the dialog go on to release the
    // form, its questions would be answered and the unwanted requests would show up in the checks
    // below.
    for (QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Ok})
        answerer.pressButton(answer);
    auto *current = dialog.findChild<QCheckBox *>("checkBoxCurrent");
    QStyleOptionButton box;
    box.initFrom(current);
    // A check box reacts only in certain parts of its area, so the click is aimed at the middle of
    // the indicator, as computed by the current style.
    UserDuringWork::clickAt(current, current->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box, current).center());
    UserDuringWork::click(dialog.findChild<QPushButton *>(button));
    QCOMPARE(answerer.seenTitles(), QStringList{"Not Saved"});
    QVERIFY2(answerer.seenTexts().first().startsWith(
                 QLatin1String("The training document could not be read, so nothing was saved or sent.")),
             qPrintable(answerer.seenTexts().first()));
    QCOMPARE(posted(m_server, AddPath).size(), 0);
    QCOMPARE(posted(m_server, ArchivePath).size(), 0);
    QVERIFY(dialog.isVisible());
    // The mark took the click meant for the field below it.
    QVERIFY(!current->isChecked());
}

// The server's path happens to name a file that exists on this computer. The dialog must treat it
// as a name on the server and leave the local content out of the upload.
void TestConsoleTrainingDocumentDlg::storedPathIsNeverRead()
{
    QTemporaryDir dir;
    const QString local = dir.filePath("secret.txt");
    {
        QFile out(local);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("local content");
    }
    m_server.setRoute("/api/TrainingDocuments/getTrainingDocument/77",
                      FakeReply::json(storedDocument(QString(), local, QJsonValue::Null, 0)));
    ConsoleTrainingDocumentDlg dialog(77);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Yes);
    answerer.pressButton(QMessageBox::Ok);
    answerer.pressButton(QMessageBox::Ok);
    dialog.findChild<QPushButton *>("pushButtonApply")->click();
    const QJsonObject upload = posted(m_server, AddPath).value(0);
    // An absent blob would give "missing" here. The blob has to be present and empty, which stands
    // for keeping the file that the server holds.
    QCOMPARE(upload.value("blob").toString("missing"), QString());
    // The extension still comes from the stored path, as it can be taken from the name without
    // opening the file.
    QCOMPARE(upload.value("extension").toString(), QStringLiteral(".txt"));
}

// A file that was added but cannot be read stops the release before anything is posted, and the
// box names its path. "Current" is ticked so that no other question comes first.
void TestConsoleTrainingDocumentDlg::unreadableAddedFileStopsTheUpload()
{
    ConsoleTrainingDocumentDlg dialog;
    dialog.findChild<QCheckBox *>("checkBoxCurrent")->setChecked(true);
    dialog.findChild<Kalvex::DropableFrame *>("frameFile")->addLocalFile("/nonexistent/plan.pdf", 10);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    dialog.findChild<QPushButton *>("pushButtonApply")->click();
    QCOMPARE(answerer.seenTitles(), QStringList{"File Error"});
    QVERIFY(answerer.seenTexts().first().contains("/nonexistent/plan.pdf"));
    QCOMPARE(posted(m_server, AddPath).size(), 0);
}

// allStaff sets whether the release is for one staff type or for all non-setup staff. Both depend
// on the list of types, so both have to be refused when that list was not read.
void TestConsoleTrainingDocumentDlg::unreadChoiceSendsNothing_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("failureTitle");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("allStaff");
    // The staff types come from a script that gives its reason in "error", while the equipment
    // codes further down come from a service that gives it in "message". That is also why the
    // first box has a different title in the two groups.
    const FakeReply refused = FakeReply::json(R"({"success": false, "error": "no types"})");
    QTest::newRow("staff types refused, one staff type")
        << "/getAllStaffTypes.php" << refused << "Error Getting Data" << "comboBoxStaffType" << "The staff types"
        << false;
    QTest::newRow("staff types refused, all non-setup staff")
        << "/getAllStaffTypes.php" << refused << "Error Getting Data" << "comboBoxStaffType" << "The staff types"
        << true;
    QTest::newRow("staff types not answered")
        << "/getAllStaffTypes.php" << FakeReply::withStatus(500, "down") << "Error Getting Data" << "comboBoxStaffType"
        << "The staff types" << false;
    QTest::newRow("staff types no list")
        << "/getAllStaffTypes.php" << FakeReply::json(R"({"success": true, "staffTypes": {"staffType": "Floor"}})")
        << "Error Getting Data" << "comboBoxStaffType" << "The staff types" << false;
    // A reply that does not carry the list of types is no empty list of them.
    QTest::newRow("staff types left out")
        << "/getAllStaffTypes.php" << FakeReply::json(R"({"success": true})")
        << "Error Getting Data" << "comboBoxStaffType" << "The staff types" << false;
    // A null is treated like a member that was left out and not like an empty list.
    QTest::newRow("staff types null")
        << "/getAllStaffTypes.php" << FakeReply::json(R"({"success": true, "staffTypes": null})")
        << "Error Getting Data" << "comboBoxStaffType" << "The staff types" << true;
    QTest::newRow("equipment codes refused")
        << equipmentPath() << FakeReply::json(R"({"success": false, "message": "no equipment"})")
        << "Error Getting Information" << "comboBoxEquipment" << "The equipment codes" << false;
    // A staff type or an equipment code of another form is no choice: never a type filed under
    // id 0 or an empty code.
    QTest::newRow("a staff type id as words")
        << "/getAllStaffTypes.php"
        << FakeReply::json(R"({"success": true, "staffTypes": [{"staffTypeDbId": "two", "staffType": "Floor Staff"}]})")
        << "Error Getting Data" << "comboBoxStaffType" << "The staff types" << false;
    // One entry without its name makes the whole list unread. Leaving just that entry out would
    // release to fewer staff types than the user asked for.
    QTest::newRow("a staff type without its name, all non-setup staff")
        << "/getAllStaffTypes.php" << FakeReply::json(R"({"success": true, "staffTypes": [{"staffTypeDbId": 2}]})")
        << "Error Getting Data" << "comboBoxStaffType" << "The staff types" << true;
    QTest::newRow("an equipment code that is a number")
        << equipmentPath() << FakeReply::json(R"({"success": true, "resource": [{"equipmentCode": 7}]})")
        << "Error Getting Information" << "comboBoxEquipment" << "The equipment codes" << false;
}

// A list that could not be read says so in its choice, and nothing is released for "Not read":
// no document is filed under a staff type or an equipment code that was never read.
void TestConsoleTrainingDocumentDlg::unreadChoiceSendsNothing()
{
    QFETCH(QString, route);
    QFETCH(FakeReply, reply);
    QFETCH(QString, failureTitle);
    QFETCH(QString, choice);
    QFETCH(QString, what);
    QFETCH(bool, allStaff);
    m_server.setRoute(route, reply);
    // The failure box comes up inside the constructor, so its answer has to be waiting.
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    ConsoleTrainingDocumentDlg dialog(QStringLiteral("BLOWER"), QStringLiteral("Blower"), QString());
    QCOMPARE(answerer.seenTitles(), QStringList{failureTitle});
    QVERIFY2(answerer.seenTexts().first().startsWith(what + QStringLiteral(" could not be read.\n\n")),
             qPrintable(answerer.seenTexts().first()));
    auto *unread = dialog.findChild<QComboBox *>(choice);
    // The choice holds "Not read" as its single entry, so it can neither be mistaken for an empty
    // list nor offer a value to release.
    QCOMPARE(unread->count(), 1);
    QCOMPARE(unread->currentText(), QStringLiteral("Not read"));

    dialog.show();
    // The preset form starts with this box ticked. Unticking it makes the dialog depend on the
    // single staff type chosen in the list instead.
    dialog.findChild<QCheckBox *>("checkBoxNonSetupStaff")->setChecked(allStaff);
    answerer.pressButton(QMessageBox::Ok);
    dialog.findChild<QPushButton *>("pushButtonOK")->click();
    QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Not Saved"));
    // The refusal names the list that was not read, the same one as in the first box, so the user
    // learns what stands in the way.
    QVERIFY2(answerer.seenTexts().last().startsWith(what + QStringLiteral(" could not be read, so nothing was saved or sent.")),
             qPrintable(answerer.seenTexts().last()));
    QCOMPARE(posted(m_server, AddPath).size(), 0);
    QVERIFY(dialog.isVisible());
}

// An empty second column means that nothing may be opened. An address without a scheme is
// completed with https if it is on the configured files host; on another host it is refused, as is
// a scheme that is not for the web.
void TestConsoleTrainingDocumentDlg::testOpensOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("opened");
    QTest::newRow("files host") << "files.example.test/doc.html" << "https://files.example.test/doc.html";
    QTest::newRow("web page") << "http://www.example.test/a" << "http://www.example.test/a";
    QTest::newRow("local file") << "file:///etc/passwd" << QString();
    QTest::newRow("no scheme") << "other.example.test/a" << QString();
}

// The recorder takes the place of the browser and keeps the addresses the dialog asks to open.
void TestConsoleTrainingDocumentDlg::testOpensOnlyWebAddresses()
{
    QFETCH(QString, typed);
    QFETCH(QString, opened);
    ConsoleTrainingDocumentDlg dialog;
    OpenedUrlRecorder recorder;
    ModalAnswerer answerer;
    // Only a refused address brings up a box. Without the queued press it would block the test.
    if (opened.isEmpty())
        answerer.pressButton(QMessageBox::Ok);
    dialog.findChild<QLineEdit *>("lineEditURL")->setText(typed);
    dialog.findChild<QPushButton *>("pushButtonTestWebpage")->click();
    QCOMPARE(recorder.urls().size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty())
        QCOMPARE(recorder.urls().first().toString(), opened);
}

// The window is shown first because its layout gives the controls their final sizes only then.
void TestConsoleTrainingDocumentDlg::noControlIsCutOff()
{
    ConsoleTrainingDocumentDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // All the controls that are cut off are collected and put into the message, so one run names
    // the lot and not just the first.
    const QStringList cut = cutOffControls(&dialog);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join("\n")));
}

// The test class is defined in this source file, so its moc output must be included here for the
// slots to be found and the program to link.
TARN_QTAPP_TEST_MAIN(TestConsoleTrainingDocumentDlg)
#include "tst_ConsoleTrainingDocumentDlg.moc"
