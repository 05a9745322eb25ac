/*
 * Exercises the staff report printer and the table view dialog with Qt Test. The report tests fill
 * a QStandardItemModel, run StaffReportPrinter on a RecordingReportFormatter and compare the
 * recorded calls: their order, headings and table cells. The dialog tests find the child widgets
 * by object name, so renaming one in the dialog breaks them. One test goes the whole way: it
 * presses the print button, catches the URL that is opened and reads the text back from that PDF.
 */
#include "CutOffControls.h"
#include "OpenedUrlRecorder.h"
#include "PdfReadBack.h"
#include "RecordingReportFormatter.h"
#include "StaffReportPrinter.h"
#include "StandardItemTableViewDlg.h"
#include "TestEnvironment.h"
#include "WindowSettings.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QtCrypto>
#include <QtTest>

namespace {

// Matched by position to the eleven texts fillStaff puts in a row. The reports are expected to
// print from "Staff Type" (index 4) on, so the stadium columns and the two without a heading stay
// out of the tables.
const QStringList StaffHeaders{"Stadium Id", "Stadium Name", "", "", "Staff Type", "Name",
                               "Date of Birth", "Email", "Last Signon", "Total Signons",
                               "Number Unread Documents"};

// A staff list as the staff dialog fills it: venues with the given numbers of rows, in order.
void fillStaff(QStandardItemModel *model, const QList<QPair<QString, int>> &venues)
{
    model->clear();
    // Counts on across the venues: the first row has "10" in column 0 and "1" in column 2, the
    // second "11" and "2". A braced list is evaluated from left to right, so 10 + id reads the
    // value before ++id changes it. Rows of one venue thus differ in column 0 and agree on the
    // name in column 1.
    int id = 0;
    for (const auto &venue : venues) {
        for (int person = 0; person < venue.second; ++person) {
            QList<QStandardItem *> row;
            for (const QString &text :
                 {QString::number(10 + id), venue.first, QString::number(++id), QStringLiteral("1"),
                  QStringLiteral("Floor"), QStringLiteral("%1 person %2").arg(venue.first).arg(person),
                  QStringLiteral("2001-01-01"), QStringLiteral("a@b.c"), QStringLiteral("2026-03-09 09:00:00"),
                  QStringLiteral("3"), QStringLiteral("1")})
                row.append(new QStandardItem(text));
            // The model takes ownership of the items, and the first row appended gives it its
            // eleven columns.
            model->appendRow(row);
        }
    }
    // Headings must follow the rows: clear() leaves no columns, and setHeaderData refuses a
    // section beyond the column count.
    for (int column = 0; column < StaffHeaders.size(); ++column)
        model->setHeaderData(column, Qt::Horizontal, StaffHeaders.at(column));
}

// Keeps the order of the calls, so the result shows the order of the venue groups as well as their
// captions.
QStringList headings2(const RecordingReportFormatter &formatter)
{
    QStringList texts;
    for (const auto &call : formatter.callsOf(QStringLiteral("addHeading2")))
        texts << call.argument(0).toString();
    return texts;
}

} // namespace

// The staff reports (any table as it stands, and the staff list grouped by venue, smallest
// group first) and the table view dialog that prints the first.
class TestStaffReportPrinter : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init before each test function and again before each data row, so a column
    // width saved by one test cannot turn up in another.
    void init() { TestEnvironment::clearSettings(); }
    void summaryGroupsSmallestFirst_data();
    void summaryGroupsSmallestFirst();
    void summaryOfEmptyList();
    void staffReportPrintsTheModelAsItStands();
    void tableViewCaptionsWidthsAndLayout();
    void tableViewPrintsInScreenOrder();
    void noControlCutOff();
};

void TestStaffReportPrinter::summaryGroupsSmallestFirst_data()
{
    // A null day asks for the plain overview, a valid one for the view of that day.
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("header");
    const QStringList allColumns{"Staff Type", "Name", "Date of Birth", "Email", "Last Signon",
                                 "Total Signons", "Number Unread Documents"};
    // 4, 2 and 4 rows: the 2 first, then of the two 4s the one inserted last.
    QTest::newRow("overview") << QDate() << QStringList{"Albany", "Geelong", "Penrith"} << allColumns;
    const QDate day(2026, 3, 9);
    const QString dayText = day.toString(Qt::TextDate);
    // With a day, the captions gain the head count and the date, as in "Albany(2 Staff) for Mon
    // Mar 9 2026", and the last two columns drop out: mid(0, 5) ends at "Last Signon".
    QTest::newRow("day view") << day
                              << QStringList{"Albany(2 Staff) for " + dayText,
                                             "Geelong(4 Staff) for " + dayText,
                                             "Penrith(4 Staff) for " + dayText}
                              << QStringList(allColumns.mid(0, 5));
}

