/*
 * Drives the commission variation dialog through its real widgets and checks what ends up in its
 * public variations map. Each test builds its own dialog from the same three venues and a March
 * 2024 period, so recorded variations do not carry over between tests. Input goes through
 * selectVenues and setInputs, then a click on the apply button. Message boxes raised by that click
 * are answered by a ModalAnswerer, which also collects their titles for comparison. Answers are
 * queued before the click, because the test cannot continue until the click returns.
 */
#include "CutOffControls.h"
#include "CommissionVariationDlg.h"
#include "ModalAnswerer.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeView>
#include <QtCrypto>
#include <QtTest>

namespace {

// Two venues share a country and region while the third differs in both, so the selector has more
// than one branch to search. The map is keyed by venueDbId, the number that the tests pass to
// selectVenues and look up in the results.
QMap<int, VenueRecord> runVenues()
{
    QMap<int, VenueRecord> venues;
    const QList<QStringList> rows = {{"1", "Penrith", "Australia", "New South Wales"},
                                     {"2", "Parramatta", "Australia", "New South Wales"},
                                     {"3", "Albany", "New Zealand", "Auckland"}};
    for (const QStringList &row : rows) {
        VenueRecord venue;
        venue.venueDbId = row.at(0).toInt();
        venue.name = row.at(1);
        // The first three letters in lower case, so Penrith gives "pen" and Albany gives "alb".
        venue.userId = row.at(1).left(3).toLower();
        venue.country = row.at(2);
        venue.region = row.at(3);
        // Differs from the 15 that the form is expected to start with, so a test that sees 15
        // cannot be seeing a venue's own rate.
        venue.siteCommissionRate = 10;
        venues.insert(venue.venueDbId, venue);
    }
    return venues;
}

// Selects the venue rows of the selector whose ids are given (and only those).
void selectVenues(CommissionVariationDlg &dialog, const QList<int> &ids)
{
    auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeViewVenueFilter"));
    QVERIFY(tree);
    tree->expandAll();
    // Dropping the old selection first is what makes the result exactly the given ids; an empty
    // list therefore leaves no venue selected.
    tree->selectionModel()->clearSelection();
    QAbstractItemModel *model = tree->model();
    // A named std::function is used because the lambda calls itself to descend into child rows, at
    // whatever depth the venues sit.
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex idIndex = model->index(row, 1, parent);
            // Column 1 holds the id. A row counts as a venue only if its level also has a third
            // column, which keeps out grouping rows that lack one. The walk still goes into the
            // children of rows that are not selected.
            if (model->index(row, 2, parent).isValid() && ids.contains(idIndex.data().toInt()))
                tree->selectionModel()->select(model->index(row, 0, parent),
                                               QItemSelectionModel::Select
                                                   | QItemSelectionModel::Rows);
            walk(model->index(row, 0, parent));
        }
    };
    walk(QModelIndex());
}

// Flattens variations into one string, in list order, so a single comparison covers date,
// percentage, reason and order. An empty list gives an empty string, and an empty reason leaves a
// trailing space, as in "2024-03-11 15 ".
QString describe(const QList<CommissionVariation> &list)
{
    QStringList texts;
    for (const CommissionVariation &variation : list)
        texts.append(QStringLiteral("%1 %2 %3").arg(variation.date.toString(Qt::ISODate),
                                                    QString::number(variation.commissionPercent),
                                                    variation.reason));
    return texts.join(QStringLiteral("; "));
}

} // namespace

class TestCommissionVariationDlg : public QObject
{
    Q_OBJECT

private:
    // Found by object name, so renaming the widget in the form breaks the lookup without any
    // compile error.
    static QPushButton *applyButton(CommissionVariationDlg &dialog)
    {
        return dialog.findChild<QPushButton *>(QStringLiteral("pushButtonApplyToVenue"));
    }
    // Fills the three inputs without applying them. The day should lie within the dialog's period
    // and the percentage within the spin box range, since the widgets hold values to their limits.
    static void setInputs(CommissionVariationDlg &dialog, const QDate &day, int percent,
                          const QString &reason)
    {
        dialog.findChild<QCalendarWidget *>(QStringLiteral("calendarWidgetVariationDate"))
            ->setSelectedDate(day);
        dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxCommissionForDate"))->setValue(percent);
        dialog.findChild<QLineEdit *>(QStringLiteral("lineEditReason"))->setText(reason);
    }

private slots:
    void formReadsWhole()
    {
        CommissionVariationDlg dialog(runVenues(), QDate(2024, 3, 1), QDate(2024, 3, 31));
        dialog.show();
        // The check needs a window that is really on screen, with its layout carried out.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        TARN_VERIFY_READS_WHOLE(&dialog);
    }

