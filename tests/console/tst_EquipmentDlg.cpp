/*
 * Drives EquipmentDlg against a real test database and checks what it stores, what it refuses and
 * which message boxes it shows. Before each test the Equipment table is put back to the three
 * catalogue rows and a fresh console connection is opened, which the test hands to the dialog. A
 * test queues its answers in a ModalAnswerer first and presses OK afterwards, because the boxes
 * open while the click is still being handled. It then compares the titles seen, the dialog's
 * result and the rows read back from the table.
 */
#include "ConsoleDialogFixture.h"
#include "ConsoleTestDatabase.h"
#include "ConsoleTrainingDocumentDlg.h"
#include "CutOffControls.h"
#include "EquipmentDlg.h"
#include "UserDuringWork.h"
#include "ModalAnswerer.h"
#include "SeenMessageBox.h"
#include "QtAppTestMain.h"
#include "TARNConsoleDB_Public.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

#include <memory>

using namespace ConsoleDialogFixture;

namespace {

// Rows come back in code order: AAA's name matches what ZZZ's code is tried against below.
const char *const Catalogue = R"(
INSERT INTO Equipment (equipmentCode, equipmentName, equipmentType)
  VALUES ('AAA', 'Zed Castle', 'Castle'), ('CAS1', 'Big Castle', 'Castle'), ('ZZZ', 'Other Thing', 'Other');
)";

// The search goes through all descendants of parent and gives null where no object has both this
// name and this type. The callers use the pointer directly, so a control renamed in the form has
// to be renamed here too.
template <typename T> T *child(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

} // namespace

// Adding a kind of equipment to the consoles' catalogue.
class TestEquipmentDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formAndTypes();
    void duplicatesAreRefused_data();
    void duplicatesAreRefused();
    void typedKeysAreTrimmedOrRefused_data();
    void typedKeysAreTrimmedOrRefused();
    void addonCodes_data();
    void addonCodes();
    void failedInsertShowsTheStatement();
    void failedCheckStaysOpen();
    void trainingEditorOffered_data();
    void trainingEditorOffered();

private:
    // Fills the form and presses OK with the answers queued; the dialog's result, -1 while
    // it stays open.
    int submit(EquipmentDlg &dialog, const QString &code, const QString &name, const QString &type);
    QStringList codes();

    // Declared before m_console, so it is destroyed after it: the console's connection goes first,
    // the database it talks to later.
    std::unique_ptr<ConsoleTestDatabase> m_db;
    std::unique_ptr<TARNConsoleDB_Public> m_console;
    FakeHttpServer m_server;
    // True while the Equipment table is away under another name. It is a member, not a local,
    // because a failed check returns from the test at once and only cleanup() is then left to
    // bring the table back.
    bool m_catalogueRenamed = false;
};

void TestEquipmentDlg::initTestCase()
{
    m_db = std::make_unique<ConsoleTestDatabase>();
    TARN_REQUIRE_DATABASE(*m_db);
    configure(m_server);
}

void TestEquipmentDlg::init()
{
    TestEnvironment::clearSettings();
    answerLoads(m_server);
    QString error;
    // The delete comes first so that rows added by the test before don't collide with the insert.
    // The tests count on exactly three rows from here: 3 afterwards means nothing was stored, 4
    // means one item was.
    QVERIFY2(m_db->execute(QStringLiteral("DELETE FROM Equipment;\n") + QLatin1String(Catalogue), &error),
             qPrintable(error));
    m_console = std::make_unique<TARNConsoleDB_Public>(QLatin1String(TARNConsoleDB_Public::MySQLServer));
    QVERIFY2(m_console->db.isOpen(), qPrintable(m_console->lastError));
}

void TestEquipmentDlg::cleanup()
{
    // Qt Test calls cleanup() after a failed test as well. The table must have its name back
    // before the next init(), whose DELETE names Equipment.
    if (m_catalogueRenamed)
        m_db->execute(QStringLiteral("RENAME TABLE EquipmentAway TO Equipment"));
    m_catalogueRenamed = false;
    m_console.reset();
}