void TestStaffReportPrinter::summaryGroupsSmallestFirst()
{
    QFETCH(QDate, day);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, header);
    QStandardItemModel model;
    fillStaff(&model, {{"Penrith", 4}, {"Albany", 2}, {"Geelong", 4}});
    RecordingReportFormatter formatter;
    StaffReportPrinter printer(&formatter);
    printer.printStaffSummaryReport(&model, true, day, "/tmp/summary.pdf");

    // Compared before anything else because a failed QCOMPARE leaves the function: the first()
    // calls below need at least one recorded call.
    QCOMPARE(formatter.operations().mid(0, 4),
             (QStringList{"begin", "addImageWithCaption", "addHeading3", "addHeading2"}));
    QCOMPARE(formatter.callsOf("addImageWithCaption").first().argument(1).toString(),
             QStringLiteral("Vornholm Staff Summary Report"));
    QVERIFY(formatter.callsOf("addHeading3").first().argument(0).toString().startsWith(QLatin1String("As at: ")));
    QCOMPARE(headings2(formatter), captions);
    const auto tables = formatter.tables();
    QCOMPARE(tables.size(), 3);
    const QList<QStringList> albany = RecordingReportFormatter::cellTexts(tables.at(0));
    // One header row and a row for each of the two people; cell 1 of a row is the name.
    QCOMPARE(albany.size(), 3);
    QCOMPARE(albany.first(), header);
    QCOMPARE(albany.at(1).at(1), QStringLiteral("Albany person 0"));
    // The header row's first cell has style 1, that of the last body row style 0.
    QCOMPARE(tables.at(0).front().styles.front(), 1);
    QCOMPARE(tables.at(0).back().styles.front(), 0);
    // The print method brackets the report with begin and end; buildStaffReport, tested below,
    // records neither.
    QCOMPARE(formatter.operations().last(), QStringLiteral("end"));
}

void TestStaffReportPrinter::summaryOfEmptyList()
{
    // This model has neither rows nor columns. The report still holds one group, with no venue
    // name before the count, and its table is a single row without cells.
    QStandardItemModel model;
    RecordingReportFormatter formatter;
    StaffReportPrinter printer(&formatter);
    const QDate day(2026, 3, 9);
    printer.buildStaffSummaryReport(&model, false, day);
    QCOMPARE(headings2(formatter),
             QStringList{QStringLiteral("(0 Staff) for %1").arg(day.toString(Qt::TextDate))});
    QCOMPARE(formatter.tables().size(), 1);
    QCOMPARE(RecordingReportFormatter::cellTexts(formatter.tables().first()), QList<QStringList>{QStringList()});
}

void TestStaffReportPrinter::staffReportPrintsTheModelAsItStands()
{
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({"Login Date/Time (stadium)", "Comments"});
    model.appendRow({new QStandardItem("2026-03-10 08:05 AM"), new QStandardItem("<b>late</b>")});
    RecordingReportFormatter formatter;
    StaffReportPrinter printer(&formatter);
    // The null second caption leaves just one addHeading3. Captions and cells are expected with
    // ampersands and angle brackets turned into entities, so that data cannot act as markup in the
    // report.
    printer.buildStaffReport(&model, QStringLiteral("Signin Data for Ann & Co"), QString(),
                             QStringLiteral("Login Data"));
    QCOMPARE(formatter.operations(),
             (QStringList{"addImageWithCaption", "addHeading3", "addParagraph", "addHeading2", "addTable"}));
    QCOMPARE(formatter.callsOf("addImageWithCaption").first().argument(1).toString(),
             QStringLiteral("Vornholm Staff Login Data Report"));
    QCOMPARE(headings2(formatter), QStringList{QStringLiteral("Signin Data for Ann &amp; Co")});
    QCOMPARE(RecordingReportFormatter::cellTexts(formatter.tables().first()),
             (QList<QStringList>{{"Login Date/Time (stadium)", "Comments"},
                                 {"2026-03-10 08:05 AM", "&lt;b&gt;late&lt;/b&gt;"}}));

    // A formatter of its own keeps the first report's calls out of the list. The second caption,
    // given this time, must appear in the last addHeading3, even though the model is empty.
    RecordingReportFormatter twoCaptions;
    StaffReportPrinter second(&twoCaptions);
    QStandardItemModel empty;
    second.buildStaffReport(&empty, QStringLiteral("Training Data for Ann"),
                            QStringLiteral("Last Signon Date/Time: "), QStringLiteral("Training Data"));
    QCOMPARE(twoCaptions.callsOf("addHeading3").last().argument(0).toString(),
             QStringLiteral("Last Signon Date/Time: "));
}

