/*
 * Drives the compliance submissions dialog against a fixture database and checks what it lists,
 * which submission it opens and what it tells when a read fails. A test builds the dialog for one
 * venue id, or -1 for the list of visible venues, then reads the table's model or clicks calendars
 * and buttons found by object name. The tests share one database connection and its current venue,
 * which init() puts back to a known state before each run. Failures are provoked by hiding a table
 * or row, and whether that happens before or after the dialog is built decides which read fails.
 * Handlers for windows that will open are queued before the action that opens them.
 */
#include "ComplianceDlg.h"
#include "ComplianceSubmissionsDlg.h"
#include "ComplianceTestFixture.h"
#include "CutOffControls.h"
#include "HiddenRow.h"
#include "HiddenTable.h"
#include "ModalAnswerer.h"
#include "NotReadMarkText.h"
#include "ShownList.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"
#include "VisibleVenues.h"

#include <QCalendarWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtCrypto>
#include <QtTest>

namespace {

// The child is looked up by object name, and findChild gives null when there is none; the callers
// use the result unchecked, so renaming the widget means changing the name here too.
QTableView *table(ComplianceSubmissionsDlg &dialog)
{
    return dialog.findChild<QTableView *>(QStringLiteral("tableViewSubmissions"));
}

// Takes the text of model column 3 in row order, so comparing the result checks the sorting as
// well as which submissions are listed. It reads the model, not the painted cells, so no window
// has to be shown.
QStringList managers(ComplianceSubmissionsDlg &dialog)
{
    QStringList names;
    const QAbstractItemModel *model = table(dialog)->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 3).data().toString();
    return names;
}

QCalendarWidget *calendar(ComplianceSubmissionsDlg &dialog, const char *name)
{
    return dialog.findChild<QCalendarWidget *>(QLatin1String(name));
}

// The fixture's venues, as an administrator who may see them all.
VisibleVenues visibleOf(const QList<int> &ids)
{
    // Only venueDbId is filled in; the other fields of the record keep their defaults. An empty id
    // list gives a VisibleVenues with nothing in it.
    QMap<int, VenueRecord> venues;
    for (int id : ids) {
        VenueRecord venue;
        venue.venueDbId = id;
        venues.insert(id, venue);
    }
    return VisibleVenues(venues);
}

VisibleVenues everyVenue()
{
    return visibleOf({1, 2, 3, 4});
}

// setSelectedDate() alone does not emit clicked(), so the signal is emitted by hand after it. The
// selection comes first so that a slot on clicked() that reads the calendar finds the new day. The
// day should lie within the calendar's bounds, since the widget does not select a day outside
// them.
void clickDay(QCalendarWidget *widget, const QDate &day)
{
    widget->setSelectedDate(day);
    emit widget->clicked(day);
}

} // namespace

// The compliance submissions list: one venue or all, the date range, the calendar bounds,
// the shown texts, opening a submission, and a failed list query.
class TestComplianceSubmissionsDlg : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests in the order declared. initTestCase() runs once
    // before them, init() before each test and each data row, and a slot ending in _data supplies
    // the rows for the test it is named after.
    void initTestCase();
    void init();

    void oneVenueAgainstAllVenues();
    void allVenuesAreTheVisibleOnes_data();
    void allVenuesAreTheVisibleOnes();
    void rangeTakesWholeLocalDays();
    void fromDateAfterToDateMovesTheToDate();
    void boundsComeFromTheCurrentVenue();
    void cellsShowLocalTimesAndPlainComments();
    void viewSelectedOpensThatSubmission();
    void submissionOfAnotherVenueIsShownUnderItsOwn();
    void submissionOfAVenueNotReadIsNotShown_data();
    void submissionOfAVenueNotReadIsNotShown();
    void submissionGoneSinceTheListIsNotShownAsAnother();
    void failedListIsTold();
    void failedRangeKeepsNoEarlierRows();
    void unreadDateBoundsAreToldWithTheList();
    void readAgainShowsWhatAFreshListShows_data();
    void readAgainShowsWhatAFreshListShows();
    void noControlCutOff();

private:
    ComplianceTestFixture fixture;
    // Borrowed from fixture.db and null until initTestCase() has opened the fixture. It must not
    // be deleted here.
    Database *db = nullptr;
};

