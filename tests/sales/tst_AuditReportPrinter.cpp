/*
 * Checks the printed audit report at two depths. The first two print tests hand a small item model
 * to the printer and read back what it asked of a recording formatter, so layout, escaping and
 * dates are checked without a PDF. The last one goes through the dialog: a canned server reply
 * fills it, the table is sorted and filtered, and the PDF it opens is read back as text. That one
 * needs the fixture's database, which is set up once before the tests run.
 */
#include "AuditReportDlg.h"
#include "AuditReportReportPrinter.h"
#include "AuditTestFixture.h"
#include "ClockHelpers.h"
#include "OpenedUrlRecorder.h"
#include "PdfReadBack.h"
#include "RecordingReportFormatter.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtCrypto>
#include <QtTest>

// The printed audit report: its two header rows with their spans, the rows as the dialog shows
// them, texts from data printed as written, and one real PDF.
class TestAuditReportPrinter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void headerRowsAndCells();
    void invalidEndPrintsTheStartOnly();
    void printedPdfFollowsFilterAndSort();

private:
    // Shared by the tests of the class; a test that changes its server's reply leaves that reply
    // set for the ones after it.
    AuditTestFixture fixture;
};

void TestAuditReportPrinter::initTestCase()
{
    QString reason;
    if (!fixture.setUpAudit(&reason))
        TARN_DATABASE_UNAVAILABLE(reason);
}

void TestAuditReportPrinter::headerRowsAndCells()
{
    // The row below fills 15 of the 22 columns. Of these the report takes 1 to 11, so the leading
    // "7" and the trailing "9", "9", "0.0" must not turn up in the table.
    QStandardItemModel model(0, 22);
    QList<QStandardItem *> cells;
    for (const char *text : {"7", "Kew <b>& Co", "3", "$30.00", "1", "$50.00", "0", "$0.00", "0", "$0.00", "2",
                             "Key <wrong> & late", "9", "9", "0.0"})
        cells << new QStandardItem(QLatin1String(text));
    model.appendRow(cells);
    QList<QStandardItem *> second;
    // Only the first two columns get an item. The name is the very text the header uses to merge a
    // cell with its left neighbour.
    second << new QStandardItem(QStringLiteral("8")) << new QStandardItem(QStringLiteral("KX_MERGE_CELL_ROW_KEYWORD"));
    model.appendRow(second);

    RecordingReportFormatter formatter;
    AuditReportReportPrinter printer(&formatter);
    // The times are passed in UTC, but the heading must name local days: the end, one millisecond
    // before midnight, still reads as 10 March.
    printer.printReport(toUtcDateTime(QDateTime(QDate(2024, 3, 9), QTime(0, 0))),
                        toUtcDateTime(QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59, 999))), &model, "/tmp/a.pdf");

    QCOMPARE(formatter.operations(), (QStringList{"begin", "addImageWithCaption", "addHeading2", "addHeading3",
                                                  "addParagraph", "addTable", "end"}));
    QCOMPARE(formatter.callsOf(QStringLiteral("begin")).first().argument(0).toString(), QStringLiteral("/tmp/a.pdf"));
    QCOMPARE(formatter.callsOf(QStringLiteral("addImageWithCaption")).first().argument(1).toString(),
             QStringLiteral("Audit Report"));
    QCOMPARE(formatter.callsOf(QStringLiteral("addHeading2")).first().argument(0).toString(),
             QStringLiteral("Date: Sat 09 Mar 2024 to Sun 10 Mar 2024"));

    const auto table = formatter.tables().first();
    const auto texts = RecordingReportFormatter::cellTexts(table);
    const QString right = QStringLiteral("KX_MERGE_CELL_ROW_KEYWORD");
    // "Venue Name" two rows high, each category two columns wide.
    QCOMPARE(texts.at(0), (QStringList{"Venue Name", "Total Standard Products", right, "Total Deposits Received", right,
                                       "Less Deposit", right, "Total Void Transactions", right, "Parties", right}));
    QCOMPARE(texts.at(1), (QStringList{"KX_MERGE_CELL_COLUMN_KEYWORD", "Count", "Value", "Count", "Value", "Count",
                                       "Value", "Count", "Value", "TARN", "Booking System"}));
    // The cell swallowed by the merge carries 0, where the two headings before it carry 1.
    QCOMPARE(std::vector<int>(table.at(0).styles.begin(), table.at(0).styles.begin() + 3), (std::vector<int>{1, 1, 0}));
    // Columns 1 to 11, escaped; a name that reads like a directive does not merge.
    QCOMPARE(texts.at(2), (QStringList{"Kew &lt;b&gt;&amp; Co", "3", "$30.00", "1", "$50.00", "0", "$0.00", "0", "$0.00",
                                       "2", "Key &lt;wrong&gt; &amp; late"}));
    QVERIFY(texts.at(3).at(0) != right);
    // Columns without an item print as empty cells, so the ten texts after the name join to
    // nothing.
    QCOMPARE(texts.at(3).mid(1).join(QString()), QString());
    const auto call = formatter.callsOf(QStringLiteral("addTable")).first();
    QCOMPARE(call.argument(1).value<QColor>(), QColor(217, 237, 255));
    QCOMPARE(call.argument(2).toInt(), 0);
}

