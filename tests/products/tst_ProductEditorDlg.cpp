/*
 * Opens ProductEditorDlg on a prepared product, edits its fields as a user would, and reads the
 * outcome through the dialog's getters and the preview button's text and style sheet. Two
 * directions are checked: stored values must come back exactly when nobody touches them, even
 * where a field cannot show them faithfully, and typed values must reach both the getters and the
 * preview. The _data slots supply the rows, and each row gets a new dialog.
 */
#include "ProductEditorDlg.h"
#include "CutOffControls.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtCrypto>
#include <QtTest>

// The product editor: colour codes to the hex field and back, the live preview, and values
// that come back as they went in.
class TestProductEditorDlg : public QObject
{
    Q_OBJECT

private slots:
    void storedCodeToHexField_data();
    void storedCodeToHexField();
    void hexFieldToColourCode_data();
    void hexFieldToColourCode();
    void previewFollowsTextAndColour();
    void untouchedValuesComeBackUnchanged_data();
    void untouchedValuesComeBackUnchanged();
    void typedPriceAboveTheOldLimit();
    void gettersReturnTheFields();

    void noControlIsCutOff();
private:
    static ProductDetails product(const QString &colourCode);
};

// Only the colour varies by argument. Tests that need another price or other counts change the
// returned copy before building the dialog, and gettersReturnTheFields relies on the values set
// here.
ProductDetails TestProductEditorDlg::product(const QString &colourCode)
{
    ProductDetails details;
    details.venueProductDbId = 7;
    details.name = QStringLiteral("Jump Pass");
    details.price = 12.5;
    details.numberOfPeople = 1;
    details.numberOfWristbands = 2;
    details.colourCode = colourCode;
    details.extraTextForWristband = QStringLiteral("Socks");
    return details;
}

void TestProductEditorDlg::storedCodeToHexField_data()
{
    QTest::addColumn<QString>("colourCode");
    QTest::addColumn<QString>("hex");
    // Whether the hex field says that it does not show the code as stored: a code it gives
    // back otherwise is kept as it is until a colour is given.
    QTest::addColumn<bool>("marked");
    // Decimal parts become hex pairs: 0 is 00, 128 is 80 and 255 is ff. This code survives the
    // round trip, so it is the one row without a mark.
    QTest::newRow("0:128:255") << "0:128:255" << "#0080ff" << false;
    // 300 is capped at 255 and shown as ff, which would read back as "255:0:0" and not as stored,
    // so the field is marked.
    QTest::newRow("component above 255") << "300:0:0" << "#ff0000" << true;
    // The missing part counts as zero: 10 is 0a, 20 is 14, and blue is 00.
    QTest::newRow("no blue part") << "10:20" << "#0a1400" << true;
    // Black is shown, but "0:0:0" is not the empty code that was stored, hence the mark.
    QTest::newRow("empty code") << "" << "#000000" << true;
    QTest::newRow("not a number") << "red:1:2" << "#000102" << true;
}

void TestProductEditorDlg::storedCodeToHexField()
{
    QFETCH(QString, colourCode);
    QFETCH(QString, hex);
    QFETCH(bool, marked);
    ProductEditorDlg dialog(product(colourCode));
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("lineEditBackgroundColourHex"));
    QCOMPARE(field->text(), hex);
    // A property that was never set reads as an empty string, so an unmarked field passes whether
    // the mark is absent or blank.
    QCOMPARE(field->property("readBackMark").toString().isEmpty(), !marked);
    // The stored code must come back character for character, "300:0:0" included, and merely
    // opening the dialog must not count as an edit.
    QCOMPARE(dialog.getColourCode(), colourCode);
    QVERIFY(dialog.editedValues().isEmpty());
}

void TestProductEditorDlg::hexFieldToColourCode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("colourCode");
    QTest::addColumn<QString>("previewSheet");
    QTest::newRow("#FF0000") << "#FF0000" << "255:0:0" << "background-color: rgb(255, 0, 0)";
    QTest::newRow("#0080ff") << "#0080ff" << "0:128:255" << "background-color: rgb(0, 128, 255)";
    QTest::newRow("cleared") << "" << "0:0:0" << "background-color: rgb(0, 0, 0)";
    // Two hex digits match none of the # forms that QColor reads, so the result falls back to
    // black, the same as for a cleared field.
    QTest::newRow("no colour") << "#12" << "0:0:0" << "background-color: rgb(0, 0, 0)";
    QTest::newRow("keyword") << "red" << "255:0:0" << "background-color: rgb(255, 0, 0)";
    // With eight digits QColor reads the first pair as alpha: 80 is dropped, and ff, 00, 00 give
    // 255:0:0.
    QTest::newRow("alpha ignored") << "#80ff0000" << "255:0:0"
                                   << "background-color: rgb(255, 0, 0)";
}