void TestComplianceSubmissionsDlg::initTestCase()
{
    TARN_REQUIRE_DATABASE(fixture.testDb);
    QVERIFY(fixture.open());
    db = fixture.db.get();
}

// Puts back what tests leave changed: rangeTakesWholeLocalDays() ends with an offset of 3600 and
// venue 4 current, and opening a submission from the list of venues changes db->venueId. Tests
// that look for "another venue" rely on venue 1 being current here.
void TestComplianceSubmissionsDlg::init()
{
    TestEnvironment::clearSettings();
    ComplianceTestFixture::setUtcOffsetSeconds(0);
    QVERIFY(db->setVenueId(1));
}

void TestComplianceSubmissionsDlg::oneVenueAgainstAllVenues()
{
    ComplianceSubmissionsDlg one(db, 1, everyVenue());
    // Only submitted rows of venue 1, newest first; no venue column.
    QCOMPARE(managers(one), (QStringList{"Mia <Manager>", "Nobody"}));
    // Columns 10 (venue name) and 0 (submission id) are hidden in the view only; the model still
    // holds them, and other tests read them by index.
    QVERIFY(table(one)->isColumnHidden(10));
    QVERIFY(table(one)->isColumnHidden(0));

    ComplianceSubmissionsDlg all(db, -1, everyVenue());
    const QStringList everyone = managers(all);
    // The eight are the two submitted rows of venue 1, one of venue 2, four of venue 4, and Draft
    // Dan, who appears only when no range is set.
    QCOMPARE(everyone.size(), 8);
    // Never submitted: at the end of the unfiltered list.
    QCOMPARE(everyone.last(), QStringLiteral("Draft Dan"));
    QVERIFY(!table(all)->isColumnHidden(10));
    QCOMPARE(table(all)->model()->headerData(10, Qt::Horizontal).toString(), QStringLiteral("Venue Name"));
    // Column 6, the comments, is moved to visual position 10 in the header. Its model index stays
    // 6, so lookups through the model are unaffected by the move.
    QCOMPARE(table(all)->horizontalHeader()->visualIndex(6), 10);

    // With a range set, the four February rows of venue 4 and the never submitted one drop out,
    // leaving 8 - 5 = 3, newest first across venues.
    clickDay(calendar(all, "calendarWidgetFromDate"), QDate(2026, 3, 8));
    clickDay(calendar(all, "calendarWidgetToDate"), QDate(2026, 3, 10));
    QCOMPARE(managers(all), (QStringList{"Mia <Manager>", "Adelaide Al", "Nobody"}));
}

void TestComplianceSubmissionsDlg::allVenuesAreTheVisibleOnes_data()
{
    QTest::addColumn<QList<int>>("visible");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("one venue in sight") << QList<int>{2} << QStringList{"Adelaide Al"};
    QTest::newRow("two venues in sight")
        << QList<int>{2, 4} << QStringList{"Adelaide Al", "After range", "Range end", "Range start",
                                           "Before range"};
    // An empty set of visible venues must list nothing. A query that left out its venue condition
    // when the set is empty would list every venue instead.
    QTest::newRow("no venue in sight") << QList<int>{} << QStringList{};
}

void TestComplianceSubmissionsDlg::allVenuesAreTheVisibleOnes()
{
    QFETCH(QList<int>, visible);
    QFETCH(QStringList, listed);
    // The id -1 means the venues in the given set, not the whole table: with {2}, only Adelaide Al
    // is listed although the database holds eight submissions.
    ComplianceSubmissionsDlg all(db, -1, visibleOf(visible));
    QCOMPARE(managers(all), listed);
}

