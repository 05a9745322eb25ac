/*
 * Checks the dialog that settles where a logbook goes: the controls are found by object name and
 * clicked, and the outcome is read from emailAddress() and from the result of exec(). Each test
 * builds its own dialog with the same default address, so no state passes between them. The
 * address cases come from a data table, and the modal runs are answered by a ModalAnswerer.
 */
#include "ConfirmEmailAddressForLogbookDlg.h"
#include "CutOffControls.h"
#include "ModalAnswerer.h"
#include "TestEnvironment.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtCrypto>
#include <QtTest>

// The logbook delivery choice: which address the logbook command receives for each choice.
class TestConfirmEmailAddressForLogbookDlg : public QObject
{
    Q_OBJECT

private slots:
    void returnedAddress_data();
    void returnedAddress();
    void waitingDisablesTheFieldAndKeepsItsText();
    void goAcceptsAndCancelRejects();
    void noControlCutOff();
};

void TestConfirmEmailAddressForLogbookDlg::returnedAddress_data()
{
    QTest::addColumn<bool>("chooseWait");
    QTest::addColumn<bool>("editField");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("untouched gives the default") << false << false << QString() << "boss@example.org";
    QTest::newRow("waiting gives nothing") << true << false << QString() << QString();
    // The choice outranks the text: the field holds a typed address here, yet the result is empty.
    QTest::newRow("waiting after typing gives nothing") << true << true << "other@example.org" << QString();
    // The null string is set as the field's text and empties it, unlike the first row, where the
    // field is not touched and keeps the default.
    QTest::newRow("cleared field gives nothing") << false << true << QString() << QString();
    QTest::newRow("address not validated") << false << true << "not an address" << "not an address";
}

void TestConfirmEmailAddressForLogbookDlg::returnedAddress()
{
    QFETCH(bool, chooseWait);
    QFETCH(bool, editField);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    ConfirmEmailAddressForLogbookDlg dialog(QStringLiteral("boss@example.org"));
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("lineEditEmailAddress"));
    // findChild returns null when no widget has that object name, so this stops the row before the
    // pointer is used.
    QVERIFY(field);
    QCOMPARE(field->text(), QStringLiteral("boss@example.org"));
    if (editField)
        field->setText(typed);
    if (chooseWait)
        dialog.findChild<QRadioButton *>(QStringLiteral("radioButtonAcrobat"))->click();
    QCOMPARE(dialog.emailAddress(), expected);
}

void TestConfirmEmailAddressForLogbookDlg::waitingDisablesTheFieldAndKeepsItsText()
{
    ConfirmEmailAddressForLogbookDlg dialog(QStringLiteral("boss@example.org"));
    auto *email = dialog.findChild<QRadioButton *>(QStringLiteral("radioButtonEmail"));
    auto *wait = dialog.findChild<QRadioButton *>(QStringLiteral("radioButtonAcrobat"));
    auto *group = dialog.findChild<QGroupBox *>(QStringLiteral("groupBoxEmailSettings"));
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("lineEditEmailAddress"));
    QVERIFY(email->isChecked());
    QVERIFY(!wait->isChecked());
    QVERIFY(field->isEnabled());

    wait->click();
    QVERIFY(!email->isChecked());
    QVERIFY(!group->isEnabled());
    QVERIFY(!field->isEnabled());

    // Going back to email must find the address as it was, so disabling the field may not clear
    // it.
    email->click();
    QVERIFY(!wait->isChecked());
    QVERIFY(field->isEnabled());
    QCOMPARE(field->text(), QStringLiteral("boss@example.org"));
    QCOMPARE(dialog.emailAddress(), QStringLiteral("boss@example.org"));
}

void TestConfirmEmailAddressForLogbookDlg::goAcceptsAndCancelRejects()
{
    ConfirmEmailAddressForLogbookDlg dialog(QStringLiteral("boss@example.org"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Generate Logbook"));
    auto *go = dialog.findChild<QPushButton *>(QStringLiteral("pushButtonGo"));
    QVERIFY(go->isDefault());

    ModalAnswerer answerer;
    // The answer has to be queued first, since exec() blocks until the dialog closes.
    answerer.pressButton(QStringLiteral("Go!"));
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));

    ConfirmEmailAddressForLogbookDlg cancelled(QStringLiteral("boss@example.org"));
    answerer.pressButton(QStringLiteral("Cancel"));
    QCOMPARE(cancelled.exec(), int(QDialog::Rejected));
    // Zero left means that both queued presses were used, one for each dialog.
    QCOMPARE(answerer.pendingCount(), 0);
}

void TestConfirmEmailAddressForLogbookDlg::noControlCutOff()
{
    ConfirmEmailAddressForLogbookDlg dialog(QStringLiteral("boss@example.org"));
    dialog.show();
    // The controls are measured only once the window is on screen, when its layout has been
    // applied.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    TARN_VERIFY_READS_WHOLE(&dialog);
}

TARN_TEST_MAIN(TestConfirmEmailAddressForLogbookDlg)
#include "tst_ConfirmEmailAddressForLogbookDlg.moc"