void TestProductEditorDlg::hexFieldToColourCode()
{
    QFETCH(QString, typed);
    QFETCH(QString, colourCode);
    QFETCH(QString, previewSheet);
    // The starting colour matches none of the expected results, so a field that ignored the typing
    // could not pass.
    ProductEditorDlg dialog(product(QStringLiteral("1:2:3")));
    auto *hexField = dialog.findChild<QLineEdit *>(QStringLiteral("lineEditBackgroundColourHex"));
    // Selecting and pressing Delete goes through the key handling that a user's edit takes. For
    // the "cleared" row this is the only edit, as typing an empty string sends no keys.
    hexField->selectAll();
    QTest::keyClick(hexField, Qt::Key_Delete);
    QTest::keyClicks(hexField, typed);
    QCOMPARE(dialog.getColourCode(), colourCode);
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonProductPreview"))->styleSheet(),
             previewSheet);
}

void TestProductEditorDlg::previewFollowsTextAndColour()
{
    ProductEditorDlg dialog(product(QStringLiteral("0:128:255")));
    auto *preview = dialog.findChild<QPushButton *>(QStringLiteral("pushButtonProductPreview"));
    // It opens with the product's look, and shows no price.
    QCOMPARE(preview->text(), QStringLiteral("Jump Pass"));
    QCOMPARE(preview->styleSheet(), QStringLiteral("background-color: rgb(0, 128, 255)"));

    auto *textField = dialog.findChild<QLineEdit *>(QStringLiteral("lineEditButtonText"));
    // The cursor stands at the end of the text the field was filled with, so the keys append to
    // the name.
    QTest::keyClicks(textField, QStringLiteral(" Plus"));
    QCOMPARE(preview->text(), QStringLiteral("Jump Pass Plus"));
    QCOMPARE(dialog.getButtonText(), QStringLiteral("Jump Pass Plus"));
}

void TestProductEditorDlg::untouchedValuesComeBackUnchanged_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("people");
    QTest::addColumn<int>("wristbands");
    QTest::addColumn<double>("returnedPrice");
    QTest::newRow("1250.00 for 120 people") << 1250.0 << 120 << 120 << 1250.0;
    QTest::newRow("a deposit below -999") << -1500.0 << 0 << 0 << -1500.0;
    // 2147483647 is the largest int. A QSpinBox ranges from 0 to 99 unless told otherwise and
    // clamps what lies outside, so this row and the negative counts need a range wide enough for
    // them.
    QTest::newRow("large price and counts") << 123456789.25 << 2147483647 << 100000
                                            << 123456789.25;
    QTest::newRow("negative counts stay") << 5.0 << -3 << -1 << 5.0;
    // The third decimal must survive: a price taken back from a field with two decimals would be
    // 3.46.
    QTest::newRow("price beyond the cent kept") << 3.456 << 1 << 1 << 3.456;
}

void TestProductEditorDlg::untouchedValuesComeBackUnchanged()
{
    QFETCH(double, price);
    QFETCH(int, people);
    QFETCH(int, wristbands);
    QFETCH(double, returnedPrice);
    ProductDetails details = product(QStringLiteral("0:0:0"));
    details.price = price;
    details.numberOfPeople = people;
    details.numberOfWristbands = wristbands;
    ProductEditorDlg dialog(details);
    // Checks the displayed text as well as the getter, so a count that is clamped on screen but
    // remembered elsewhere still fails.
    QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxNumPeople"))->text(),
             QString::number(people));
    QCOMPARE(dialog.getNumberOfPeople(), people);
    QCOMPARE(dialog.getNumberOfWristbands(), wristbands);
    QCOMPARE(dialog.getPrice(), returnedPrice);
}

void TestProductEditorDlg::typedPriceAboveTheOldLimit()
{
    ProductEditorDlg dialog(product(QStringLiteral("0:0:0")));
    auto *price = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBoxPrice"));
    price->selectAll();
    // The box refuses keys that would take it past its maximum, so the full number only goes in if
    // the range reaches 2500.75.
    QTest::keyClicks(price, QStringLiteral("2500.75"));
    // Makes the box turn its text into a value now, without waiting for Enter or a loss of focus.
    price->interpretText();
    QCOMPARE(dialog.getPrice(), 2500.75);
}

void TestProductEditorDlg::gettersReturnTheFields()
{
    ProductEditorDlg dialog(product(QStringLiteral("1:2:3")));
    // These are the values product() sets, read back with no edit in between.
    QCOMPARE(dialog.getPrice(), 12.5);
    QCOMPARE(dialog.getNumberOfPeople(), 1);
    QCOMPARE(dialog.getNumberOfWristbands(), 2);
    QCOMPARE(dialog.getExtraTextForWristband(), QStringLiteral("Socks"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Product Editor"));
}

void TestProductEditorDlg::noControlIsCutOff()
{
    ProductEditorDlg dialog(product(QStringLiteral("0:128:255")));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Taken after the window is exposed, when the layout has given the controls their real sizes.
    const QStringList cutOff = cutOffControls(&dialog);
    QVERIFY2(cutOff.isEmpty(), qPrintable(cutOff.join(QStringLiteral("; "))));
}

TARN_TEST_MAIN(TestProductEditorDlg)

#include "tst_ProductEditorDlg.moc"