void TestComplianceSubmissionsDlg::rangeTakesWholeLocalDays()
{
    // The current venue is set before the dialog is built because the calendars take their bounds
    // from it. Venue 4 allows 9 to 14 February, so the days clicked below can be selected.
    QVERIFY(db->setVenueId(4));
    ComplianceSubmissionsDlg dialog(db, 4, everyVenue());
    clickDay(calendar(dialog, "calendarWidgetFromDate"), QDate(2026, 2, 10));
    clickDay(calendar(dialog, "calendarWidgetToDate"), QDate(2026, 2, 12));
    // 00:00:00 on the first day and 23:59:59 on the last are inside; a second beyond is not.
    QCOMPARE(managers(dialog), (QStringList{"Range end", "Range start"}));

    // The ends are local days: an hour behind UTC moves the range an hour on.
    ComplianceTestFixture::setUtcOffsetSeconds(3600);
    // The list is read again only on a click, so the same day is clicked once more after the
    // offset changes. The range is now 10 February 01:00:00 to 13 February 00:59:59 UTC: "Range
    // start" at 00:00:00 on the 10th falls out and "After range", on the 13th, comes in. Both ends
    // move, though only the To calendar is clicked.
    clickDay(calendar(dialog, "calendarWidgetToDate"), QDate(2026, 2, 12));
    QCOMPARE(managers(dialog), (QStringList{"After range", "Range end"}));
}

void TestComplianceSubmissionsDlg::fromDateAfterToDateMovesTheToDate()
{
    QVERIFY(db->setVenueId(4));
    ComplianceSubmissionsDlg dialog(db, 4, everyVenue());
    // To is set first, so that picking the 12th as From makes the range run backwards, from the
    // 12th to the 10th.
    clickDay(calendar(dialog, "calendarWidgetToDate"), QDate(2026, 2, 10));
    clickDay(calendar(dialog, "calendarWidgetFromDate"), QDate(2026, 2, 12));
    QCOMPARE(calendar(dialog, "calendarWidgetToDate")->selectedDate(), QDate(2026, 2, 12));
    // The range has become the single day of 12 February, which holds "Range end" at 23:59:59. Had
    // To stayed on the 10th, the list would be empty.
    QCOMPARE(managers(dialog), QStringList{QStringLiteral("Range end")});
}

