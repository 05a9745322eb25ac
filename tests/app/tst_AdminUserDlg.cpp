/*
 * Drives the administrator users dialog through its own widgets and checks the AdminUser table
 * behind it. A fresh Database and two seeded accounts are set up before each test. A typical test
 * builds a dialog on that Database, arms a ModalAnswerer for the message box to come, fills the
 * form and presses a button. What was stored is then read back through the test database rather
 * than through the dialog. Afterwards a renamed table is put back and the Database dropped, so no
 * test builds on the rows of another.
 */
#include "CutOffControls.h"
#include "AdminUserDlg.h"
#include "Database.h"
#include "ModalAnswerer.h"
#include "NotReadMarkText.h"
#include "ReadFailure.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtCrypto>
#include <QtTest>

#include <memory>

// The administrator users dialog against the test database: the list, adding an account
// with its flags and filters, and what the user is told when adding fails.
class TestAdminUserDlg : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once, then init before and cleanup after each test function and
    // each of its data rows, even when the test has failed.
    void initTestCase();
    void formReadsWhole();
    void init();
    void cleanup();

    void listShowsEveryAdministratorById();
    void failedLoadLeavesAnEmptyList();
    // Qt Test finds the rows of a test by the name of the function plus "_data", so the two have
    // to be renamed together.
    void addedAdministratorIsStoredAndCanSignIn_data();
    void addedAdministratorIsStoredAndCanSignIn();
    void emptyPasswordIsRefused();
    void userNameIsTrimmedOrRefused_data();
    void userNameIsTrimmedOrRefused();
    void failedInsertIsReportedAndKeepsTheForm();
    void closeSavesNothing();

private:
    static QStringList listedRows(AdminUserDlg &dialog);
    static void fill(AdminUserDlg &dialog, const char *name, const QString &text);
    QStringList storedAdministrators();
    void execute(const QString &sql);

    TestDatabase m_testDb;
    // Owned here and made anew by init. Dialogs get the bare pointer; as locals of a test they are
    // gone before cleanup resets it.
    std::unique_ptr<Database> m_db;
    // Tells cleanup that AdminUser stands under the name AdminUserAway and has to be moved back.
    bool m_tableRenamed = false;
};

void TestAdminUserDlg::initTestCase()
{
    TARN_REQUIRE_DATABASE(m_testDb);
}

void TestAdminUserDlg::init()
{
    TestEnvironment::clearSettings();
    m_testDb.configureDeployment();
    QVERIFY(m_testDb.truncateAll());
    // zoe (7) goes in before amir (2), so a list in order of insertion differs from one in order
    // of id. Tests that expect a refusal count on exactly these two rows.
    execute(QStringLiteral("INSERT INTO AdminUser (adminUserDbId, userName, passwordHash, "
                           "emailAddress) VALUES (7, 'zoe', MD5('z'), 'zoe@example.test'), "
                           "(2, 'amir', MD5('a'), 'amir@example.test')"));
    QString error;
    m_db = Database::fromDeployment(nullptr, &error);
    QVERIFY2(m_db, qPrintable(error));
    // An object can come back and still carry an error of its own, so a pointer that is not null
    // is not enough.
    QVERIFY2(m_db->lastError.isEmpty(), qPrintable(m_db->lastError));
}

void TestAdminUserDlg::cleanup()
{
    // Done here and not at the end of the test, because a failed check returns early from the
    // test. Without it the next init would have no AdminUser table to insert into.
    if (m_tableRenamed)
        execute(QStringLiteral("RENAME TABLE AdminUserAway TO AdminUser"));
    m_tableRenamed = false;
    m_db.reset();
}

void TestAdminUserDlg::execute(const QString &sql)
{
    // A failed check returns from this function only: the test is marked failed, but its caller
    // runs on.
    QString error;
    QVERIFY2(m_testDb.execute(sql, &error), qPrintable(error));
}

// Gives each row of the list as its first two columns with a space between, "2 amir" for id 2, in
// the order the view's model holds them.
QStringList TestAdminUserDlg::listedRows(AdminUserDlg &dialog)
{
    const QAbstractItemModel *model =
        dialog.findChild<QTreeView *>(QStringLiteral("treeViewAdminUsers"))->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows.append(model->index(row, 0).data().toString() + QLatin1Char(' ')
                    + model->index(row, 1).data().toString());
    return rows;
}

