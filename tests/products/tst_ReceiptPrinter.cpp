/*
 * Checks a party receipt from its input figures to its output. One shared booking fixture is
 * copied into each receipt test, altered where a case needs it, and passed to the printer. Two
 * tests catch the output in a recording formatter, one comparing table rows over several data
 * variants and the other the sequence of formatter calls. Another names a printer that should not
 * exist and reads back the PDF opened in its place. The last drives the extras dialog by itself,
 * without printing.
 */
#include "CutOffControls.h"
#include "GuestListData.h"
#include "ModalAnswerer.h"
#include "OpenedUrlRecorder.h"
#include "PdfReadBack.h"
#include "ReceiptExtrasDlg.h"
#include "ReceiptPrinter.h"
#include "RecordingReportFormatter.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QtCrypto>
#include <QtTest>

// The party receipt: its lines and totals through the recording formatter, the fall-back PDF
// read back, and the extras dialog.
class TestReceiptPrinter : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with receiptLines() by the _data suffix and runs that test once for each
    // row added here.
    void receiptLines_data();
    void receiptLines();
    void receiptLayout();
    void fallBackPdfReadsBack();
    void extrasDialog();

private:
    static GuestListData party();
};

// Returns a fresh booking by value, so a test can change its copy without affecting the others.
// The figures give 1 x 300 + 2 x 20 + 0 x 15 = 340 before sundries.
GuestListData TestReceiptPrinter::party()
{
    GuestListData guests;
    guests.partyGuestsIncluded = 10;
    guests.guestsRecorded = 12;
    // Deposits are held as a negative amount, so the outstanding total comes from adding them: 340
    // + (-50) = 290.
    guests.depositsPaid = -50;
    guests.partyProductDbId = 201;
    guests.partyProductName = QStringLiteral("Party Pack");
    guests.partyProductPrice = 300;
    guests.overAgeProductDbId = 202;
    guests.overAgeProductName = QStringLiteral("Extra Adult");
    guests.overAgeProductPrice = 20;
    guests.overAgeQuantity = 2;
    guests.underAgeProductDbId = 203;
    guests.underAgeProductName = QStringLiteral("Extra Child");
    guests.underAgeProductPrice = 15;
    // A zero quantity with a valid product id still prints its line, as "Extra
    // Child|$15.00|0|$0.00"; the catered case drops such lines by setting the id to -1.
    guests.underAgeQuantity = 0;
    return guests;
}

void TestReceiptPrinter::receiptLines_data()
{
    // The column names and types must match the QFETCH calls in receiptLines(). Each expected line
    // is one table row with its cells joined by "|", so "||" marks an empty cell, such as the
    // quantity for sundries.
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("party with deposit, over-age, under-age of 0")
        << "party" << QStringList{"Party Pack - includes 10 guests|$300.00|1|$300.00",
                                  "Extra Adult|$20.00|2|$40.00", "Extra Child|$15.00|0|$0.00",
                                  "Sundries|$0.00||$0.00", "Total Due:|||$340.00",
                                  "Less Deposit Already Paid:|||($-50.00)",
                                  "Total Outstanding:|||$290.00"};
    // The party is still owed, as the guest-list dialog counts it.
    QTest::newRow("no party name: printed as Party and counted")
        << "unnamed" << QStringList{"Party - includes 10 guests|$300.00|1|$300.00",
                                    "Extra Adult|$20.00|2|$40.00", "Extra Child|$15.00|0|$0.00",
                                    "Sundries|$0.00||$0.00", "Total Due:|||$340.00",
                                    "Less Deposit Already Paid:|||($-50.00)",
                                    "Total Outstanding:|||$290.00"};
    // A product name holding a place marker is printed as written.
    QTest::newRow("party name with a place marker")
        << "marker" << QStringList{"Party %1 Pack - includes 10 guests|$300.00|1|$300.00",
                                   "Extra Adult|$20.00|2|$40.00", "Extra Child|$15.00|0|$0.00",
                                   "Sundries|$0.00||$0.00", "Total Due:|||$340.00",
                                   "Less Deposit Already Paid:|||($-50.00)",
                                   "Total Outstanding:|||$290.00"};
    // With the party priced at 0, the total is 4 x 25 + 12.50 = 112.50. The extra adult and child
    // lines are absent, and the ampersand in the sundries comment is expected in its escaped form.
    QTest::newRow("catered guests counted")
        << "catered" << QStringList{"Party Pack - includes 10 guests|$0.00|1|$0.00",
                                    "Catered Guest|$25.00|4|$100.00", "Cake &amp; Candles|$12.50||$12.50",
                                    "Total Due:|||$112.50",
                                    "Less Deposit Already Paid:|||($0.00)",
                                    "Total Outstanding:|||$112.50"};
}

