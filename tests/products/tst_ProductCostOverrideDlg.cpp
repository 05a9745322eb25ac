/*
 * Drives ProductCostOverrideDlg through its child widgets, which are looked up by object name, and
 * compares field texts, warnings and the dialog's result with what is expected. Qt Test runs a
 * slot once for each row that the slot of the same name ending in _data fills in. Each case builds
 * its own ProductDetails and dialog, so no price or entry carries over to the next. Where
 * accepting may raise a warning, the answers are handed to a ModalAnswerer before accept() is
 * called, because a modal box holds that call until somebody closes it.
 */
#include "ModalAnswerer.h"
#include "ProductCostOverrideDlg.h"
#include "CutOffControls.h"
#include "QtAppTestMain.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtCrypto>
#include <QtTest>

// The price keypad: what the field shows after each key, the sign checks on accepting, the
// starting counts and the rows a deduction or a venue hides.
class TestProductCostOverrideDlg : public QObject
{
    Q_OBJECT

private slots:
    void keysAndAccept_data();
    void keysAndAccept();
    void quickTapsAllCount_data();
    void quickTapsAllCount();
    void negationKeepsTheWholeNumber_data();
    void negationKeepsTheWholeNumber();
    void typedMinusRefusedForOrdinaryProduct();
    void startingCounts_data();
    void startingCounts();
    void hiddenRows();
    void labelsShowTheProduct();
    void groupedListPriceReadsBack_data();
    void groupedListPriceReadsBack();

    void noControlIsCutOff();
private:
    static ProductDetails product(double price, bool deduction);
    // The keypad's button for a key as the tables write it: a digit, "." for the point, "D"
    // for Delete Last Digit, "R" for Revert.
    static QPushButton *keyButton(ProductCostOverrideDlg &dialog, QChar key);
};

// The list price carries its own sign and the deduction flag is set separately, so a test can make
// the two disagree, as product(5.0, true) does to provoke the sign warning.
ProductDetails TestProductCostOverrideDlg::product(double price, bool deduction)
{
    ProductDetails details;
    details.name = QStringLiteral("Party Deposit");
    details.price = price;
    details.priceShouldBeNegative = deduction;
    details.numberOfPeople = 2;
    details.numberOfWristbands = 4;
    return details;
}

// findChild() gives null when no child bears the name, and the callers use the result at once, so
// the names built here must match the dialog's object names. A digit is appended to the stem: "7"
// finds "pushButton7". Whatever is not a digit, "." or "D" counts as Revert.
QPushButton *TestProductCostOverrideDlg::keyButton(ProductCostOverrideDlg &dialog, QChar key)
{
    QString name;
    if (key.isDigit())
        name = QStringLiteral("pushButton") + key;
    else if (key == QLatin1Char('.'))
        name = QStringLiteral("pushButtonDot");
    else if (key == QLatin1Char('D'))
        name = QStringLiteral("pushButtonDeleteLast");
    else
        name = QStringLiteral("pushButtonRevertPrice");
    return dialog.findChild<QPushButton *>(name);
}

