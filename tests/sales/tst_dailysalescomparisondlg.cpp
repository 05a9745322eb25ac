// The daily sales comparison dialog against the test database: loading only on Refresh,
// row colours, errors, ranks, window state, the CSV export and the print command.

#include "CutOffControls.h"
#include "DailySalesComparisonDlg.h"
#include "HiddenTable.h"
#include "ModalAnswerer.h"
#include "NotReadMarkText.h"
#include "OpenedUrlRecorder.h"
#include "QtAppTestMain.h"
#include "SalesTestFixture.h"
#include "SeenMessageBox.h"
#include "UserDuringWork.h"

#include <QtCrypto>
#include <QtTest>

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// openDialog passes each day as both the first and the last day of its range, so a dialog starts
// with two one-day ranges. Both days are Sundays, a week apart.
const QDate Day1(2024, 3, 10);
const QDate Day2(2024, 3, 3);
// An SQL condition on the venues to compare. It takes those whose country is Australia and also
// those whose country reads 'Archived' while their region still names Australia.
const QString Australia =
    QStringLiteral("Venue.country = 'Australia' OR (Venue.country = 'Archived' AND "
                   "Venue.region = 'Australia')");

// Searches the dialog's children at every depth by object name. The result is nullptr when no
// table has that name, so the names passed here must match those set in the dialog.
QTableView *view(QWidget *dialog, const QString &name)
{
    return dialog->findChild<QTableView *>(name);
}

// The row of the shown table whose name column starts with the text.
int rowOf(const QAbstractItemModel *model, const QString &name)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        // Only the beginning is compared, because the shown name goes on in brackets: "Level"
        // finds "Level (level)". If several rows match, the topmost in the current sort order
        // wins.
        if (model->index(row, 1).data().toString().startsWith(name))
            return row;
    }
    // No row matches, or the model is empty. Callers must check for this before building an index,
    // since an index at row -1 is invalid and yields blank data.
    return -1;
}

// Gives the text the user sees rather than the model's value, because the column's delegate may
// format it: the totals' percentage is exported as 26.666666666666668 but shown as 26.67%.
QString shownText(QTableView *table, int row, int column)
{
    const QModelIndex index = table->model()->index(row, column);
    auto *delegate = qobject_cast<QStyledItemDelegate *>(table->itemDelegateForColumn(column));
    // The pointer is null when the column has no delegate of its own, or one that is not a
    // QStyledItemDelegate. The model's display text is then taken unformatted.
    if (!delegate)
        return index.data().toString();
    return delegate->displayText(index.data(), QLocale());
}

} // namespace

// QtTest runs the private slots as tests in the order declared, apart from initTestCase, init and
// the slots ending in _data. As the class is declared in a .cpp file, its moc output has to be
// included at the end.
class TestDailySalesComparisonDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void emptyUntilRefresh();
    void rowColoursBySign_data();
    void rowColoursBySign();
    void totalsRowColour();
    void failingQueryShowsError();
    void ranksFollowSortAndFilter();
    void refreshRestoresSavedLayout();
    void refreshClickDuringRefreshIsDropped();
    void csvExactFile();
    void printBeforeAndAfterRefresh();

private:
    // Kept out of the slots section so that QtTest does not run it as a test.
    std::unique_ptr<DailySalesComparisonDlg> openDialog();
    // Set up once and shared by all the tests, so a test that alters the database must put it back
    // before the next one runs.
    SalesTestFixture fixture;
};

void TestDailySalesComparisonDlg::initTestCase()
{
    QString reason;
    if (!fixture.setUp(&reason))
        TARN_DATABASE_UNAVAILABLE(reason);
}

// QtTest calls this before each test, and before each data row of rowColoursBySign. Without it a
// window size or column width saved by one dialog could be restored in the next test.
void TestDailySalesComparisonDlg::init()
{
    TestEnvironment::clearSettings();
}

// Makes a dialog set to the Australian venues without loading any sales: the tables stay empty
// until a test clicks Refresh or calls updateDailySalesComparison. The caller owns the dialog,
// which is destroyed when the pointer goes out of scope.
std::unique_ptr<DailySalesComparisonDlg> TestDailySalesComparisonDlg::openDialog()
{
    auto dialog = std::make_unique<DailySalesComparisonDlg>(fixture.db.get(), Day1, Day1, Day2,
                                                            Day2, nullptr);
    dialog->setVenueWhereClause(Australia);
    dialog->setGlobalMode(true, "Australia");
    return dialog;
}