void TestComplianceSubmissionsDlg::boundsComeFromTheCurrentVenue()
{
    // Venue 4 is current while the dialog lists the visible venues with -1, so the bounds checked
    // below can only come from the current venue and not from the submissions listed.
    QVERIFY(db->setVenueId(4));
    ComplianceSubmissionsDlg dialog(db, -1, everyVenue());
    for (const char *name : {"calendarWidgetFromDate", "calendarWidgetToDate"}) {
        QCOMPARE(calendar(dialog, name)->minimumDate(), QDate(2026, 2, 9));
        // The upper bound is a day past the last submission of venue 4, "After range", which falls
        // on the 13th.
        QCOMPARE(calendar(dialog, name)->maximumDate(), QDate(2026, 2, 14));
        QCOMPARE(calendar(dialog, name)->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
    }
    // Nothing filtered until a calendar is clicked.
    QCOMPARE(managers(dialog).size(), 8);
}

void TestComplianceSubmissionsDlg::cellsShowLocalTimesAndPlainComments()
{
    // The offset is what is added to local time to get UTC, so -36000 is ten hours ahead of UTC:
    // 21:05 on 9 March UTC is shown as 7:05 AM on the 10th, a change of day as well as of hour.
    ComplianceTestFixture::setUtcOffsetSeconds(-36000);
    ComplianceSubmissionsDlg dialog(db, 1, everyVenue());
    const QAbstractItemModel *model = table(dialog)->model();
    QCOMPARE(model->index(0, 8).data().toString(), QStringLiteral("Tue 10 Mar 2026, 7:05 AM"));
    QCOMPARE(model->index(0, 6).data().toString(), QStringLiteral("All good"));
    QVERIFY(model->index(1, 4).data().toString().isEmpty());

    ComplianceSubmissionsDlg all(db, -1, everyVenue());
    const QAbstractItemModel *allModel = table(all)->model();
    // The row is found by manager name, so this check does not depend on where the list of venues
    // places it.
    for (int row = 0; row < allModel->rowCount(); ++row) {
        if (allModel->index(row, 3).data().toString() == QLatin1String("Adelaide Al"))
            QCOMPARE(allModel->index(row, 6).data().toString(), QStringLiteral("plain words"));
    }
}

void TestComplianceSubmissionsDlg::viewSelectedOpensThatSubmission()
{
    ComplianceSubmissionsDlg dialog(db, 1, everyVenue());
    auto *view = dialog.findChild<QPushButton *>(QStringLiteral("pushButtonViewSelected"));
    ModalAnswerer answerer;
    // With no row selected the button must open nothing, so no handler is queued and no title may
    // be seen.
    view->click();
    QCOMPARE(answerer.seenTitles(), QStringList());

    // Row 1 is "Nobody", the second of venue 1's two rows. Choosing it instead of row 0 shows that
    // the selection decides what opens, not the top of the list.
    table(dialog)->selectRow(1);
    QString manager;
    // Queued before the click because the checklist is answered while the click is still being
    // handled. The manager's name is copied out inside the handler, as the widget may be gone once
    // it is closed.
    answerer.handle([&](QWidget *widget) {
        manager = widget->findChild<QLineEdit *>(QStringLiteral("lineEditManagerOnDuty"))->text();
        widget->findChild<QPushButton *>(QStringLiteral("pushButtonClose"))->click();
    });
    view->click();
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Opening Compliance Checks")});
    QCOMPARE(manager, QStringLiteral("Nobody"));
}

// From the list of every venue, a submission of a venue other than the current one is shown
// with its own venue's name, checklist and answers, not the current venue's.
void TestComplianceSubmissionsDlg::submissionOfAnotherVenueIsShownUnderItsOwn()
{
    ComplianceSubmissionsDlg dialog(db, -1, everyVenue());
    const QAbstractItemModel *model = table(dialog)->model();
    int row = 0;
    // Skips rows of venue 1, which init() made current, and rows with no venue name. Column 2 is
    // the venue id and column 10 its name; the row count is tested first so that the index stays
    // in range.
    while (row < model->rowCount() && (model->index(row, 2).data().toInt() == 1 || model->index(row, 10).data().toString().isEmpty()))
        ++row;
    QVERIFY2(row < model->rowCount(), "the fixture has no submission of a venue but the current one");
    // Id and name are read before the submission is opened, so the later comparisons do not depend
    // on the state of the list afterwards.
    const int venueId = model->index(row, 2).data().toInt();
    const QString venueName = model->index(row, 10).data().toString();
    table(dialog)->selectRow(row);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    ModalAnswerer answerer;
    QString shownVenue;
    answerer.handle([&](QWidget *widget) {
        shownVenue = widget->findChild<QLabel *>(QStringLiteral("labelVenue"))->text();
        widget->findChild<QPushButton *>(QStringLiteral("pushButtonClose"))->click();
    });
    UserDuringWork::click(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonViewSelected")));
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Opening Compliance Checks")});
    QCOMPARE(shownVenue, venueName);
    // Opening the submission makes its venue the current one, and it is still current after the
    // checklist has closed.
    QCOMPARE(db->venueId, venueId);
}

namespace {

// The row of the first submission of a venue other than venue 1; -1 when the list has none.
int rowOfAnotherVenue(ComplianceSubmissionsDlg &dialog)
{
    // The current venue is taken to be 1, as init() sets it. Callers must check for -1 before they
    // select the row or read its cells.
    const QAbstractItemModel *model = table(dialog)->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 2).data().toInt() != 1 && !model->index(row, 10).data().toString().isEmpty())
            return row;
    }
    return -1;
}

// Closes whatever opens: a box as Escape does, a checklist with its Close button.
void closeWhatOpens(QWidget *widget)
{
    // The two cases are told apart by whether the window has a child named pushButtonClose;
    // without one it is taken for a box and closed directly.
    if (auto *close = widget->findChild<QPushButton *>(QStringLiteral("pushButtonClose")))
        close->click();
    else
        widget->close();
}

} // namespace

void TestComplianceSubmissionsDlg::submissionOfAVenueNotReadIsNotShown_data()
{
    // The two rows fail the venue lookup in different ways: with false the query can run but finds
    // no row for the venue, with true the query itself fails.
    QTest::addColumn<bool>("wholeTable");
    QTest::newRow("the venue's row gone") << false;
    QTest::newRow("the venues unreadable") << true;
}