void TestProductCostOverrideDlg::keysAndAccept_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<bool>("deduction");
    // Keys: digits, "." for the point, "D" Delete Last Digit, "R" Revert.
    QTest::addColumn<QString>("keys");
    // The field after each key, joined by "|".
    QTest::addColumn<QString>("texts");
    // The warnings that accepting shows, and the field afterwards.
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("accepted");

    // Compared letter for letter with what the box shows, including the two spaces after the full
    // stop.
    const QString positive = QStringLiteral(
        "You entered a positive price, but the product is a deduction.  Changing to negative.");
    const QString negative = QStringLiteral("You entered a negative price.  Changing to positive.");

    // The opening "12.50" gives way to the 3, and each later key lands at the end. A third decimal
    // is taken, and accepting leaves "3.751" unrounded.
    QTest::newRow("first digit replaces, later append")
        << 12.5 << false << "3.751" << "3|3.|3.7|3.75|3.751" << QStringList() << "3.751";
    QTest::newRow("point twice adds one") << 12.5 << false << "1.." << "1|1.|1." << QStringList()
                                          << "1.";
    // The ignored point must not count as the first key: the 4 that follows still replaces the
    // whole price, giving "4" and not "12.504".
    QTest::newRow("point first changes nothing, then a digit replaces")
        << 12.5 << false << ".4" << "12.50|4" << QStringList() << "4";
    QTest::newRow("revert") << 12.5 << false << "3R" << "3|12.50" << QStringList() << "12.50";
    // Zero fails the check for a positive price, so the warning appears, yet turning its sign
    // leaves "0" and not "-0".
    QTest::newRow("zero is the wrong sign") << 12.5 << false << "0" << "0" << QStringList{negative}
                                            << "0";
    // With no keys the list of seen texts is empty and joins to "", so the texts column is empty
    // too. The turned price is written without padding: "2.5", not "2.50".
    QTest::newRow("negative list price turned round")
        << -2.5 << false << "" << "" << QStringList{negative} << "2.5";
    // One press empties the field, not just its last digit, as the opening price is still
    // untouched. The empty field is then treated like zero: a warning, and "0" afterwards.
    QTest::newRow("delete to empty, ordinary") << 12.5 << false << "D" << "" << QStringList{negative}
                                               << "0";
    QTest::newRow("deduction's first digit gets its minus")
        << -5.0 << true << "3" << "-3" << QStringList() << "-3";
    // The first D removes "-5.00" but leaves the minus, and the second has nothing more to remove.
    // A lone minus accepts as zero, which is the wrong sign for a deduction, hence the warning and
    // "-0".
    QTest::newRow("deduction deleted to empty leaves minus")
        << -5.0 << true << "DD" << "-|-" << QStringList{positive} << "-0";
    QTest::newRow("deduction after minus") << -5.0 << true << "D7" << "-|-7" << QStringList()
                                           << "-7";
    QTest::newRow("positive deduction turned round")
        << 5.0 << true << "" << "" << QStringList{positive} << "-5";
    // The minus is there before the first digit, so accepting turns no sign, shows no warning and
    // keeps all seven digits.
    QTest::newRow("long entry shortened on negation")
        << -1.0 << true << "D1234567" << "-|-1|-12|-123|-1234|-12345|-123456|-1234567"
        << QStringList() << "-1234567";
}

void TestProductCostOverrideDlg::keysAndAccept()
{
    QFETCH(double, price);
    QFETCH(bool, deduction);
    QFETCH(QString, keys);
    QFETCH(QString, texts);
    QFETCH(QStringList, warnings);
    QFETCH(QString, accepted);

    ProductCostOverrideDlg dialog(product(price, deduction), true);
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("lineEditPrice"));
    QStringList seen;
    // click() fires the button directly, with no mouse events and no timing, so this loop says
    // nothing about double clicks; quickTapsAllCount covers those.
    for (const QChar key : keys) {
        keyButton(dialog, key)->click();
        seen.append(field->text());
    }
    QCOMPARE(seen.join(QLatin1Char('|')), texts);

    ModalAnswerer answerer;
    // One answer for each expected warning, in place before accept() runs.
    for (int i = 0; i < warnings.size(); ++i)
        answerer.pressButton(QMessageBox::Ok);
    dialog.accept();
    // Comparing the whole list checks number, order and wording together, so a missing warning
    // fails as surely as a wrong one.
    QCOMPARE(answerer.seenTexts(), warnings);
    for (const QString &title : answerer.seenTitles())
        QCOMPARE(title, QStringLiteral("Validation Error"));
    // The program's box, which fits its screen.
    for (const QString &boxClass : answerer.seenClasses())
        QCOMPARE(boxClass, QStringLiteral("Kalvex::FittedMessageBox"));
    QCOMPARE(field->text(), accepted);
    // A warning corrects the price and does not stop the dialog: every row ends accepted. The cast
    // is there because result() returns an int and QCOMPARE wants both sides of one type.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestProductCostOverrideDlg::quickTapsAllCount_data()
{
    // Keys as in keysAndAccept, tapped gapMs apart; two taps on one key that close together
    // are a double click for the window system.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<QString>("shown");
    // Both gaps used in this table are shorter than Qt's default double click interval of 400 ms.
    // Here the two zeros are the pair at risk: losing the second would show "10".
    QTest::newRow("1, 0, 0 150 ms apart") << "100" << 150 << "100";
    QTest::newRow("one key four times 300 ms apart") << "5555" << 300 << "5555";
    // "123" loses one digit per tap, to "12" and then "1"; a swallowed second tap would leave
    // "12".
    QTest::newRow("Delete Last Digit twice 150 ms apart") << "123DD" << 150 << "1";
}

void TestProductCostOverrideDlg::quickTapsAllCount()
{
    QFETCH(QString, keys);
    QFETCH(int, gapMs);
    QFETCH(QString, shown);

    ProductCostOverrideDlg dialog(product(12.5, false), true);
    dialog.show();
    // Taps are aimed at buttons on the screen, so the window has to be exposed before they are
    // played.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    UserDuringWork user;
    // The taps are laid out on a timeline first and played together afterwards: "100" at 150 ms
    // puts them at 0, 150 and 300 ms.
    for (int i = 0; i < keys.size(); ++i)
        user.tapAt(i * gapMs, keyButton(dialog, keys.at(i)));
    user.play();
    QVERIFY2(user.finishPlaying(), "the taps were not taken");
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("lineEditPrice"))->text(), shown);
}