// Sets the text in one step, without key presses. The name must be that of a line edit in the
// dialog, since the result of findChild is used unchecked.
void TestAdminUserDlg::fill(AdminUserDlg &dialog, const char *name, const QString &text)
{
    dialog.findChild<QLineEdit *>(QLatin1String(name))->setText(text);
}

// Gives one text for each stored account, its five selected values joined by "|". The ten flags
// form a single value of ten digits in the order of the CONCAT, so canInvoice is the first digit
// and canEditPartyDetails the last. Ordering by id puts the account added last at the end, which
// lets the tests use last().
QStringList TestAdminUserDlg::storedAdministrators()
{
    QStringList rows;
    QSqlQuery query(m_testDb.connection(QStringLiteral("admin-check")));
    query.exec(QStringLiteral(
        "SELECT userName, emailAddress, CONCAT(canInvoice, canAddNewVenues, canEditVenues, "
        "canEditProducts, canAddEditAdminUsers, canViewAUSalesSummary, canViewNZSalesSummary, "
        "canManageConsoleStuff, canUnblockBookingSystem, canEditPartyDetails), "
        "venueCountryFilterString, venueFilterString FROM AdminUser ORDER BY adminUserDbId"));
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < 5; ++i)
            values.append(query.value(i).toString());
        rows.append(values.join(QLatin1Char('|')));
    }
    return rows;
}

void TestAdminUserDlg::listShowsEveryAdministratorById()
{
    AdminUserDlg dialog(m_db.get());
    // The parentheses around the list keep the macro from taking the comma inside the braces as
    // one between its own arguments.
    QCOMPARE(listedRows(dialog), (QStringList{"2 amir", "7 zoe"}));
    QCOMPARE(dialog.findChild<QLineEdit *>("lineEditPassword")->echoMode(), QLineEdit::Password);
}

// A list that could not be read is told, and says so: it does not pass for no administrators.
void TestAdminUserDlg::failedLoadLeavesAnEmptyList()
{
    execute(QStringLiteral("RENAME TABLE AdminUser TO AdminUserAway"));
    m_tableRenamed = true;
    // The dialog reads its list while it is being built, so the answerer has to be armed before
    // the constructor runs; the modal box would otherwise wait for an answer.
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    AdminUserDlg dialog(m_db.get());
    QCOMPARE(answerer.seenTitles(), QStringList{"Administrators Not Read"});
    QVERIFY2(answerer.seenTexts().value(0).startsWith("The administrators could not be read."),
             qPrintable(answerer.seenTexts().value(0)));
    QVERIFY(listedRows(dialog).isEmpty());
    auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeViewAdminUsers"));
    QVERIFY(TARNCommon::isNotRead(list));
    QCOMPARE(notReadMarkText(list), QStringLiteral("The administrators could not be read."));
}

void TestAdminUserDlg::addedAdministratorIsStoredAndCanSignIn_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<bool>("emptyTable");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QString>("flags");
    // The first box ticked sets the first digit and the last box the tenth, so these two give
    // 1000000001. A flag stored in the wrong column would move a digit.
    QTest::newRow("two flags, existing accounts")
        << "priya" << false << QStringList{"checkBoxCanInvoice", "checkBoxCanEditPartyDetails"} << "1000000001";
    QTest::newRow("every flag, first account")
        << "priya" << true
        << QStringList{"checkBoxCanInvoice", "checkBoxCanAddNewVenues", "checkBoxCanEditVenues",
                       "checkBoxCanEditProducts", "checkBoxCanAddEditAdminUsers",
                       "checkBoxCanViewAUSalesSummary", "checkBoxCanViewNZSalesSummary",
                       "checkBoxCanManageConsoleStuff", "checkBoxCanUnblockBookingSystem",
                       "checkBoxCanEditPartyDetails"}
        << "1111111111";
    QTest::newRow("no flags") << "priya" << false << QStringList() << "0000000000";
    // Characters of four bytes in UTF-8, an emoji and one of a CJK name, beside others.
    QTest::newRow("name of four-byte characters")
        << QStringLiteral("🎈 O'Neil 𠜎 Zoë") << false << QStringList{"checkBoxCanInvoice"} << "1000000000";
}