// Starts from the shared booking, applies the changes the variant names, prints, then flattens the
// recorded table for comparison. "party" matches no branch and so runs on the unchanged fixture.
void TestReceiptPrinter::receiptLines()
{
    QFETCH(QString, variant);
    QFETCH(QStringList, lines);
    GuestListData guests = party();
    QString comment = QStringLiteral("Sundries");
    double sundries = 0;
    if (variant == QLatin1String("unnamed")) {
        guests.partyProductName.clear();
    } else if (variant == QLatin1String("marker")) {
        guests.partyProductName = QStringLiteral("Party %1 Pack");
    } else if (variant == QLatin1String("catered")) {
        guests.partyProductPrice = 0;
        // An id of -1 means no such product, which keeps the line off the receipt altogether.
        guests.overAgeProductDbId = -1;
        guests.underAgeProductDbId = -1;
        guests.depositsPaid = 0;
        guests.cateredPartyProductDbId = 204;
        guests.cateredPartyProductName = QStringLiteral("Catered Guest");
        guests.cateredPartyProductPrice = 25;
        guests.cateredPartyQuantity = 4;
        comment = QStringLiteral("Cake & Candles");
        sundries = 12.5;
    }
    RecordingReportFormatter formatter;
    ReceiptPrinter(&formatter).printReport(&guests, QStringLiteral("Mia's 7th"), comment, sundries);
    // QCOMPARE returns from the test on failure, so first() below is never called on an empty
    // list.
    QCOMPARE(formatter.tables().size(), 1);
    QStringList printed;
    for (const QStringList &row : RecordingReportFormatter::cellTexts(formatter.tables().first()))
        printed << row.join(QLatin1Char('|'));
    QCOMPARE(printed, lines);
}

void TestReceiptPrinter::receiptLayout()
{
    GuestListData guests = party();
    RecordingReportFormatter formatter;
    ReceiptPrinter(&formatter).printReport(&guests, QStringLiteral("Mia <3"), QStringLiteral("x"), 0);
    // The whole sequence is compared, so adding, removing or reordering any formatter call in the
    // receipt means updating this list.
    QCOMPARE(formatter.operations(),
             (QStringList{"begin", "addHeading1", "addHeading1", "addHeading1", "addImageWithCaption",
                          "addHeading2", "addParagraph", "addHeading3", "addParagraph", "addTable",
                          "addParagraph", "addParagraph", "addParagraph", "addParagraph",
                          "addParagraph", "addHeading3", "end"}));
    const auto begin = formatter.callsOf(QStringLiteral("begin")).first();
    QCOMPARE(begin.argument(0).toString(), QString());
    QCOMPARE(begin.argument(1).toString(), QString());
    QCOMPARE(formatter.callsOf(QStringLiteral("addImageWithCaption")).first().argument(1).toString(),
             QStringLiteral("Receipt"));
    // The party name holds a "<" to show that it is escaped before it reaches the formatter as
    // heading text.
    QCOMPARE(formatter.callsOf(QStringLiteral("addHeading3")).first().argument(0).toString(),
             QStringLiteral("Mia &lt;3"));
    QVERIFY(formatter.texts().contains(QStringLiteral("This is not a Tax Invoice.")));
}

void TestReceiptPrinter::fallBackPdfReadsBack()
{
    // Created before printing so that it is in place when the PDF is opened; the file's path is
    // then taken from the recorded URL.
    OpenedUrlRecorder opened;
    GuestListData guests = party();
    ReceiptPrinter::printOnNamedPrinter(QStringLiteral("No Such Receipt Printer"), &guests,
                                        QStringLiteral("Mia's 7th"), QStringLiteral("Sundries"), 5);
    QCOMPARE(opened.urls().size(), 1);
    const PrintedText text = PdfReadBack::printedText(opened.urls().first().toLocalFile());
    QVERIFY2(text.contains(QStringLiteral("Mia's 7th")), qPrintable(text.asRead()));
    QVERIFY(text.contains(QStringLiteral("Party Pack - includes 10 guests")));
    // The sundries of 5 are included in the total due: 300 + 40 + 0 + 5 = 345.
    QVERIFY(text.contains(QStringLiteral("$345.00")));
    QVERIFY(text.contains(QStringLiteral("With thanks.")));
}

void TestReceiptPrinter::extrasDialog()
{
    ReceiptExtrasDlg extras(QStringLiteral("Mia's 7th"));
    extras.show();
    // The window has to be on screen before the check of its displayed text that follows.
    QVERIFY(QTest::qWaitForWindowExposed(&extras));
    TARN_VERIFY_READS_WHOLE(&extras);
    QCOMPARE(extras.windowTitle(), QStringLiteral("Receipt Extras"));
    QCOMPARE(extras.heading(), QStringLiteral("Mia's 7th"));
    QCOMPARE(extras.findChild<QLineEdit *>(QStringLiteral("lineEditComment"))->placeholderText(),
             QStringLiteral("Extras"));
    // QDoubleSpinBox clamps a value beyond its range to the nearest limit, so 1200 is read back as
    // the maximum, 999.99.
    extras.findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBoxTotal"))->setValue(1200);
    QCOMPARE(extras.sundriesAmount(), 999.99);
    // The placeholder "Extras" is only a hint in the empty field and must not come back as the
    // comment.
    QCOMPARE(extras.comment(), QString());
}

TARN_TEST_MAIN(TestReceiptPrinter)

#include "tst_ReceiptPrinter.moc"