// From the list of every venue, a submission whose venue cannot be made current is not shown:
// the failure is told once, and no checklist opens with no venue current (or with the one
// chosen before).
void TestComplianceSubmissionsDlg::submissionOfAVenueNotReadIsNotShown()
{
    QFETCH(bool, wholeTable);
    // The list is read while the Venue table is intact. Hiding it or its row afterwards makes only
    // the opening of the submission fail.
    ComplianceSubmissionsDlg dialog(db, -1, everyVenue());
    const int row = rowOfAnotherVenue(dialog);
    QVERIFY2(row >= 0, "the fixture has no submission of a venue but the current one");
    const int venueId = table(dialog)->model()->index(row, 2).data().toInt();
    const QString venueName = table(dialog)->model()->index(row, 10).data().toString();
    table(dialog)->selectRow(row);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // Declared outside the branches so that the hidden table or row stays hidden through the click
    // and the checks, until the test returns.
    std::unique_ptr<HiddenTable> hiddenTable;
    std::unique_ptr<HiddenRow> hiddenRow;
    if (wholeTable) {
        hiddenTable.reset(new HiddenTable(fixture.testDb, QStringLiteral("Venue")));
        QVERIFY2(hiddenTable->isHidden(), qPrintable(hiddenTable->error()));
    } else {
        hiddenRow.reset(new HiddenRow(fixture.testDb, QStringLiteral("Venue"), QStringLiteral("venueDbId"), venueId));
        QVERIFY2(hiddenRow->isHidden(), qPrintable(hiddenRow->error()));
    }
    ModalAnswerer answerer;
    // One box is expected, but three handlers are queued: a further box or a checklist would then
    // be closed and its title recorded, so the title comparison fails instead of the test waiting
    // on an open window.
    for (int i = 0; i < 3; ++i)
        answerer.handle(closeWhatOpens);
    UserDuringWork::click(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonViewSelected")));
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Venue Not Read")});
    QVERIFY2(answerer.seenTexts().value(0).startsWith(QStringLiteral("The venue %1 could not be read.").arg(venueName)),
             qPrintable(answerer.seenTexts().value(0)));
    // The current venue ends as NoVenue and not as venue 1, so nothing opened later can pass for
    // the venue chosen before.
    QCOMPARE(db->venueId, Database::NoVenue);
}

// A submission removed since the list was read is told as not there, in a view that stays a
// view: not the venue's current checklist, not a form for a new submission.
void TestComplianceSubmissionsDlg::submissionGoneSinceTheListIsNotShownAsAnother()
{
    ComplianceSubmissionsDlg dialog(db, -1, everyVenue());
    const int row = rowOfAnotherVenue(dialog);
    QVERIFY2(row >= 0, "the fixture has no submission of a venue but the current one");
    // Column 0 is hidden in the view but still holds the submission id, needed both to hide the
    // row and to check the message.
    const int submissionId = table(dialog)->model()->index(row, 0).data().toInt();
    table(dialog)->selectRow(row);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    HiddenRow gone(fixture.testDb, QStringLiteral("ComplianceSubmission"), QStringLiteral("complianceSubmissionDbId"),
                   submissionId);
    QVERIFY2(gone.isHidden(), qPrintable(gone.error()));
    ModalAnswerer answerer;
    // Handlers are used in order: Ok for the error box, then the one that notes the checklist's
    // buttons, then a spare that closes a window that should not open.
    answerer.pressButton(QMessageBox::Ok);
    QStringList offered;
    answerer.handle([&](QWidget *widget) {
        // isVisibleTo() tells whether a button would show along with its window, so those the view
        // has hidden are left out of the list.
        for (QPushButton *button : widget->findChildren<QPushButton *>())
            if (button->isVisibleTo(widget))
                offered << button->objectName();
        closeWhatOpens(widget);
    });
    answerer.handle(closeWhatOpens);
    UserDuringWork::click(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonViewSelected")));
    QCOMPARE(answerer.seenTitles(), (QStringList{QStringLiteral("Error Loading Questions"),
                                                 QStringLiteral("Opening Compliance Checks")}));
    // Text and details are joined because the check is on what is told, not on which part of the
    // box carries it.
    const QString told = answerer.seenTexts().value(0) + answerer.seenDetails().value(0);
    QVERIFY2(told.contains(QStringLiteral("The compliance submission %1 could not be read: it is not there.").arg(submissionId)),
             qPrintable(told));
    // findChildren() follows the object tree, so the names are sorted to keep the comparison
    // independent of how the form is laid out. Only Close and Print may be left: a button to save
    // or submit would mean the view had become a form.
    offered.sort();
    QCOMPARE(offered, (QStringList{QStringLiteral("pushButtonClose"), QStringLiteral("pushButtonPrint")}));
}

// A list that could not be read is told, and says so over its empty rows until a range the
// user picks is read.
void TestComplianceSubmissionsDlg::failedListIsTold()
{
    // Hiding Venue breaks the list query but not the read of the calendars' bounds, so the message
    // below has no sentence about dates.
    HiddenTable hidden(fixture.testDb, QStringLiteral("Venue"));
    QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
    // Built before the dialog, because the box opens while the dialog's constructor runs.
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    ComplianceSubmissionsDlg dialog(db, 1, everyVenue());
    QCOMPARE(answerer.seenTitles().value(0), QStringLiteral("Query Error"));
    QVERIFY2(answerer.seenTexts().value(0).startsWith(
                 QLatin1String("The compliance submissions could not be read.\n\n"
                               "Couldn't get the compliance submissions.\n")),
             qPrintable(answerer.seenTexts().value(0)));
    QVERIFY(answerer.seenTexts().value(0).contains(QLatin1String("Venue")));
    QCOMPARE(table(dialog)->model()->rowCount(), 0);
    QCOMPARE(notReadMarkText(table(dialog)), QStringLiteral("The compliance submissions could not be read."));

    QVERIFY2(hidden.restore(), qPrintable(hidden.error()));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (const char *name : {"calendarWidgetFromDate", "calendarWidgetToDate"}) {
        const QDate day = QByteArray(name).contains("From") ? QDate(2026, 3, 8) : QDate(2026, 3, 10);
        // The calendar is turned to the month first, so that the day to be clicked is on the page
        // shown.
        calendar(dialog, name)->setCurrentPage(day.year(), day.month());
        UserDuringWork::clickDate(calendar(dialog, name), day);
    }
    QCOMPARE(managers(dialog), (QStringList{"Mia <Manager>", "Nobody"}));
    QCOMPARE(notReadMarkText(table(dialog)), QString());
    // Still one title: neither of the reads started by the two clicks has raised another box.
    QCOMPARE(answerer.seenTitles().size(), 1);
}

// A range that could not be read leaves no row of the range read before it.
void TestComplianceSubmissionsDlg::failedRangeKeepsNoEarlierRows()
{
    ComplianceSubmissionsDlg dialog(db, 1, everyVenue());
    // The list must have rows before the failure, or the empty list checked at the end would prove
    // nothing.
    QCOMPARE(managers(dialog), (QStringList{"Mia <Manager>", "Nobody"}));
    HiddenTable hidden(fixture.testDb, QStringLiteral("ComplianceSubmission"));
    QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    clickDay(calendar(dialog, "calendarWidgetToDate"), QDate(2026, 3, 10));
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Query Error")});
    QCOMPARE(managers(dialog), QStringList());
    QCOMPARE(notReadMarkText(table(dialog)), QStringLiteral("The compliance submissions could not be read."));
}

// The calendars' bounds that could not be read are told, in the one box of the dialog's
// opening, with the list that could not be read either.
void TestComplianceSubmissionsDlg::unreadDateBoundsAreToldWithTheList()
{
    // Both reads of the opening, the list and the calendars' bounds, need this table, so hiding it
    // makes both fail.
    HiddenTable hidden(fixture.testDb, QStringLiteral("ComplianceSubmission"));
    QVERIFY2(hidden.isHidden(), qPrintable(hidden.error()));
    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    ComplianceSubmissionsDlg dialog(db, 1, everyVenue());
    // Restored as soon as the constructor returns, since the failing reads are over by then and
    // the checks below use only what the answerer recorded.
    QVERIFY2(hidden.restore(), qPrintable(hidden.error()));
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Query Error")});
    const QString told = answerer.seenTexts().value(0) + answerer.seenDetails().value(0);
    QVERIFY2(told.startsWith(QLatin1String("The compliance submissions could not be read.\n"
                                           "The dates of the first and last compliance submissions could not "
                                           "be read.\n\n")),
             qPrintable(told));
    // The database's own error must appear at least twice, once for each failed read, so that
    // merging the two into one box loses neither.
    QVERIFY2(told.count(QLatin1String("ComplianceSubmission' doesn't exist")) >= 2, qPrintable(told));
    QCOMPARE(answerer.seenIcons(), QList<QMessageBox::Icon>{QMessageBox::Warning});
}

// Crosses the two kinds of list with the two moments of failure. The list of venues is the harder
// case, as it also shows column 10 and moves column 6, which must hold after a failed first read
// too.
void TestComplianceSubmissionsDlg::readAgainShowsWhatAFreshListShows_data()
{
    QTest::addColumn<int>("venueId");
    QTest::addColumn<bool>("failsAtOpening");
    QTest::newRow("one venue, failing as it opens") << 1 << true;
    QTest::newRow("one venue, failing at a later read") << 1 << false;
    QTest::newRow("all venues, failing as it opens") << -1 << true;
    QTest::newRow("all venues, failing at a later read") << -1 << false;
}

// Picks the range from the 8th to the 10th of March 2026, as a user clicks its days.
static void pickRange(ComplianceSubmissionsDlg &dialog)
{
    // From is clicked before To, and each click reads the list, so the last read has both ends
    // set.
    for (const char *name : {"calendarWidgetFromDate", "calendarWidgetToDate"}) {
        const QDate day = QByteArray(name).contains("From") ? QDate(2026, 3, 8) : QDate(2026, 3, 10);
        calendar(dialog, name)->setCurrentPage(day.year(), day.month());
        UserDuringWork::clickDate(calendar(dialog, name), day);
    }
}

// A list read that fails, then one that works: the list shows what a fresh dialog shows after
// the same range is picked, its columns hidden and moved as there.
void TestComplianceSubmissionsDlg::readAgainShowsWhatAFreshListShows()
{
    QFETCH(int, venueId);
    QFETCH(bool, failsAtOpening);
    // The reference dialog is read in full before anything is hidden, so its lines are not touched
    // by the failure.
    ComplianceSubmissionsDlg fresh(db, venueId, everyVenue());
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    pickRange(fresh);
    const QStringList freshShows = shownListLines(table(fresh));
    // More than one line is required, so that the final comparison is not between two lists
    // without rows.
    QVERIFY2(freshShows.size() > 1, qPrintable(freshShows.join('\n')));

    ModalAnswerer answerer;
    answerer.pressButton(QMessageBox::Ok);
    std::unique_ptr<HiddenTable> hidden;
    // The object is stored in hidden before its state is tested, so error() can be read when
    // hiding fails and restore() can be called later.
    const auto hideSubmissions = [&hidden, this] {
        hidden = std::make_unique<HiddenTable>(fixture.testDb, QStringLiteral("ComplianceSubmission"));
        return hidden->isHidden();
    };
    // Hiding before the constructor runs makes the opening read fail; in the other case the dialog
    // opens normally and the table is hidden only before the click on the 9th.
    if (failsAtOpening)
        QVERIFY2(hideSubmissions(), qPrintable(hidden->error()));
    ComplianceSubmissionsDlg dialog(db, venueId, everyVenue());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (!failsAtOpening) {
        QVERIFY2(hideSubmissions(), qPrintable(hidden->error()));
        QCalendarWidget *toDate = calendar(dialog, "calendarWidgetToDate");
        toDate->setCurrentPage(2026, 3);
        UserDuringWork::clickDate(toDate, QDate(2026, 3, 9));
    }
    // One box in either case: at opening the failed list and the failed bounds share it, and later
    // the single click causes a single failed read.
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Query Error")});
    QVERIFY2(hidden->restore(), qPrintable(hidden->error()));
    pickRange(dialog);
    // Compares the lines shown in the two views, so a column left visible or in the wrong place
    // after the failed read would show up here, not only wrong rows.
    QCOMPARE(shownListLines(table(dialog)), freshShows);
    QCOMPARE(notReadMarkText(table(dialog)), QString());
}

void TestComplianceSubmissionsDlg::noControlCutOff()
{
    ComplianceSubmissionsDlg dialog(db, 1, everyVenue());
    // Shown first so that the layout has given the controls their real sizes before they are
    // measured.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    TARN_VERIFY_READS_WHOLE(&dialog);
}

// The class is declared with Q_OBJECT in a source file and not in a header, so the moc output has
// to be included after it for the program to link.
TARN_TEST_MAIN(TestComplianceSubmissionsDlg)
#include "tst_ComplianceSubmissionsDlg.moc"