// The text is set directly, without key events, so the dialog needs no focus and is not shown.
// click() returns only when the dialog has finished handling it, boxes included, so answers for
// those boxes have to be queued before this is called.
int TestEquipmentDlg::submit(EquipmentDlg &dialog, const QString &code, const QString &name,
                             const QString &type)
{
    child<QLineEdit>(&dialog, "lineEditEquipmentCode")->setText(code);
    child<QLineEdit>(&dialog, "lineEditEquipmentName")->setText(name);
    child<QComboBox>(&dialog, "comboBoxEquipmentType")->setCurrentText(type);
    // A dialog that was never closed has result 0, the same as Rejected. Starting from -1 tells
    // "still open" apart from both Rejected (0) and Accepted (1).
    dialog.setResult(-1);
    child<QPushButton>(&dialog, "pushButtonOK")->click();
    return dialog.result();
}

// Each row becomes one string such as "CAS1/Big Castle/Castle", so a single comparison covers all
// three columns. The query runs on a connection of its own, not the dialog's. If it fails the list
// is empty, which matches none of the expected counts.
QStringList TestEquipmentDlg::codes()
{
    QStringList found;
    QSqlQuery query(m_db->connection(QStringLiteral("equipment-check")));
    query.exec(QStringLiteral("SELECT CONCAT(equipmentCode, '/', equipmentName, '/', equipmentType) "
                              "FROM Equipment ORDER BY equipmentCode"));
    while (query.next())
        found << query.value(0).toString();
    return found;
}

void TestEquipmentDlg::formAndTypes()
{
    EquipmentDlg dialog(m_console.get());
    auto *types = child<QComboBox>(&dialog, "comboBoxEquipmentType");
    QStringList texts;
    for (int i = 0; i < types->count(); ++i)
        texts << types->itemText(i);
    // The order counts as well as the texts, and the first entry is the one expected to be
    // selected in a new dialog.
    QCOMPARE(texts, (QStringList{"Castle", "Castle-Addon", "Blower", "Cooler", "Comms", "Other"}));
    QCOMPARE(types->currentText(), QStringLiteral("Castle"));
    QVERIFY(child<QPushButton>(&dialog, "pushButtonOK")->isDefault());
    dialog.show();
    TARN_VERIFY_READS_WHOLE(&dialog);
}

// Both keys are compared without regard to case. The last row fixes the order of the check: "zed
// castle" matches in the first catalogue row and "zzz" only in the third, so the expected title is
// the name's. Comparing all codes before the names would give "Code Exists" instead.
void TestEquipmentDlg::duplicatesAreRefused_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::newRow("code in other case") << "cas1" << "New Name" << "Code Exists";
    QTest::newRow("name in other case") << "NEW1" << "BIG castle" << "Name Exists";
    // AAA's name comes before ZZZ's code.
    QTest::newRow("first row decides") << "zzz" << "zed castle" << "Name Exists";
}

void TestEquipmentDlg::duplicatesAreRefused()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, title);
    EquipmentDlg dialog(m_console.get());
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    // With the type "Castle" the question about add-on codes stays out of the way, so the
    // duplicate is the only thing to be reported.
    QCOMPARE(submit(dialog, code, name, QStringLiteral("Castle")), -1);
    QCOMPARE(answerer.seenTitles(), QStringList{title});
    QCOMPARE(codes().size(), 3);
    // The entry stays as typed for a correction.
    QCOMPARE(child<QLineEdit>(&dialog, "lineEditEquipmentCode")->text(), code);
}

// An empty "stored" marks an entry that must be refused. The test takes from it which button to
// queue, how many rows to expect and which of its two endings to run.
void TestEquipmentDlg::typedKeysAreTrimmedOrRefused_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("stored");
    // The code is what the consoles and the documents find an item by, and the name is kept
    // as unique as the code: neither is stored empty, nor with the spaces typed around it.
    QTest::newRow("empty code") << "" << "New Slide" << "Equipment Code Missing" << "";
    QTest::newRow("code of only spaces") << "   " << "New Slide" << "Equipment Code Missing" << "";
    QTest::newRow("empty name") << "NEW1" << "" << "Equipment Name Missing" << "";
    QTest::newRow("name of only spaces") << "NEW1" << "  " << "Equipment Name Missing" << "";
    QTest::newRow("spaces around") << " NEW1 " << "  Trailing space name  " << "Added"
                                   << "NEW1/Trailing space name/Other";
    // Without its spaces the code is one the catalogue has.
    QTest::newRow("spaces around a code there is") << " cas1 " << "Another Castle" << "Code Exists" << "";
    QTest::newRow("spaces around a name there is") << "NEW1" << " big castle " << "Name Exists" << "";
}