void TestStaffReportPrinter::tableViewCaptionsWidthsAndLayout()
{
    QStandardItemModel model(2, 3);
    {
        StandardItemTableViewDlg dialog(QStringLiteral("Signin Data for Ann"), QString(), &model,
                                        {150, 250}, QStringLiteral("Login Data"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Login Data"));
        // The dialog is never shown here, so isVisible() would be false for either label;
        // isHidden() tells whether this one was hidden on purpose.
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("labelCaption2"))->isHidden());
        auto *table = dialog.findChild<QTableView *>(QStringLiteral("tableViewData"));
        QCOMPARE(table->columnWidth(0), 150);
        QCOMPARE(table->columnWidth(1), 250);
        // Only two widths are given for three columns; the last one keeps the header's default.
        QCOMPARE(table->columnWidth(2), table->horizontalHeader()->defaultSectionSize());
        // Differs from the 150 the constructor sets, so a restored width can be told from a fresh
        // one. The block then destroys this dialog, and 77 can reach the next one only through the
        // stored settings.
        table->setColumnWidth(0, 77);
        Kalvex::WindowSettings settings(QStringLiteral("StaffDlg - signin history"));
        dialog.saveLayout(settings);
    }
    StandardItemTableViewDlg again(QStringLiteral("Signin Data for Ann"), QStringLiteral("Two"), &model,
                                   {150, 250}, QStringLiteral("Login Data"));
    QVERIFY(!again.findChild<QLabel *>(QStringLiteral("labelCaption2"))->isHidden());
    // A name or sign-on text from the venues' database is shown as written, never as markup.
    const QString name = QStringLiteral("Signin Data for <b>Ann</b> & <img src=x>");
    StandardItemTableViewDlg marked(name, name, &model, {}, QStringLiteral("Login Data"));
    for (const char *caption : {"labelCaption1", "labelCaption2"}) {
        auto *label = marked.findChild<QLabel *>(QLatin1String(caption));
        // text() returns the same string whichever way a label draws it. The format has to be
        // checked too, since QLabel's default guesses from the text and would take these tags for
        // rich text.
        QCOMPARE(label->text(), name);
        QVERIFY2(label->textFormat() == Qt::PlainText, caption);
    }
    Kalvex::WindowSettings settings(QStringLiteral("StaffDlg - signin history"));
    again.restoreLayout(settings);
    QCOMPARE(again.findChild<QTableView *>(QStringLiteral("tableViewData"))->columnWidth(0), 77);
}

void TestStaffReportPrinter::tableViewPrintsInScreenOrder()
{
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({"Document", "Version"});
    model.appendRow({new QStandardItem("Zebra rules"), new QStandardItem("1")});
    model.appendRow({new QStandardItem("Apple rules"), new QStandardItem("2")});
    StandardItemTableViewDlg dialog(QStringLiteral("Training Data for Ann"), QString(), &model, {},
                                    QStringLiteral("Training Data"));
    // The rows were added with Zebra first; sorting puts Apple first on screen, and the PDF must
    // follow that.
    dialog.findChild<QTableView *>(QStringLiteral("tableViewData"))->sortByColumn(0, Qt::AscendingOrder);

    OpenedUrlRecorder opened;
    QSignalSpy busy(&dialog, &StandardItemTableViewDlg::showBusyScreen);
    // Nothing waits after the click, so the report must be written and opened by the time click()
    // returns.
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonPrintReport"))->click();
    QCOMPARE(busy.size(), 2);
    QCOMPARE(opened.urls().size(), 1);
    const QString file = opened.urls().first().toLocalFile();
    // The file name drops the space of "Training Data", while the printed title must keep it.
    QVERIFY2(QFileInfo(file).fileName().startsWith(QLatin1String("StaffTrainingDataReport_")), qPrintable(file));
    const PrintedText text = PdfReadBack::printedText(file);
    QVERIFY2(text.contains(QLatin1String("Training Data Report")), qPrintable(text.asRead()));
    QVERIFY(text.contains(QLatin1String("Training Data for Ann")));
    QVERIFY(!text.containsInAWord(QLatin1String("TrainingData")));
    QVERIFY(text.indexOf(QLatin1String("Apple rules")) < text.indexOf(QLatin1String("Zebra rules")));
}

void TestStaffReportPrinter::noControlCutOff()
{
    // The sign-in log as the staff dialog hands it over: its columns named, one sign-on.
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({"Login Date/Time (stadium)", "Comments"});
    model.setItem(0, 0, new QStandardItem("2026-03-10 08:05 AM"));
    model.setItem(0, 1, new QStandardItem("Signed on at the front desk"));
    StandardItemTableViewDlg dialog(QStringLiteral("Signin Data for Ann"), QStringLiteral("Second"),
                                    &model, {150, 250}, QStringLiteral("Login Data"));
    // Layouts settle when a window is shown, so the check waits until it is exposed.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    TARN_VERIFY_READS_WHOLE(&dialog);
}

// The moc output has to be included here because the Q_OBJECT class is declared in a .cpp file.
TARN_TEST_MAIN(TestStaffReportPrinter)
#include "tst_StaffReportPrinter.moc"