void TestAuditReportPrinter::invalidEndPrintsTheStartOnly()
{
    QStandardItemModel model(0, 20);
    RecordingReportFormatter formatter;
    AuditReportReportPrinter printer(&formatter);
    printer.printReport(toUtcDateTime(QDateTime(QDate(2024, 3, 9), QTime(0, 0))), QDateTime(), &model, "/tmp/a.pdf");
    QCOMPARE(formatter.callsOf(QStringLiteral("addHeading2")).first().argument(0).toString(),
             QStringLiteral("Date: Sat 09 Mar 2024"));
    // A model without rows still gives a table, made of the two header rows alone.
    QCOMPARE(formatter.tables().first().size(), size_t(2));
}

void TestAuditReportPrinter::printedPdfFollowsFilterAndSort()
{
    fixture.australia.setDefaultReply(FakeReply::json(AuditTestFixture::sitesReply()));
    AuditReportDlg dialog(fixture.db.get(), QDate(2024, 3, 10), QDate(2024, 3, 10),
                          QStringLiteral("Venue.country='Australia'"), AuditTestFixture::australianVenues(),
                          QStringLiteral("Australia"));
    dialog.findChild<QTableView *>()->sortByColumn(1, Qt::DescendingOrder);
    // The capital "L" also finds a small "l". "Bravo <B> (bravo)" has neither, so its row stays
    // because of another column.
    dialog.findChild<QLineEdit *>(QStringLiteral("lineEditFilter"))->setText(QStringLiteral("L"));
    // Must exist before the click, as it catches the address of the finished PDF.
    OpenedUrlRecorder opened;
    QSignalSpy busy(&dialog, &AuditReportDlg::showBusyScreen);
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonPrintReport"))->click();
    QCOMPARE(busy.size(), 2);
    QCOMPARE(opened.urls().size(), 1);
    const QString path = opened.urls().first().toLocalFile();
    QVERIFY2(QFileInfo(path).fileName().startsWith(QStringLiteral("AuditReport_")), qPrintable(path));
    // Narrow cells wrap their texts over lines.
    const PrintedText text = PdfReadBack::printedText(path);
    // A single day is still printed as a range; only an invalid end drops the "to" part.
    QVERIFY2(text.contains(QStringLiteral("Date: Sun 10 Mar 2024 to Sun 10 Mar 2024")), qPrintable(text.asRead()));
    // Only the rows with an "l" anywhere (a name, a site's error) print, in descending name
    // order, "<" as written.
    QVERIFY(!text.contains(QStringLiteral("Jump")));
    QVERIFY(!text.contains(QStringLiteral("Newbie")));
    const int level = text.indexOf(QStringLiteral("Level (level)"));
    const int bravo = text.indexOf(QStringLiteral("Bravo <B> (bravo)"));
    // A text that is not found has a negative index, so this also proves that both names were
    // printed.
    QVERIFY2(level >= 0 && bravo > level, qPrintable(text.asRead()));
    QVERIFY(text.contains(QStringLiteral("Site <closed>")));
}

// The moc output is included below because the Q_OBJECT class is defined in this source file, not
// in a header.
TARN_TEST_MAIN(TestAuditReportPrinter)

#include "tst_AuditReportPrinter.moc"