// Unlike submit(), this goes through typed keys and a real click, so whatever the line edits do
// with typed spaces is part of what is tested.
void TestEquipmentDlg::typedKeysAreTrimmedOrRefused()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, stored);
    EquipmentDlg dialog(m_console.get());
    child<QComboBox>(&dialog, "comboBoxEquipmentType")->setCurrentText(QStringLiteral("Other"));
    dialog.show();
    dialog.activateWindow();
    // Typed keys need the focus, which depends on the window being active, and the window system
    // may grant that only some time after the request.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    UserDuringWork::typeText(child<QLineEdit>(&dialog, "lineEditEquipmentCode"), code);
    UserDuringWork::typeText(child<QLineEdit>(&dialog, "lineEditEquipmentName"), name);
    ModalAnswerer answerer;
    // "Added" asks about training documents: none.
    answerer.pressButton(stored.isEmpty() ? QMessageBox::Ok : QMessageBox::No);
    // submit() isn't used here, so the -1 that stands for "still open" is set by hand.
    dialog.setResult(-1);
    UserDuringWork::click(child<QPushButton>(&dialog, "pushButtonOK"));
    QCOMPARE(answerer.seenTitles(), QStringList{title});
    QCOMPARE(codes().size(), stored.isEmpty() ? 3 : 4);
    if (!stored.isEmpty()) {
        QVERIFY2(codes().contains(stored), qPrintable(codes().join(QLatin1Char(' '))));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        return;
    }
    // A refusal keeps the window open with what was typed, the field it names to be corrected.
    QCOMPARE(dialog.result(), -1);
    QVERIFY(dialog.isVisible());
    QCOMPARE(child<QLineEdit>(&dialog, "lineEditEquipmentCode")->text(), code);
    QCOMPARE(child<QLineEdit>(&dialog, "lineEditEquipmentName")->text(), name);
    // " Missing" has 8 characters, so "Equipment Code Missing" is cut to "Equipment Code", and the
    // message must contain that in quotation marks. The "Exists" titles skip this check.
    if (title.endsWith(QLatin1String("Missing")))
        QVERIFY2(answerer.seenTexts().first().contains(QStringLiteral("\"%1\"").arg(title.chopped(8))),
                 qPrintable(answerer.seenTexts().first()));
}

// CAS1 is a castle in the catalogue, so CAS1-A passes without a question. The match is exact on
// case here, unlike the duplicate check: "cas1-a" is questioned. NoButton only fills the column
// where no question is expected; it is never queued.
void TestEquipmentDlg::addonCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("inserted");
    QTest::newRow("castle code and -A") << "CAS1-A" << false << int(QMessageBox::NoButton) << true;
    QTest::newRow("other case, declined") << "cas1-a" << true << int(QMessageBox::No) << false;
    QTest::newRow("no hyphen, declined") << "CAS1A" << true << int(QMessageBox::No) << false;
    QTest::newRow("no hyphen, taken anyway") << "CAS1A" << true << int(QMessageBox::Yes) << true;
}

void TestEquipmentDlg::addonCodes()
{
    QFETCH(QString, code);
    QFETCH(bool, asked);
    QFETCH(int, answer);
    QFETCH(bool, inserted);
    EquipmentDlg dialog(m_console.get());
    ModalAnswerer answerer;
    // Answers are queued in the order the boxes appear. For "CAS1A" taken anyway that is Yes to
    // the code question, then No to the training documents; the expected titles are built in the
    // same order.
    if (asked)
        answerer.pressButton(QMessageBox::StandardButton(answer));
    if (inserted)
        answerer.pressButton(QMessageBox::No); // "Added": no training documents
    const int result = submit(dialog, code, QStringLiteral("Addon ") + code, QStringLiteral("Castle-Addon"));
    QStringList titles;
    if (asked)
        titles << QStringLiteral("Invalid Equipment Code");
    if (inserted)
        titles << QStringLiteral("Added");
    QCOMPARE(answerer.seenTitles(), titles);
    QCOMPARE(result, inserted ? int(QDialog::Accepted) : -1);
    // Both places marked %1 take the code, giving "CAS1A/Addon CAS1A/Castle-Addon". The row must
    // be there exactly when it was to be inserted, so a declined code is also checked for leaving
    // nothing behind.
    QCOMPARE(codes().contains(QStringLiteral("%1/Addon %1/Castle-Addon").arg(code)), inserted);
}