void TestProductCostOverrideDlg::negationKeepsTheWholeNumber_data()
{
    QTest::addColumn<bool>("deduction");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("accepted");
    // The price keyed is the price charged, its sign turned: six significant digits charged
    // 1234570 and -98.7654.
    QTest::newRow("long negative") << false << "-1234567.891" << "1234567.891";
    QTest::newRow("short negative") << false << "-0.5" << "0.5";
    QTest::newRow("long positive deduction") << true << "98.7654321" << "-98.7654321";
    // Qt's default number format, with six significant digits, would write this as "1e+06".
    QTest::newRow("a million, no exponent") << false << "-1000000" << "1000000";
}

void TestProductCostOverrideDlg::negationKeepsTheWholeNumber()
{
    QFETCH(bool, deduction);
    QFETCH(QString, entered);
    QFETCH(QString, accepted);
    // The price of 1 is only a filler, replaced by setText() below; the deduction flag is what
    // decides which sign is wrong.
    ProductCostOverrideDlg dialog(product(1, deduction), true);
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("lineEditPrice"));
    // setText() goes round the field's validator, which is how a minus gets into an ordinary
    // product's field here although typing one is refused.
    field->setText(entered);
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    dialog.accept();
    // Exactly one box is expected, so a second warning or none at all fails before the field is
    // looked at.
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Validation Error")});
    QCOMPARE(field->text(), accepted);
}

void TestProductCostOverrideDlg::typedMinusRefusedForOrdinaryProduct()
{
    ProductCostOverrideDlg ordinary(product(12.5, false), true);
    auto *field = ordinary.findChild<QLineEdit *>(QStringLiteral("lineEditPrice"));
    field->clear();
    // Key clicks pass through the field's input check one character at a time: the minus is
    // dropped and the 4 still goes in.
    QTest::keyClicks(field, QStringLiteral("-4"));
    QCOMPARE(field->text(), QStringLiteral("4"));

    ProductCostOverrideDlg deduction(product(-5, true), true);
    field = deduction.findChild<QLineEdit *>(QStringLiteral("lineEditPrice"));
    field->clear();
    QTest::keyClicks(field, QStringLiteral("-4"));
    QCOMPARE(field->text(), QStringLiteral("-4"));
}

void TestProductCostOverrideDlg::startingCounts_data()
{
    QTest::addColumn<int>("people");
    QTest::addColumn<int>("wristbands");
    QTest::addColumn<int>("participants");
    QTest::addColumn<int>("spectators");
    // Both rows fit the same sums: participants start at the number of wristbands, and spectators
    // at wristbands less people, but not below zero. Here 4 - 2 gives 2; in the next row 4 - 6
    // gives 0.
    QTest::newRow("2 people, 4 wristbands") << 2 << 4 << 4 << 2;
    QTest::newRow("6 people, 4 wristbands") << 6 << 4 << 4 << 0;
}

void TestProductCostOverrideDlg::startingCounts()
{
    QFETCH(int, people);
    QFETCH(int, wristbands);
    QFETCH(int, participants);
    QFETCH(int, spectators);
    ProductDetails details = product(10, false);
    details.numberOfPeople = people;
    details.numberOfWristbands = wristbands;
    ProductCostOverrideDlg dialog(details, true);
    QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxNumParticipants"))->value(),
             participants);
    QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxNumSpectators"))->value(),
             spectators);
}

void TestProductCostOverrideDlg::hiddenRows()
{
    // Labels are listed beside their controls so that a row cannot lose its control and keep its
    // label. The same six names must show for the ordinary product and be hidden for the
    // deduction.
    const QStringList countRows{"labelNumParticipants", "spinBoxNumParticipants",
                                "labelNumSpectators",   "spinBoxNumSpectators",
                                "labelPrintWristbands", "checkBoxPrintWristbands"};
    ProductCostOverrideDlg ordinary(product(10, false), false);
    // isHidden() tells whether a widget itself was hidden. isVisible() would be false for all of
    // them here, because the dialog is never shown.
    QVERIFY(ordinary.findChild<QCheckBox *>(QStringLiteral("checkBoxInvoiceLater"))->isHidden());
    for (const QString &name : countRows)
        QVERIFY2(!ordinary.findChild<QWidget *>(name)->isHidden(), qPrintable(name));

    ProductCostOverrideDlg deduction(product(-10, true), true);
    QVERIFY(!deduction.findChild<QCheckBox *>(QStringLiteral("checkBoxInvoiceLater"))->isHidden());
    for (const QString &name : countRows)
        QVERIFY2(deduction.findChild<QWidget *>(name)->isHidden(), qPrintable(name));
}