void TestDailySalesComparisonDlg::emptyUntilRefresh()
{
    auto dialog = openDialog();
    QTableView *sales = view(dialog.get(), "tableViewDailySalesComparison");
    QCOMPARE(sales->model()->rowCount(), 0);
    // The dialog has not been shown yet, so isVisible would be false whatever the header's own
    // setting. isVisibleTo asks whether it would appear once the dialog is shown.
    QVERIFY(sales->verticalHeader()->isVisibleTo(dialog.get()));
    // Picking dates does not load anything.
    SalesTestFixture::clickDate(dialog.get(), "calendarWidgetFrom1", Day1.addDays(-1));
    QCOMPARE(sales->model()->rowCount(), 0);
    dialog->findChild<QPushButton *>("pushButtonRefresh")->click();
    // One row for each venue with sales in at least one range: Fun, Bravo, Level and Newbie.
    QCOMPARE(sales->model()->rowCount(), 4);
    QVERIFY(sales->isColumnHidden(0));
    QCOMPARE(view(dialog.get(), "tableViewTotalsComparison")->model()->rowCount(), 1);
    dialog->show();
    TARN_VERIFY_READS_WHOLE(dialog.get());
}

void TestDailySalesComparisonDlg::rowColoursBySign_data()
{
    QTest::addColumn<QString>("venue");
    // A QVariant rather than a QColor, so that the "unchanged" row can expect an invalid variant,
    // meaning that the model sets no text colour at all.
    QTest::addColumn<QVariant>("colour");
    QTest::addColumn<QString>("percentShown");
    QTest::newRow("rise") << "Fun, \"Jump\" & Co" << QVariant(QColor(Qt::darkGreen)) << "100.00%";
    QTest::newRow("fall") << "Bravo <B>" << QVariant(QColor(Qt::red)) << "-50.00%";
    QTest::newRow("unchanged") << "Level" << QVariant() << "0.00%";
    // No takings in range 2: no percentage rather than a "0.00%" that reads as no change.
    QTest::newRow("range 1 only") << "Newbie" << QVariant(QColor(Qt::darkGreen)) << "";
}

// Checks one venue per data row. The takings behind the expected values are 100 against 50 for the
// rise (100%), 30 against 60 for the fall (-50%), 40 against 40 for no change, and 20 against
// nothing for the venue in range 1 only.
void TestDailySalesComparisonDlg::rowColoursBySign()
{
    QFETCH(QString, venue);
    QFETCH(QVariant, colour);
    QFETCH(QString, percentShown);
    auto dialog = openDialog();
    dialog->updateDailySalesComparison();
    QTableView *sales = view(dialog.get(), "tableViewDailySalesComparison");
    const int row = rowOf(sales->model(), venue);
    QVERIFY(row >= 0);
    // Columns 1 to 8 are all the visible ones, column 0 being hidden. The whole row must carry the
    // colour, not just the difference.
    for (int column = 1; column < 9; ++column)
        QCOMPARE(sales->model()->index(row, column).data(Qt::ForegroundRole), colour);
    QCOMPARE(shownText(sales, row, 8), percentShown);
}

void TestDailySalesComparisonDlg::totalsRowColour()
{
    auto dialog = openDialog();
    dialog->updateDailySalesComparison();
    // 190.00 against 150.00: a rise of 26.67 %.
    QTableView *totals = view(dialog.get(), "tableViewTotalsComparison");
    QCOMPARE(totals->model()->index(0, 1).data(Qt::ForegroundRole), QVariant(QColor(Qt::darkGreen)));
    // The totals table has no hidden first column, so its columns sit one to the left of the sales
    // table's: the price difference is column 6 here and 7 there, the percentage 7 here and 8
    // there.
    QCOMPARE(shownText(totals, 0, 6), QString("$40.00"));
    QCOMPARE(shownText(totals, 0, 7), QString("26.67%"));
}

