/*
 * Drives the venue tree and the picker dialog with a few made-up venues, and checks what a user
 * would see and get back. The tests build a map of records, hand its address to a widget or a
 * picker, and read the tree's model as text, so filtering, grouping and counts are all judged by
 * row labels. Clicks are made by calling the widget's slot by name, and signal spies or the
 * selection getters give the outcome. The pickers block in a modal dialog, so each answer is
 * queued before the call that opens it.
 */
#include "CallByName.h"
#include "CutOffControls.h"
#include "ModalAnswerer.h"
#include "ModelSearch.h"
#include "SelectVenueDlg.h"
#include "SelectVenueWidget.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTreeView>
#include <QtCrypto>
#include <QtTest>

namespace {

// The user id is derived from the database id, so that labels can be foretold: id 11 gives "u11",
// and the tree shows "Penrith (u11)".
VenueRecord venue(int id, const QString &name, const QString &country, const QString &region)
{
    VenueRecord record;
    record.venueDbId = id;
    record.name = name;
    record.country = country;
    record.region = region;
    record.userId = QStringLiteral("u%1").arg(id);
    return record;
}

// Beside the ordinary venues, 31 has an empty region and 41 has a country outside the known
// groups. Changing a record here shifts the expected lists of several tests.
QMap<int, VenueRecord> sampleVenues()
{
    QMap<int, VenueRecord> venues;
    for (const VenueRecord &record :
         {venue(11, "Penrith", "Australia", "New South Wales"),
          venue(12, "Ballarat", "Australia", "Victoria"),
          venue(13, "Geelong", "Australia", "Victoria"),
          venue(21, "Albany", "New Zealand", "North Shore"),
          venue(31, "Workshop", "Australia", ""),
          venue(41, "Moonbase", "Lunar", "Crater")})
        venues.insert(record.venueDbId, record);
    return venues;
}

// Reads one level of the tree, in the order the model gives its rows. The default parent is the
// invalid index, which stands for the top level.
QStringList childTexts(const QAbstractItemModel *model, const QModelIndex &parent = {})
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(parent); ++row)
        texts.append(model->index(row, 0, parent).data().toString());
    return texts;
}

} // namespace

class TestSelectVenueWidget : public QObject
{
    Q_OBJECT

private slots:
    void formsReadWhole()
    {
        // The map is declared before the dialog and the widget, so it is destroyed after the
        // widget that was handed its address. The other tests keep the same order.
        QMap<int, VenueRecord> venues = sampleVenues();
        SelectVenueDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        TARN_VERIFY_READS_WHOLE(&dialog);
        SelectVenueWidget widget;
        widget.setVenues(&venues);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        TARN_VERIFY_READS_WHOLE(&widget);
    }

    void treeGroupsVenuesByCountryAndRegion()
    {
        QMap<int, VenueRecord> venues = sampleVenues();
        SelectVenueWidget widget;
        widget.setVenues(&venues);
        const QAbstractItemModel *model = widget.findChild<QTreeView *>()->model();

        // Groups sorted as plain text; the unknown country gets its own group; empty groups stay.
        QCOMPARE(childTexts(model), (QStringList{"0 New Stadiums", "Archived", "Australia", "Lunar",
                                                 "New Zealand", "Test", "Z AU Unallocated",
                                                 "Z NZ Unallocated"}));
        const QModelIndex australia = findItemText(model, "Australia");
        // Only regions with venues remain; the empty region is its own row.
        QCOMPARE(childTexts(model, australia), (QStringList{"", "New South Wales", "Victoria"}));
        QCOMPARE(childTexts(model, findItemText(model, "Victoria", australia)),
                 (QStringList{"Ballarat (u12)", "Geelong (u13)"}));
        // No sample venue lies in Test, yet its group was listed above; it simply has no rows
        // below it.
        QCOMPARE(model->rowCount(findItemText(model, "Test")), 0);
        // The placeholder is an entry of the region table, but no venue uses it here, so it must
        // not turn up as a region row.
        QVERIFY(!findItemText(model, "<Select One>").isValid());
    }