    void formStartsWithThePeriodAndDefaults_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("a month") << QDate(2024, 3, 1) << QDate(2024, 3, 31);
        // With first and last equal, the two range checks together leave 17 March as the only date
        // that can be selected.
        QTest::newRow("one day") << QDate(2024, 3, 17) << QDate(2024, 3, 17);
    }
    void formStartsWithThePeriodAndDefaults()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        CommissionVariationDlg dialog(runVenues(), first, last);
        auto *calendar = dialog.findChild<QCalendarWidget *>(QStringLiteral("calendarWidgetVariationDate"));
        QCOMPARE(calendar->minimumDate(), first);
        QCOMPARE(calendar->maximumDate(), last);
        // Tries a date outside the period on each side; for the month row these are 25 February
        // and 5 April. Only the bounds are checked, not which date the calendar settles on.
        calendar->setSelectedDate(first.addDays(-5));
        QVERIFY(calendar->selectedDate() >= first);
        calendar->setSelectedDate(last.addDays(5));
        QVERIFY(calendar->selectedDate() <= last);
        auto *spin = dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxCommissionForDate"));
        QCOMPARE(spin->value(), 15);
        QCOMPARE(spin->maximum(), 99);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Commission Variations"));
        QVERIFY(dialog.variations.isEmpty());
        QCOMPARE(dialog.venues.keys(), (QList<int>{1, 2, 3}));
    }

    void applyRecordsPerVenueMostRecentFirst()
    {
        CommissionVariationDlg dialog(runVenues(), QDate(2024, 3, 1), QDate(2024, 3, 31));
        ModalAnswerer answerer;

        selectVenues(dialog, {1, 3});
        setInputs(dialog, QDate(2024, 3, 29), 5, QStringLiteral("Good Friday"));
        // Yes keeps the dialog open for another entry, while No, used further down, makes it
        // finish as accepted.
        answerer.pressButton(QMessageBox::Yes); // more variations
        applyButton(dialog)->click();
        QCOMPARE(answerer.seenTitles(), QStringList{"Add More Variations"});
        QVERIFY(dialog.findChild<QLineEdit *>(QStringLiteral("lineEditReason"))->text().isEmpty());
        QCOMPARE(dialog.result(), 0); // still open for the next variation

        // The venues are not selected again, so the second entry reaching both 1 and 3 also shows
        // that the selection survives an apply.
        setInputs(dialog, QDate(2024, 3, 30), 7, QStringLiteral("Easter Saturday"));
        answerer.pressButton(QMessageBox::No); // no more
        applyButton(dialog)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        QCOMPARE(dialog.variations.uniqueKeys(), (QList<int>{1, 3}));
        // Qt returns the values of one key with the latest inserted first. The order thus follows
        // the order of applying, 29 March and then 30 March, and not a sort by date.
        QCOMPARE(describe(dialog.variations.values(1)),
                 QStringLiteral("2024-03-30 7 Easter Saturday; 2024-03-29 5 Good Friday"));
        QCOMPARE(describe(dialog.variations.values(3)),
                 QStringLiteral("2024-03-30 7 Easter Saturday; 2024-03-29 5 Good Friday"));
    }

    void missingReasonOrVenuesAsksFirst_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QList<int>>("answers"); // message box buttons, in order
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("recordedForVenue2");

        // Plain ints let the buttons travel in a QList<int> column; they are cast back to
        // StandardButton when queued.
        const int yes = QMessageBox::Yes, no = QMessageBox::No;
        QTest::newRow("no reason, stop") << QString() << QList<int>{2} << QList<int>{no}
                                         << QStringList{"No Reason Given"} << QString();
        // Yes accepts the missing reason and No declines further entries, hence two titles. The
        // expected text ends in a space because the reason is empty.
        QTest::newRow("no reason, go on")
            << QString() << QList<int>{2} << QList<int>{yes, no}
            << QStringList{"No Reason Given", "Add More Variations"}
            << QStringLiteral("2024-03-11 15 ");
        QTest::newRow("no venue, stop") << QStringLiteral("Labour Day") << QList<int>()
                                        << QList<int>{no} << QStringList{"No stadiums selected"}
                                        << QString();
        // Going on without a venue still leads to the question about more variations, but there is
        // no venue to record against.
        QTest::newRow("no venue, go on adds nothing")
            << QStringLiteral("Labour Day") << QList<int>() << QList<int>{yes, no}
            << QStringList{"No stadiums selected", "Add More Variations"} << QString();
    }
    void missingReasonOrVenuesAsksFirst()
    {
        QFETCH(QString, reason);
        QFETCH(QList<int>, selected);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, titles);
        QFETCH(QString, recordedForVenue2);

        CommissionVariationDlg dialog(runVenues(), QDate(2024, 3, 1), QDate(2024, 3, 31));
        selectVenues(dialog, selected);
        setInputs(dialog, QDate(2024, 3, 11), 15, reason);
        ModalAnswerer answerer;
        for (int answer : answers)
            answerer.pressButton(QMessageBox::StandardButton(answer));
        applyButton(dialog)->click();
        QCOMPARE(answerer.seenTitles(), titles);
        QCOMPARE(describe(dialog.variations.values(2)), recordedForVenue2);
        // An empty expectation stands for nothing recorded under any venue, which the lookup for
        // venue 2 alone would not prove.
        if (recordedForVenue2.isEmpty())
            QVERIFY(dialog.variations.isEmpty());
    }

    void rejectAsksToKeepWhatWasRecorded_data()
    {
        QTest::addColumn<bool>("recordFirst");
        QTest::addColumn<int>("keepAnswer");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("kept");
        // A keepAnswer of 0 means no button is queued, as no question is expected. The kept column
        // counts recorded entries: one venue with two applies gives 2.
        QTest::newRow("nothing recorded asks nothing") << false << 0 << QStringList() << 0;
        QTest::newRow("keep") << true << int(QMessageBox::Yes) << QStringList{"Keep Variations"} << 2;
        QTest::newRow("discard") << true << int(QMessageBox::No) << QStringList{"Keep Variations"}
                                 << 0;
    }
    void rejectAsksToKeepWhatWasRecorded()
    {
        QFETCH(bool, recordFirst);
        QFETCH(int, keepAnswer);
        QFETCH(QStringList, titles);
        QFETCH(int, kept);

        CommissionVariationDlg dialog(runVenues(), QDate(2024, 3, 1), QDate(2024, 3, 31));
        ModalAnswerer answerer;
        if (recordFirst) {
            selectVenues(dialog, {1});
            setInputs(dialog, QDate(2024, 3, 4), 5, QStringLiteral("One"));
            answerer.pressButton(QMessageBox::Yes);
            applyButton(dialog)->click();
            setInputs(dialog, QDate(2024, 3, 5), 5, QStringLiteral("Two"));
            answerer.pressButton(QMessageBox::Yes);
            applyButton(dialog)->click();
            // Forgets the two "Add More Variations" titles from the setup, so that only questions
            // raised by cancelling are compared.
            answerer.clearSeen();
        }
        if (keepAnswer)
            answerer.pressButton(QMessageBox::StandardButton(keepAnswer));
        // exec() blocks until the dialog closes, so the cancel click is scheduled beforehand and
        // runs once the dialog's event loop is turning.
        QTimer::singleShot(0, &dialog, [&dialog] {
            dialog.findChild<QPushButton *>(QStringLiteral("pushButtonCancel"))->click();
        });
        // The result is Rejected whether the entries are kept or discarded; the difference shows
        // only in the variations map.
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(answerer.seenTitles(), titles);
        QCOMPARE(dialog.variations.size(), kept);
    }

    void reopensWhereItWasLeft()
    {
        QRect saved;
        {
            CommissionVariationDlg dialog(runVenues(), QDate(2024, 3, 1), QDate(2024, 3, 31));
            dialog.setGeometry(120, 80, 900, 500);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            // Read back after the window is exposed, since the window system may not grant exactly
            // the requested geometry.
            saved = dialog.geometry();
        }
        CommissionVariationDlg again(runVenues(), QDate(2024, 3, 1), QDate(2024, 3, 31));
        // Compares the size only; the position is left out.
        QCOMPARE(again.size(), saved.size());
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file and not in
// a header.
TARN_TEST_MAIN(TestCommissionVariationDlg)
#include "tst_CommissionVariationDlg.moc"