void TestAdminUserDlg::addedAdministratorIsStoredAndCanSignIn()
{
    QFETCH(QString, userName);
    QFETCH(bool, emptyTable);
    QFETCH(QStringList, ticked);
    QFETCH(QString, flags);
    // Removes the two seeded accounts, so the dialog opens on an empty list and adds the first
    // account.
    if (emptyTable)
        execute(QStringLiteral("DELETE FROM AdminUser"));

    AdminUserDlg dialog(m_db.get());
    QCOMPARE(listedRows(dialog).isEmpty(), emptyTable);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    UserDuringWork::enterText(dialog.findChild<QLineEdit *>("lineEditUsername"), userName);
    fill(dialog, "lineEditPassword", QStringLiteral("Sëcret 1"));
    fill(dialog, "lineEditEmail", QStringLiteral("priya@example.test"));
    // Filters are stored exactly as typed.
    fill(dialog, "lineEditVenueCountryFilterString", QStringLiteral("New Zealand"));
    // The leading space and the quote must come back unchanged: the stored row is expected to end
    // in "| Kew'; --".
    fill(dialog, "lineEditVenueFilterString", QStringLiteral(" Kew'; --"));
    for (const QString &name : ticked)
        dialog.findChild<QCheckBox *>(name)->setChecked(true);

    // Armed before the click, because click() returns only once the box it leads to has been
    // answered.
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    dialog.findChild<QPushButton *>("pushButtonAddNew")->click();
    QCOMPARE(answerer.seenTitles(), QStringList{"Administrator Added"});
    QCOMPARE(answerer.seenTexts(), QStringList{QStringLiteral("The administrator %1 has been added.").arg(userName)});
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    QCOMPARE(storedAdministrators().last(),
             QStringLiteral("%1|priya@example.test|%2|New Zealand| Kew'; --").arg(userName, flags));
    // The name is stored as typed, byte for byte.
    QCOMPARE(m_testDb.scalar(QStringLiteral("SELECT HEX(userName) FROM AdminUser "
                                            "ORDER BY adminUserDbId DESC LIMIT 1"))
                 .toString(),
             QString::fromLatin1(userName.toUtf8().toHex().toUpper()));
    // The password is stored only as a digest.
    QCOMPARE(m_testDb.scalar(QStringLiteral("SELECT COUNT(*) FROM AdminUser WHERE "
                                            "password LIKE '%Sëcret%'"))
                 .toInt(),
             0);

    // The next opening lists the account, and it signs in with the typed password.
    AdminUserDlg reopened(m_db.get());
    // A second dialog reads the table afresh. The new account has the highest id and so stands
    // last, its name after the id and a space.
    QVERIFY(listedRows(reopened).last().endsWith(QLatin1Char(' ') + userName));
    QString email;
    QString error;
    QVERIFY2(m_db->verifyAdminCredentials(QCA::SecureArray(userName.toUtf8()),
                                          QCA::SecureArray(QStringLiteral("Sëcret 1").toUtf8()),
                                          &email, &error),
             qPrintable(error));
    // Signing in also makes the account the current one of this Database, with the address typed
    // in the form.
    QCOMPARE(m_db->currentAdminUser().userName, userName);
    QCOMPARE(m_db->currentAdminUser().emailAddress, QStringLiteral("priya@example.test"));
}

// Only the name is filled in, so the missing password alone can be the reason for the refusal. The
// dialog stays open and the two seeded accounts remain the only ones.
void TestAdminUserDlg::emptyPasswordIsRefused()
{
    AdminUserDlg dialog(m_db.get());
    dialog.show();
    fill(dialog, "lineEditUsername", QStringLiteral("nopass"));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    dialog.findChild<QPushButton *>("pushButtonAddNew")->click();

    QCOMPARE(answerer.seenTitles(), QStringList{"No Password"});
    QVERIFY(dialog.isVisible());
    QCOMPARE(storedAdministrators().size(), 2);
}