    // Each row pairs a filter with the venue labels that must remain. The filters are in lower
    // case while the names are not, so the rows also fix that case is ignored.
    void filterKeepsAncestorsAndDescendants_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("visibleVenues");
        QTest::newRow("venue name keeps its region and group") << "geel" << QStringList{"Geelong (u13)"};
        QTest::newRow("region keeps all its venues") << "victoria"
                                                     << QStringList{"Ballarat (u12)", "Geelong (u13)"};
        QTest::newRow("group keeps everything below")
            << "new zealand" << QStringList{"Albany (u21)"};
        QTest::newRow("id digits match the hidden column") << "21" << QStringList{"Albany (u21)"};
        // The star stands for the letters between: "pen", then "ri", then "th" makes Penrith.
        QTest::newRow("wildcard") << "pen*th" << QStringList{"Penrith (u11)"};
    }
    void filterKeepsAncestorsAndDescendants()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, visibleVenues);
        QMap<int, VenueRecord> venues = sampleVenues();
        SelectVenueWidget widget;
        widget.setVenues(&venues);
        widget.findChild<QLineEdit *>("lineEditVenueFilter")->setText(filter);
        // The view's own model is read after the filter is set, so rows that were filtered out are
        // missing from it.
        const QAbstractItemModel *model = widget.findChild<QTreeView *>()->model();
        QStringList shown;
        // Walks group, region and venue, and collects the venue labels alone. A group that matches
        // but has no venues below it adds nothing to the list.
        for (const QString &group : childTexts(model)) {
            const QModelIndex groupIndex = findItemText(model, group);
            for (int r = 0; r < model->rowCount(groupIndex); ++r)
                shown += childTexts(model, model->index(r, 0, groupIndex));
        }
        QCOMPARE(shown, visibleVenues);
    }

    // The pattern is found anywhere in a row's texts, slashes and all.
    void filterFindsThePatternAnywhere_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("visibleVenues");
        QTest::newRow("text after a slash") << "taupo" << QStringList{"Rotorua / Taupo (u51)"};
        QTest::newRow("star across a slash") << "rotorua*taupo" << QStringList{"Rotorua / Taupo (u51)"};
        QTest::newRow("slash itself") << "/" << QStringList{"Rotorua / Taupo (u51)"};
        QTest::newRow("question mark is one character")
            << "h?mil" << QStringList{"Hamilton East (u52)"};
        // The set takes either "w" or "h", so "ham" matches, and the star covers "il" before
        // "ton".
        QTest::newRow("brackets are a set") << "[wh]am*ton" << QStringList{"Hamilton East (u52)"};
    }
    void filterFindsThePatternAnywhere()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, visibleVenues);
        QMap<int, VenueRecord> venues;
        // Both venues share a country, so one group is enough to walk. The region "Rotoroa" is
        // spelled unlike the venue's "Rotorua", so a match on "rotorua*taupo" has to come from the
        // venue's name.
        venues.insert(51, venue(51, "Rotorua / Taupo", "New Zealand", "Rotoroa"));
        venues.insert(52, venue(52, "Hamilton East", "New Zealand", "Waikato"));
        SelectVenueWidget widget;
        widget.setVenues(&venues);
        widget.findChild<QLineEdit *>("lineEditVenueFilter")->setText(filter);
        const QAbstractItemModel *model = widget.findChild<QTreeView *>()->model();
        const QModelIndex newZealand = findItemText(model, "New Zealand");
        QStringList shown;
        for (int r = 0; r < model->rowCount(newZealand); ++r)
            shown += childTexts(model, model->index(r, 0, newZealand));
        QCOMPARE(shown, visibleVenues);
    }

    void singleClickSignals()
    {
        QMap<int, VenueRecord> venues = sampleVenues();
        SelectVenueWidget widget;
        widget.setVenues(&venues);
        auto *view = widget.findChild<QTreeView *>();
        // The signal venueSelected has an int and a text form, so qOverload has to name the one
        // each spy watches.
        QSignalSpy ids(&widget, qOverload<int>(&SelectVenueWidget::venueSelected));
        QSignalSpy texts(&widget, qOverload<const QString &>(&SelectVenueWidget::venueSelected));
        QSignalSpy items(&widget, &SelectVenueWidget::itemForVenueSelected);

        const QModelIndex group = findItemText(view->model(), "New Zealand");
        // A click on a group is reported as id 0 together with the group's text. Taking the first
        // entry from each spy also removes it, so the next check sees the next click's signal.
        TARN_CALL_BY_NAME(&widget, "on_treeViewVenueFilter_clicked", Q_ARG(QModelIndex, group));
        QCOMPARE(ids.takeFirst().at(0).toInt(), 0);
        QCOMPARE(texts.takeFirst().at(0).toString(), QStringLiteral("New Zealand"));

        const QModelIndex albany = findItemText(view->model(), "Albany (u21)");
        // Calling the slot by name does not move the view's selection as a mouse click would, so
        // the row is selected first.
        view->selectionModel()->select(albany, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        TARN_CALL_BY_NAME(&widget, "on_treeViewVenueFilter_clicked", Q_ARG(QModelIndex, albany));
        QCOMPARE(ids.takeFirst().at(0).toInt(), 21);
        // This covers both clicks above: neither a group nor a venue is reported as a child item.
        QCOMPARE(items.count(), 0);
        int id = 0;
        QString name;
        // The name comes back without the user id that the tree label adds in brackets.
        QVERIFY(widget.getSelectedVenue(&id, &name));
        QCOMPARE(id, 21);
        QCOMPARE(name, QStringLiteral("Albany"));
    }

    void multipleSelectionTakesVisibleRowsBelowAGroup()
    {
        QMap<int, VenueRecord> venues = sampleVenues();
        SelectVenueWidget widget;
        widget.setVenues(&venues);
        // The mode is set before the click, so that the slot and the getters run with it on.
        widget.multipleSelection = true;
        // With "vic" only Victoria is left below Australia. Selecting the country must then give
        // venues 12 and 13, without Penrith (11) and Workshop (31), which the filter hides.
        widget.findChild<QLineEdit *>("lineEditVenueFilter")->setText("vic");
        auto *view = widget.findChild<QTreeView *>();
        const QModelIndex australia = findItemText(view->model(), "Australia");
        view->selectionModel()->select(australia, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        TARN_CALL_BY_NAME(&widget, "on_treeViewVenueFilter_clicked", Q_ARG(QModelIndex, australia));
        QList<int> selected = widget.getSelectedVenues();
        // The order in which the venues are returned is not part of what is checked.
        std::sort(selected.begin(), selected.end());
        QCOMPARE(selected, (QList<int>{12, 13}));
        int id = 0;
        QString name;
        // The single getter must still succeed while several venues are selected; which one it
        // gives is left open.
        QVERIFY(widget.getSelectedVenue(&id, &name));
    }

    void childItemsAddCountsUpTheTree()
    {
        QMap<int, VenueRecord> venues = sampleVenues();
        SelectVenueWidget widget;
        widget.setVenues(&venues);
        // The key is the venue's id, and a multi-map lets one venue carry several items, as 12
        // does here.
        QMultiMap<qint64, VenueChildItem> notes;
        notes.insert(12, {501, QStringLiteral("Roof leak")});
        notes.insert(12, {502, QStringLiteral("New fence")});
        notes.insert(21, {503, QStringLiteral("Signage")});
        // The result is the number of items placed, 2 for Ballarat and 1 for Albany. The suffix
        // starts with a space because it is put straight after the number.
        QCOMPARE(widget.setVenueChildItems(notes, QStringLiteral(" Venue Note(s)")), 3);
        const QAbstractItemModel *model = widget.findChild<QTreeView *>()->model();
        QVERIFY(findItemText(model, "Ballarat (u12) (2 Venue Note(s))").isValid());
        // Ballarat's two notes are added up through its region and its country. A region whose
        // venues have none shows 0 rather than no count.
        QVERIFY(findItemText(model, "Victoria (2 Venue Note(s))").isValid());
        QVERIFY(findItemText(model, "Australia (2 Venue Note(s))").isValid());
        QVERIFY(findItemText(model, "New South Wales (0 Venue Note(s))").isValid());
        QVERIFY(findItemText(model, "Test").isValid());

        QSignalSpy items(&widget, &SelectVenueWidget::itemForVenueSelected);
        const QModelIndex note = findItemText(model, "Signage");
        TARN_CALL_BY_NAME(&widget, "on_treeViewVenueFilter_clicked", Q_ARG(QModelIndex, note));
        // A click on a child item gives the item's own id, 503, not the id 21 of the venue it
        // hangs under.
        QCOMPARE(items.takeFirst().at(0).toInt(), 503);
    }

    // A venue name that holds a place marker keeps it when the count of its items is added.
    void childCountsKeepNamesAsWritten_data()
    {
        // QString::arg replaces the lowest-numbered marker it finds, so a name placed into a text
        // that is then formatted again would lose its own "%1" to the count. The names here would
        // show that.
        QTest::addColumn<QString>("name");
        QTest::newRow("place marker") << "Penrith %1";
        QTest::newRow("later place marker") << "Penrith %3 West";
        QTest::newRow("per cent") << "100% Fun";
    }

    void childCountsKeepNamesAsWritten()
    {
        QFETCH(QString, name);
        QMap<int, VenueRecord> venues;
        venues.insert(11, venue(11, name, "Australia", "New South Wales"));
        SelectVenueWidget widget;
        widget.setVenues(&venues);
        QMultiMap<qint64, VenueChildItem> notes;
        notes.insert(11, {501, QStringLiteral("Roof leak")});
        QCOMPARE(widget.setVenueChildItems(notes, QStringLiteral(" Venue Note(s)")), 1);
        const QAbstractItemModel *model = widget.findChild<QTreeView *>()->model();
        // On failure the message lists the labels below the region, so the altered name can be
        // read from the log.
        QVERIFY2(findItemText(model, name + " (u11) (1 Venue Note(s))").isValid(),
                 qPrintable(childTexts(model, findItemText(model, "New South Wales (1 Venue Note(s))")).join('|')));
    }

    void pickers()
    {
        QMap<int, VenueRecord> venues = sampleVenues();
        // Answers are used in the order they were queued, one for each dialog that opens.
        ModalAnswerer answerer;
        answerer.pressButton(QStringLiteral("Cancel"));
        QCOMPARE(SelectVenueDlg::getVenue(QStringLiteral("Pick"), &venues), -1);
        answerer.pressButton(QStringLiteral("OK"));
        // OK with nothing selected gives the same -1 as Cancel, so a caller cannot tell the two
        // apart.
        QCOMPARE(SelectVenueDlg::getVenue(QStringLiteral("Pick one"), &venues), -1);
        // Works inside the open dialog: it selects a venue row and accepts, after which getVenue
        // returns that venue's id.
        answerer.handle([](QWidget *dialog) {
            auto *view = dialog->findChild<QTreeView *>();
            view->selectionModel()->select(findItemText(view->model(), "Penrith (u11)"),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            static_cast<QDialog *>(dialog)->accept();
        });
        QCOMPARE(SelectVenueDlg::getVenue(QStringLiteral("Pick Penrith"), &venues), 11);
        QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Pick Penrith"));
        answerer.pressButton(QStringLiteral("Cancel"));
        // The picker for several venues reports Cancel as an empty list instead of -1.
        QVERIFY(SelectVenueDlg::getVenues(QStringLiteral("Pick many"), &venues).isEmpty());
    }
};

TARN_TEST_MAIN(TestSelectVenueWidget)
#include "tst_selectvenuewidget.moc"