// The entry passes the dialog's own checks and is refused by the database alone: the test relies
// on a 60-character code being rejected, not shortened.
void TestEquipmentDlg::failedInsertShowsTheStatement()
{
    EquipmentDlg dialog(m_console.get());
    ModalAnswerer answerer;
    SeenMessageBox look;
    // The details and the icon are noted while the box is open, so look holds them only after
    // submit() has returned.
    answerer.handle(noteMessageBox(&look));
    const QString tooLong(60, QLatin1Char('C'));
    QCOMPARE(submit(dialog, tooLong, QStringLiteral("Long"), QStringLiteral("Blower")), -1);
    QCOMPARE(answerer.seenTitles(), QStringList{"Insert Error"});
    // The summary names the failure and the database's reason; the statement is in the details.
    const QString text = answerer.seenTexts().first();
    QVERIFY2(text.startsWith(QStringLiteral("Couldn't add equipment.\n")) && text.contains(QStringLiteral("equipmentCode"))
                 && !text.contains(QStringLiteral("INSERT INTO")),
             qPrintable(text));
    QVERIFY2(look.details.startsWith(QStringLiteral("INSERT INTO Equipment "
                                                    "(equipmentCode, equipmentName, equipmentType) VALUES (")),
             qPrintable(look.details));
    QVERIFY2(look.details.contains(tooLong) && look.details.contains(QStringLiteral("Blower")), qPrintable(look.details));
    QCOMPARE(look.icon, QMessageBox::Warning);
    QCOMPARE(codes().size(), 3);
}

void TestEquipmentDlg::failedCheckStaysOpen()
{
    QVERIFY(m_db->execute(QStringLiteral("RENAME TABLE Equipment TO EquipmentAway")));
    // Set straight after the rename and before the first check that could leave the test early. If
    // the rename itself failed, there is nothing to undo and the flag stays false.
    m_catalogueRenamed = true;
    EquipmentDlg dialog(m_console.get());
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    QCOMPARE(submit(dialog, QStringLiteral("NEW"), QStringLiteral("New"), QStringLiteral("Castle")), -1);
    QCOMPARE(answerer.seenTitles(), QStringList{"Checking Error"});
    const QString text = answerer.seenTexts().first();
    QVERIFY2(text.startsWith(QStringLiteral("The equipment catalogue could not be read.\n\nCouldn't check equipment.\n")),
             qPrintable(text));
    // The comparison is case-sensitive and the fixed opening has "equipment" only in lower case,
    // so the capital letter must come from the reason that follows it.
    QVERIFY2(text.contains(QStringLiteral("Equipment")), qPrintable(text));
}

void TestEquipmentDlg::trainingEditorOffered_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("declined") << int(QMessageBox::No);
    QTest::newRow("taken") << int(QMessageBox::Yes);
}

// The item is stored and the dialog accepted whichever answer is given; the answer only decides
// whether the editor opens.
void TestEquipmentDlg::trainingEditorOffered()
{
    QFETCH(int, answer);
    EquipmentDlg dialog(m_console.get());
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::StandardButton(answer));
    QString editorName;
    if (answer == int(QMessageBox::Yes)) {
        // Runs when the editor opens as the second modal window. The name has to be read while the
        // editor exists, and reject() closes it so that the click inside submit() can return.
        answerer.handle([&editorName](QWidget *widget) {
            if (auto *editor = qobject_cast<ConsoleTrainingDocumentDlg *>(widget)) {
                editorName = child<QLineEdit>(editor, "lineEditDocumentName")->text();
                editor->reject();
            }
        });
    }
    QCOMPARE(submit(dialog, QStringLiteral("NEW1"), QStringLiteral("New Slide"), QStringLiteral("Other")),
             int(QDialog::Accepted));
    QCOMPARE(answerer.seenTitles().first(), QStringLiteral("Added"));
    QCOMPARE(answerer.seenTexts().first(), QStringLiteral("New Equipment Added.  Add training documents too?"));
    // Nothing left in the queue means that, for Yes, the handler for the editor was really used.
    QCOMPARE(answerer.pendingCount(), 0);
    QCOMPARE(editorName, answer == int(QMessageBox::Yes) ? QStringLiteral("New Slide (NEW1)") : QString());
    QVERIFY(codes().contains(QStringLiteral("NEW1/New Slide/Other")));
}

TARN_QTAPP_TEST_MAIN(TestEquipmentDlg)
#include "tst_EquipmentDlg.moc"