// An empty "stored" value means that the name is to be refused; otherwise it is the name expected
// in the table.
void TestAdminUserDlg::userNameIsTrimmedOrRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // The user name is what the administrator signs in with: never stored empty, nor with the
    // spaces typed around it.
    QTest::newRow("empty") << "" << "";
    QTest::newRow("only spaces") << "   " << "";
    QTest::newRow("spaces around") << "  priya " << "priya";
}

void TestAdminUserDlg::userNameIsTrimmedOrRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    AdminUserDlg dialog(m_db.get());
    dialog.show();
    dialog.activateWindow();
    // Typed keys reach a field only through the keyboard focus, which needs an active window;
    // fill() has no such need.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    UserDuringWork::typeText(dialog.findChild<QLineEdit *>("lineEditUsername"), typed);
    UserDuringWork::typeText(dialog.findChild<QLineEdit *>("lineEditPassword"), QStringLiteral("pw"));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    UserDuringWork::click(dialog.findChild<QPushButton *>("pushButtonAddNew"));
    if (stored.isEmpty()) {
        QCOMPARE(answerer.seenTitles(), QStringList{"Username Missing"});
        QVERIFY(dialog.isVisible());
        // A refusal leaves the field as typed: three spaces remain three spaces and are not
        // trimmed on screen.
        QCOMPARE(dialog.findChild<QLineEdit *>("lineEditUsername")->text(), typed);
        QCOMPARE(storedAdministrators().size(), 2);
        return;
    }
    QCOMPARE(answerer.seenTitles(), QStringList{"Administrator Added"});
    QCOMPARE(answerer.seenTexts(), QStringList{"The administrator " + stored + " has been added."});
    // The first part of the joined row is the user name, here "priya" without the spaces typed
    // around it.
    QCOMPARE(storedAdministrators().last().section(QLatin1Char('|'), 0, 0), stored);
    QString email;
    QString error;
    QVERIFY2(m_db->verifyAdminCredentials(QCA::SecureArray(stored.toUtf8()), QCA::SecureArray("pw"), &email, &error),
             qPrintable(error));
}

void TestAdminUserDlg::failedInsertIsReportedAndKeepsTheForm()
{
    AdminUserDlg dialog(m_db.get());
    dialog.show();
    // The user name is taken: the database refuses the row.
    fill(dialog, "lineEditUsername", QStringLiteral("zoe"));
    fill(dialog, "lineEditPassword", QStringLiteral("another"));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    dialog.findChild<QPushButton *>("pushButtonAddNew")->click();

    QCOMPARE(answerer.seenTitles(), QStringList{"Insert Error"});
    // The summary names what failed; the database's words stand in the details.
    QCOMPARE(answerer.seenTexts().value(0), QStringLiteral("The administrator could not be added."));
    const QString details = answerer.seenDetails().value(0);
    QVERIFY2(details.contains(QLatin1String("Error adding Admin User.")), qPrintable(details));
    // The password typed in the form must show neither in the summary nor in the details, where
    // the database's own message is passed on.
    QVERIFY(!answerer.seenTexts().value(0).contains(QLatin1String("another")));
    QVERIFY(!details.contains(QLatin1String("another")));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.findChild<QLineEdit *>("lineEditUsername")->text(), QStringLiteral("zoe"));
    QCOMPARE(storedAdministrators().size(), 2);
}

// The form holds a name and a password that could be added, so a third row would mean that closing
// had saved it.
void TestAdminUserDlg::closeSavesNothing()
{
    AdminUserDlg dialog(m_db.get());
    dialog.show();
    fill(dialog, "lineEditUsername", QStringLiteral("ghost"));
    fill(dialog, "lineEditPassword", QStringLiteral("boo"));
    dialog.findChild<QPushButton *>("pushButtonClose")->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(storedAdministrators().size(), 2);
}

void TestAdminUserDlg::formReadsWhole()
{
    AdminUserDlg dialog(m_db.get());
    dialog.show();
    // The check needs the window on screen, where its layout has given the controls their real
    // sizes.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    TARN_VERIFY_READS_WHOLE(&dialog);
}

// The class with Q_OBJECT is defined in a source file, so the moc code for it has to be included
// here, after the class.
TARN_TEST_MAIN(TestAdminUserDlg)
#include "tst_AdminUserDlg.moc"