void TestProductCostOverrideDlg::labelsShowTheProduct()
{
    ProductCostOverrideDlg dialog(product(12.5, false), true);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("labelProductName"))->text(),
             QStringLiteral("Party Deposit"));
    // A product's name comes from the database: shown as written, never as markup.
    ProductDetails marked = product(12.5, false);
    marked.name = QStringLiteral("<b>Deposit</b> & <i>more</i>");
    ProductCostOverrideDlg markedDialog(marked, true);
    auto *markedName = markedDialog.findChild<QLabel *>(QStringLiteral("labelProductName"));
    QCOMPARE(markedName->text(), marked.name);
    // text() returns the raw string whatever the format, so only this check proves that the tags
    // are not rendered as bold and italic.
    QCOMPARE(markedName->textFormat(), Qt::PlainText);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("labelBasePrice"))->text(),
             QStringLiteral("12.50"));
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("lineEditPrice"));
    QCOMPARE(field->text(), QStringLiteral("12.50"));
    // The whole price starts selected, so typing on the keyboard replaces it, as the keypad's
    // first digit does.
    QCOMPARE(field->selectedText(), QStringLiteral("12.50"));
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonAddProduct"))->styleSheet(),
             QStringLiteral("background-color: rgb(0, 255, 0)"));
}

void TestProductCostOverrideDlg::groupedListPriceReadsBack_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<bool>("deduction");
    // Keys as in keysAndAccept.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    // The text that the dialog writes must be readable by its own price check: a reader that
    // stumbled over the comma would see a wrong amount or zero.
    QTest::newRow("accepted untouched") << 1234.5 << false << "" << "1,234.50";
    QTest::newRow("a million") << 1000000.0 << false << "" << "1,000,000.00";
    // The 7 replaces the price, and Revert must bring back the grouped form, not a bare "1234.50".
    QTest::newRow("reverted after keying") << 1234.5 << false << "7R" << "1,234.50";
    QTest::newRow("deduction") << -1234.5 << true << "" << "-1,234.50";
}

void TestProductCostOverrideDlg::groupedListPriceReadsBack()
{
    QFETCH(double, price);
    QFETCH(bool, deduction);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    // The venues' locale writes list prices with group separators.
    struct LocaleForThisTest
    {
        // A default constructed QLocale is the current default, and members are initialised before
        // the constructor's body runs, so this holds the old locale by the time the new one is
        // set. The destructor restores it even when a failed QCOMPARE returns early.
        const QLocale previous;
        LocaleForThisTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia)); }
        ~LocaleForThisTest() { QLocale::setDefault(previous); }
    } australian;
    // Built after the locale is switched, since widgets take up the default locale when they are
    // created.
    ProductCostOverrideDlg dialog(product(price, deduction), true);
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("lineEditPrice"));
    for (const QChar key : keys)
        keyButton(dialog, key)->click();
    QCOMPARE(field->text(), shown);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("labelBasePrice"))->text(),
             shown);

    ModalAnswerer answerer;
    // No warning is expected, but an answer is ready all the same, so an unexpected box is closed
    // and its text reported below instead of holding up the run.
    answerer.pressButton(QMessageBox::Ok);
    dialog.accept();
    QVERIFY2(answerer.seenTexts().isEmpty(), qPrintable(answerer.seenTexts().join(';')));
    // With the sign already right, accepting does not rewrite the field, and the separators stay.
    QCOMPARE(field->text(), shown);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestProductCostOverrideDlg::noControlIsCutOff()
{
    ProductCostOverrideDlg dialog(product(12.5, false), true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Sizes are final only once the layout has run for a shown window, so the check waits for
    // exposure. The joined list names the culprits in the failure message.
    const QStringList cutOff = cutOffControls(&dialog);
    QVERIFY2(cutOff.isEmpty(), qPrintable(cutOff.join(QStringLiteral("; "))));
}

// The .moc include below holds the meta-object code for a Q_OBJECT class declared in a .cpp file;
// without it the program does not link.
TARN_QTAPP_TEST_MAIN(TestProductCostOverrideDlg)

#include "tst_ProductCostOverrideDlg.moc"