// A failed refresh after one that read the sales is told in a box that names what was not
// read and fits the screen; no row of the earlier refresh stays, both tables say that they
// could not be read and neither print nor export makes a report of them, until a refresh
// reads them.
void TestDailySalesComparisonDlg::failingQueryShowsError()
{
    auto dialog = openDialog();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QPushButton *refresh = dialog->findChild<QPushButton *>("pushButtonRefresh");
    QTableView *sales = view(dialog.get(), "tableViewDailySalesComparison");
    QTableView *totals = view(dialog.get(), "tableViewTotalsComparison");
    UserDuringWork::click(refresh);
    QCOMPARE(sales->model()->rowCount(), 4);
    // Noted while the tables are filled, to compare with the column counts after the failed
    // refresh.
    const int salesColumns = sales->model()->columnCount();
    const int totalsColumns = totals->model()->columnCount();
    // With this table hidden the sales query fails, which stands in for a database error during a
    // refresh.
    HiddenTable hidden(fixture.testDb, QStringLiteral("OrderProduct"));
    QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
    ModalAnswerer answerer;
    SeenMessageBox box;
    // Has to be registered before the click: the message box is modal, so the click does not
    // return until something answers it.
    answerer.handle(noteMessageBox(&box));
    UserDuringWork::click(refresh);
    // The table is put back before the checks, because a failing QCOMPARE or QVERIFY2 leaves the
    // function at once.
    QVERIFY2(hidden.restore(), qPrintable(hidden.error()));
    QCOMPARE(answerer.seenTitles(), QStringList("Error"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QVERIFY2(box.text.startsWith("The sales could not be read.\n"), qPrintable(box.text));
    // The wording may stand in the box's main text or in its details, so both are searched
    // together.
    QVERIFY2((box.text + box.details).contains("Error getting Daily Sales Comparison Data."),
             qPrintable(box.text + box.details));
    QVERIFY2(box.fitsScreen(), qPrintable(box.sizeText()));
    QCOMPARE(sales->model()->rowCount(), 0);
    QCOMPARE(totals->model()->rowCount(), 0);
    QCOMPARE(notReadMarkText(sales), QStringLiteral("The sales could not be read."));
    QCOMPARE(notReadMarkText(totals), QStringLiteral("The sales could not be read."));
    // The columns stay, their headers above the mark.
    QCOMPARE(sales->model()->columnCount(), salesColumns);
    QCOMPARE(totals->model()->columnCount(), totalsColumns);
    QVERIFY(sales->isColumnHidden(0));

    // The helper returns a blank string when the reports were refused with this message, otherwise
    // a description of what went wrong.
    const QString refused = SalesTestFixture::reportsRefused(dialog.get(), "The sales could not be read, so no report is made");
    QVERIFY2(refused.isEmpty(), qPrintable(refused));

    UserDuringWork::click(refresh);
    QCOMPARE(sales->model()->rowCount(), 4);
    QCOMPARE(totals->model()->rowCount(), 1);
    QCOMPARE(notReadMarkText(sales), QString());
    QCOMPARE(notReadMarkText(totals), QString());
    // Still the single title from the failed refresh, so the one that worked opened no box.
    QCOMPARE(answerer.seenTitles(), QStringList("Error"));
}

void TestDailySalesComparisonDlg::ranksFollowSortAndFilter()
{
    auto dialog = openDialog();
    dialog->updateDailySalesComparison();
    QTableView *sales = view(dialog.get(), "tableViewDailySalesComparison");
    // Column 5 is the takings of range 1. Sorted downwards the venues are Fun 100, Level 40, Bravo
    // 30 and Newbie 20.
    sales->sortByColumn(5, Qt::DescendingOrder);
    // The pattern leaves only the names containing an "e" in either case, Level and Newbie.
    // Unfiltered they would rank 2 and 4, but the header must number the rows shown, so they
    // become 1 and 2.
    dialog->findChild<QLineEdit *>("lineEditFilter")->setText("*E*");
    QAbstractItemModel *model = sales->model();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) {
        names << model->index(row, 1).data().toString();
        QCOMPARE(model->headerData(row, Qt::Vertical).toInt(), row + 1);
    }
    QCOMPARE(names, QStringList({"Level (level)", "Newbie (newbie)"}));
}

// The first dialog saves its layout by the time its scope ends. The second is given another size
// before its refresh, so ending at 1000 by 650 shows that the refresh itself applies the saved
// layout.
void TestDailySalesComparisonDlg::refreshRestoresSavedLayout()
{
    {
        auto dialog = openDialog();
        dialog->updateDailySalesComparison();
        dialog->resize(1000, 650);
        view(dialog.get(), "tableViewDailySalesComparison")->setColumnWidth(1, 222);
    }
    auto dialog = openDialog();
    dialog->resize(1300, 800);
    dialog->updateDailySalesComparison();
    QCOMPARE(dialog->size(), QSize(1000, 650));
    QTableView *sales = view(dialog.get(), "tableViewDailySalesComparison");
    QCOMPARE(sales->columnWidth(1), 222);
    // This width is changed but not saved, so the next refresh puts back 222: the saved layout is
    // applied at each refresh, not only the first.
    sales->setColumnWidth(1, 150);
    dialog->updateDailySalesComparison();
    QCOMPARE(sales->columnWidth(1), 222);
}

void TestDailySalesComparisonDlg::refreshClickDuringRefreshIsDropped()
{
    auto dialog = openDialog();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QPushButton *refresh = dialog->findChild<QPushButton *>("pushButtonRefresh");
    QList<bool> busy;
    connect(dialog.get(), &DailySalesComparisonDlg::showBusyScreen, [&busy, refresh](bool show) {
        busy << show;
        // The user clicks Refresh again while the refresh is under way: like all input during
        // a command, the click is dropped.
        if (show && busy.size() == 1)
            UserDuringWork::click(refresh);
    });
    UserDuringWork::click(refresh);
    // One on and one off. Had the inner click started a refresh of its own, the list would hold
    // further entries.
    QCOMPARE(busy, QList<bool>({true, false}));
    // Once it is over, a click refreshes again.
    UserDuringWork::click(refresh);
    QCOMPARE(busy, QList<bool>({true, false, true, false}));
}

// Compares the whole file, so the order of rows and columns, the quoting and the number format all
// count. Numbers are written unformatted, without the currency and percent signs of the tables.
void TestDailySalesComparisonDlg::csvExactFile()
{
    auto dialog = openDialog();
    dialog->updateDailySalesComparison();
    QTableView *sales = view(dialog.get(), "tableViewDailySalesComparison");
    // Column 7 is the price difference, which gives the expected order: Fun 50, Newbie 20, Level
    // 0, Bravo -30.
    sales->sortByColumn(7, Qt::DescendingOrder);
    // The user picks another end day but does not refresh: the date lines name the ranges of
    // the rows, the ones read, not the calendars.
    SalesTestFixture::clickDate(dialog.get(), "calendarWidgetTo1", Day1.addDays(1));
    SalesTestFixture::clickDate(dialog.get(), "calendarWidgetFrom2", Day2.addDays(-1));
    QTemporaryDir dir;
    const QString path = dir.filePath("comparison.csv");
    ModalAnswerer answerer;
    // The answer to the file dialog must be ready before the click, because that dialog is modal.
    answerer.chooseFile(path);
    OpenedUrlRecorder opened;
    dialog->findChild<QPushButton *>("pushButtonExportAsCSV")->click();
    QCOMPARE(opened.urls(), QList<QUrl>({QUrl::fromLocalFile(path)}));
    QFile file(path);
    // Opened without the Text flag, which would turn CR LF into LF and defeat the split below.
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The quoted name, the empty "% Diff" of a venue without takings in range 2, no line end
    // after the last line.
    QCOMPARE(QString::fromUtf8(file.readAll()).split("\r\n"),
             QStringList({"Report for comparing Sun Mar 10 2024 to Sun Mar 10 2024",
                          "with Sun Mar 3 2024 to Sun Mar 3 2024",
                          "Venue Name,Num Wristbands Date Range 1,Num Wristbands Date Range 2,"
                          "Num Wristbands (Difference),Total Price Date Range 1,"
                          "Total Price Date Range 2,Total Price (Difference),Total Price Diff %",
                          "\"Fun, \"\"Jump\"\" & Co (fun)\",5,2,3,100,50,50,100",
                          "Newbie (newbie),1,0,1,20,0,20,",
                          "Level (level),1,1,0,40,40,0,0",
                          "Bravo <B> (bravo),1,2,-1,30,60,-30,-50",
                          "",
                          "Total,Num Wristbands Date Range 1,Num Wristbands Date Range 2,"
                          "Num Wristbands (Difference),Total Price Date Range 1,"
                          "Total Price Date Range 2,Total Price (Difference),Total Price Diff %",
                          "Total,8,5,3,190,150,40,26.666666666666668"}));
}

// Before the first refresh nothing has been read: print and export make no report of the
// empty tables (it would read as ranges without sales); after it, print opens the report.
void TestDailySalesComparisonDlg::printBeforeAndAfterRefresh()
{
    auto dialog = openDialog();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    const QString refused =
        SalesTestFixture::reportsRefused(dialog.get(), "No report is made of data that has not been read yet:\nThe sales");
    QVERIFY2(refused.isEmpty(), qPrintable(refused));

    UserDuringWork::click(dialog->findChild<QPushButton *>("pushButtonRefresh"));
    OpenedUrlRecorder opened;
    // Created after the refresh, so that it counts only the signals of the print command: busy
    // screen on, then off.
    QSignalSpy busy(dialog.get(), &DailySalesComparisonDlg::showBusyScreen);
    ModalAnswerer answerer;
    UserDuringWork::click(dialog->findChild<QPushButton *>("pushButtonPrintReport"));
    QCOMPARE(answerer.seenTitles(), QStringList());
    QCOMPARE(busy.count(), 2);
    QCOMPARE(opened.urls().size(), 1);
    const QString file = opened.urls().first().toLocalFile();
    QVERIFY2(QFileInfo(file).fileName().startsWith("DailySalesComparisonReport_"), qPrintable(file));
    QVERIFY(QFileInfo(file).size() > 0);
    // The report is not written to a folder of this test's own, so the test deletes it itself.
    QFile::remove(file);
}

TARN_QTAPP_TEST_MAIN(TestDailySalesComparisonDlg)
#include "tst_dailysalescomparisondlg.moc"
