/*
 * Checks how two item models filter, sort and colour their rows, by comparing what they show with
 * fixed lists or with a second proxy. The tree and table tests put the proxy under test over a
 * QStandardItemModel, often with a view on top, and change the filter several times on that same
 * proxy, because its state carries over from one filter to the next. Where order matters, the
 * expected rows mostly come from a proxy built anew over the same source with the same settings.
 * The colour test instead runs a query on an in-memory SQLite database and reads the foreground
 * role of each cell.
 */
#include "ModelSearch.h"
#include "PosGreenNegRedSqlQueryModel.h"
#include "SortFilterProxyModel.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QColor>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QTest>
#include <QtCrypto>

using Kalvex::SortFilterProxyModel;

namespace {

// Paths "Country/Region/Venue" of every row the proxy shows, depth-first.
void collectPaths(const QAbstractItemModel &model, const QModelIndex &parent,
                  const QString &prefix, QStringList *paths)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        // Text and children are taken from column 0 alone, so the other columns of a table never
        // enter the comparison.
        const QModelIndex index = model.index(row, 0, parent);
        const QString path = prefix.isEmpty() ? index.data().toString()
                                              : prefix + QLatin1Char('/') + index.data().toString();
        paths->append(path);
        collectPaths(model, index, path, paths);
    }
}

// A parent comes before its children and siblings keep their order, so comparing two of these
// lists catches a missing row, an extra row and a wrong order alike.
QStringList visiblePaths(const QAbstractItemModel &model)
{
    QStringList paths;
    collectPaths(model, QModelIndex(), QString(), &paths);
    return paths;
}

// Builds two countries with three regions and four venues. Each item passes to its parent through
// appendRow(), and the countries to the model, which deletes the whole tree with itself.
void fillVenueTree(QStandardItemModel *model)
{
    const QList<QPair<QString, QList<QPair<QString, QStringList>>>> countries = {
        {"Australia", {{"NSW", {"Fairfield", "Penrith"}}, {"QLD", {"Brisbane"}}}},
        {"New Zealand", {{"Waikato", {"Hamilton"}}}},
    };
    for (const auto &country : countries) {
        auto *countryItem = new QStandardItem(country.first);
        for (const auto &region : country.second) {
            auto *regionItem = new QStandardItem(region.first);
            for (const QString &venue : region.second)
                regionItem->appendRow(new QStandardItem(venue));
            countryItem->appendRow(regionItem);
        }
        model->appendRow(countryItem);
    }
}

// Sorts whole numbers held as text by value, largest first.
bool largerNumberFirst(const QModelIndex &left, const QModelIndex &right)
{
    // True puts left first, so 100 comes before 10 in ascending order, where plain text order
    // would have "10" first. Text that is no number counts as 0.
    return left.data().toString().toInt() > right.data().toString().toInt();
}

// Sorts texts by length, shortest first.
bool shorterFirst(const QModelIndex &left, const QModelIndex &right)
{
    // Strictly less, as a sort requires: "apple" and "Apple" are equal keys here.
    return left.data().toString().size() < right.data().toString().size();
}

// What is done to a sorted and filtered table between two filter changes.
enum class TableChange {
    CellData,
    RowAdded,
    RowRemoved,
    SourceSorted,
    SortColumn,
    SortOrder,
    SortCaseSensitivity,
    ComparisonRegistered,
    // Unlike CellData, this switches dynamic sorting off before the cells are edited.
    CellDataWhileNotSorting,
};

} // namespace

// Lets a QVariant hold the enum, which the test's data column needs. The macro specialises a Qt
// template and so has to stand at global scope.
Q_DECLARE_METATYPE(TableChange)

class TestProxyModels : public QObject
{
    Q_OBJECT

private slots:
    void treeFilterKeepsAncestorsAndDescendants_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("venue keeps its region and country, not its sibling")
            << "penrith" << QStringList{"Australia", "Australia/NSW", "Australia/NSW/Penrith"};
        QTest::newRow("region keeps all its venues")
            << "NSW"
            << QStringList{"Australia", "Australia/NSW", "Australia/NSW/Fairfield",
                           "Australia/NSW/Penrith"};
        QTest::newRow("country keeps everything below")
            << "zealand" << QStringList{"New Zealand", "New Zealand/Waikato",
                                        "New Zealand/Waikato/Hamilton"};
        // The mixed case: "an" is in Brisbane, which pulls in QLD and Australia above it, and in
        // New Zealand, which brings along Waikato and Hamilton below it. NSW has it nowhere and
        // goes.
        QTest::newRow("text in two branches")
            << "an"
            << QStringList{"Australia", "Australia/QLD", "Australia/QLD/Brisbane", "New Zealand",
                           "New Zealand/Waikato", "New Zealand/Waikato/Hamilton"};
        QTest::newRow("nothing matches") << "Perth" << QStringList();
    }

    void treeFilterKeepsAncestorsAndDescendants()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QStandardItemModel tree;
        fillVenueTree(&tree);
        SortFilterProxyModel proxy(nullptr);
        proxy.setSourceModel(&tree);
        proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        // With -1 a row is matched on all its columns.
        proxy.setFilterKeyColumn(-1);
        proxy.setFilterFixedString(filter);
        QCOMPARE(visiblePaths(proxy), expected);
    }

    // Changing the filter rebuilds the proxy at once; what the view shows, and its selection,
    // current row and expanded branches on the rows that stay, must be as before the change.
    void refilteringKeepsExpansionAndSelection()
    {
        QStandardItemModel tree;
        fillVenueTree(&tree);
        SortFilterProxyModel proxy(nullptr);
        proxy.setSourceModel(&tree);
        proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        proxy.setFilterKeyColumn(-1);
        QTreeView view;
        view.setModel(&proxy);
        view.expandAll();
        // An index into the source tree, which no filter change alters, so it stays valid to the
        // end. Indexes of the proxy do not, hence the new mapping at each use.
        const QModelIndex penrith = tree.item(0)->child(0)->child(1)->index();
        view.setCurrentIndex(proxy.mapFromSource(penrith));
        // One collapsed branch lets the later check tell a kept state from a view that has simply
        // expanded everything again.
        view.collapse(proxy.mapFromSource(tree.item(1)->index()));

        // The steps narrow, widen and clear the filter. "e" occurs in Fairfield, Penrith, Brisbane
        // and New Zealand, so it already shows the full tree, as the empty text does.
        for (const QString &filter : {QStringLiteral("an"), QStringLiteral("e"), QString()}) {
            proxy.setFilterFixedString(filter);
            SortFilterProxyModel fresh(nullptr);
            fresh.setSourceModel(&tree);
            fresh.setFilterCaseSensitivity(Qt::CaseInsensitive);
            fresh.setFilterKeyColumn(-1);
            fresh.setFilterFixedString(filter);
            QCOMPARE(visiblePaths(proxy), visiblePaths(fresh));
        }
        // "an" hid Penrith and its region, "e" and "" brought them back.
        QVERIFY(view.isExpanded(proxy.mapFromSource(tree.item(0)->index())));
        QVERIFY(!view.isExpanded(proxy.mapFromSource(tree.item(1)->index())));

        // Penrith is made current and selected again because "an" had hidden it. "pen" then
        // removes Fairfield above it, so Penrith goes from row 1 to row 0 within NSW and the view
        // has to follow the item, not the row number.
        proxy.setFilterFixedString(QStringLiteral("e"));
        view.expandAll();
        view.setCurrentIndex(proxy.mapFromSource(penrith));
        view.selectionModel()->select(view.currentIndex(), QItemSelectionModel::ClearAndSelect);
        proxy.setFilterFixedString(QStringLiteral("pen"));
        QCOMPARE(proxy.mapToSource(view.currentIndex()), QModelIndex(penrith));
        QVERIFY(view.selectionModel()->isSelected(proxy.mapFromSource(penrith)));
        QVERIFY(view.isExpanded(proxy.mapFromSource(tree.item(0)->child(0)->index())));
    }

    // A sorted table filtered again and again shows what a fresh standard proxy shows.
    void refilteringSortedTableMatchesTheStandardProxy()
    {
        QStandardItemModel table;
        // 37 shares no factor with 200, so (i * 37) % 200 gives each number from 0 to 199 once, in
        // mixed order: 0, 37, 74 and so on. The names are therefore unique and the sort has real
        // work to do.
        for (int i = 0; i < 200; ++i)
            table.appendRow({new QStandardItem(QStringLiteral("Venue %1").arg((i * 37) % 200)),
                             new QStandardItem(QString::number(i % 7))});
        SortFilterProxyModel proxy(nullptr);
        proxy.setSourceModel(&table);
        QTableView view;
        view.setModel(&proxy);
        view.setSortingEnabled(true);
        view.sortByColumn(0, Qt::DescendingOrder);
        for (const QString &filter : {QStringLiteral("1"), QStringLiteral("3"),
                                      QStringLiteral("Venue 1"), QString()}) {
            proxy.setFilterWildcard(filter);
            // Made anew for each filter, so it has no earlier order to reuse and sorts from
            // scratch.
            QSortFilterProxyModel standard;
            standard.setSourceModel(&table);
            standard.setFilterWildcard(filter);
            standard.sort(0, Qt::DescendingOrder);
            QCOMPARE(visiblePaths(proxy), visiblePaths(standard));
        }
        // i % 7 is 3 for i = 3, 10, up to 199, which makes (199 - 3) / 7 + 1 = 29 rows.
        proxy.setFilterKeyColumn(1);
        proxy.setFilterFixedString(QStringLiteral("3"));
        QCOMPARE(proxy.rowCount(), 29);
    }

    // The re-sort after a filter change reuses the order of the previous sort; whatever was
    // changed in between, the rows must come in the order a fresh proxy gives them.
    void refilteringAfterAChangeKeepsTheRightOrder_data()
    {
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::addColumn<TableChange>("change");
        const QList<QPair<const char *, TableChange>> changes = {
            {"cell data", TableChange::CellData},
            {"row added", TableChange::RowAdded},
            {"row removed", TableChange::RowRemoved},
            {"source model sorted", TableChange::SourceSorted},
            {"sort column", TableChange::SortColumn},
            {"sort order", TableChange::SortOrder},
            {"sort case sensitivity", TableChange::SortCaseSensitivity},
            {"comparison registered", TableChange::ComparisonRegistered},
            {"cell data while not sorting", TableChange::CellDataWhileNotSorting},
        };
        // Nine changes in two sort orders make 18 data rows.
        for (const auto &change : changes) {
            QTest::addRow("%s, ascending", change.first) << Qt::AscendingOrder << change.second;
            QTest::addRow("%s, descending", change.first) << Qt::DescendingOrder << change.second;
        }
    }

    void refilteringAfterAChangeKeepsTheRightOrder()
    {
        QFETCH(Qt::SortOrder, order);
        QFETCH(TableChange, change);
        // Names repeat and differ in case, so that equal keys and case matter.
        const QStringList names = {"penrith", "Fairfield", "apple", "Penrith", "kingsgrove",
                                   "Apple",   "fairfield", "Dunedin", "penrith", "hamilton"};
        QStandardItemModel table;
        // (i * 7) % 10 yields 0, 7, 4, 1, 8, 5, 2, 9, 6, 3: each digit once, so sorting by column
        // 1 has no ties and really moves the rows.
        for (int i = 0; i < names.size(); ++i)
            table.appendRow({new QStandardItem(names.at(i)),
                             new QStandardItem(QString::number((i * 7) % 10))});
        SortFilterProxyModel proxy(nullptr);
        proxy.setSourceModel(&table);
        QTableView view;
        view.setModel(&proxy);
        view.setSortingEnabled(true);
        view.sortByColumn(0, order);
        // Row 3 is the capitalised "Penrith". A persistent index follows it through changes of the
        // source: to row 4 after the insertion, to row 2 after the removal, and to row 1 after the
        // sort by column 1, where its digit is 1.
        const QPersistentModelIndex penrith = table.index(3, 0);
        // Whole rows are selected because selectedRows() lists a row only when all its columns are
        // selected.
        view.selectionModel()->select(proxy.mapFromSource(penrith),
                                      QItemSelectionModel::ClearAndSelect
                                          | QItemSelectionModel::Rows);
        // Taking the filter off and on again ranks the rows in their sorted order.
        proxy.setFilterFixedString(QStringLiteral("e"));
        proxy.setFilterFixedString(QString());

        switch (change) {
        case TableChange::CellData:
            // Capitals sort first while case counts, so in ascending order "apple" goes from fifth
            // place to last as "zebra", and "Dunedin" from second place to behind "Penrith" as
            // "abbey".
            table.item(2)->setText(QStringLiteral("zebra"));
            table.item(7)->setText(QStringLiteral("abbey"));
            break;
        case TableChange::RowAdded:
            table.insertRow(0, {new QStandardItem(QStringLiteral("brisbane")),
                                new QStandardItem(QStringLiteral("3"))});
            break;
        case TableChange::RowRemoved:
            table.removeRow(2);
            break;
        case TableChange::SourceSorted:
            table.sort(1);
            break;
        case TableChange::SortColumn:
            view.sortByColumn(1, order);
            break;
        case TableChange::SortOrder:
            // The direction is flipped, so an order remembered from the sort before now runs
            // backwards.
            view.sortByColumn(0, order == Qt::AscendingOrder ? Qt::DescendingOrder
                                                             : Qt::AscendingOrder);
            break;
        case TableChange::SortCaseSensitivity:
            // "penrith" and "Penrith" become equal keys, as do "apple" and "Apple", which the sort
            // had kept apart until now.
            proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
            break;
        case TableChange::ComparisonRegistered:
            // No sort() call follows the new entry, so it is the next filter change that must stop
            // relying on the old order.
            proxy.lessThanFunctions[0] = shorterFirst;
            break;
        case TableChange::CellDataWhileNotSorting:
            // With this off, QSortFilterProxyModel leaves rows in place when their data changes,
            // so the two edited rows stand out of order until the filter changes.
            proxy.setDynamicSortFilter(false);
            table.item(2)->setText(QStringLiteral("zebra"));
            table.item(7)->setText(QStringLiteral("abbey"));
            break;
        }

        // "r" and the empty text let "Penrith" through, so its row must still be the one selected.
        // "a" does not occur in it, which is why the selection is not checked in that last step.
        for (const QString &filter : {QStringLiteral("r"), QString(), QStringLiteral("a")}) {
            proxy.setFilterFixedString(filter);
            SortFilterProxyModel fresh(nullptr);
            fresh.setSourceModel(&table);
            // Comparison, case rule, column and order are read from the proxy, not written out, so
            // one check serves all nine changes.
            fresh.lessThanFunctions = proxy.lessThanFunctions;
            fresh.setSortCaseSensitivity(proxy.sortCaseSensitivity());
            fresh.setFilterFixedString(filter);
            fresh.sort(proxy.sortColumn(), proxy.sortOrder());
            QCOMPARE(rowTexts(proxy), rowTexts(fresh));
            if (filter != QLatin1String("a")) {
                const QModelIndexList selected = view.selectionModel()->selectedRows();
                QCOMPARE(selected.size(), 1);
                QCOMPARE(proxy.mapToSource(selected.first()), QModelIndex(penrith));
            }
        }
    }

    // Only top-level rows share one order; rows below a branch are sorted among themselves.
    void refilteringSortedTreeSortsEachBranch()
    {
        QStandardItemModel tree;
        for (const QString &top : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
            auto *topItem = new QStandardItem(top);
            // Added in falling order, so a branch that is left unsorted shows up.
            for (const QString &below : {QStringLiteral("z"), QStringLiteral("y"), QStringLiteral("x")})
                topItem->appendRow(new QStandardItem(top + below));
            tree.appendRow(topItem);
        }
        SortFilterProxyModel proxy(nullptr);
        proxy.setSourceModel(&tree);
        proxy.sort(0, Qt::AscendingOrder);
        // "x" leaves one row in each branch: ax, bx and cx. Clearing it brings back two more per
        // branch, which must be sorted in beside the one that stayed, as ax, ay, az.
        proxy.setFilterFixedString(QStringLiteral("x"));
        proxy.setFilterFixedString(QString());
        QCOMPARE(visiblePaths(proxy),
                 QStringList({"a", "a/ax", "a/ay", "a/az", "b", "b/bx", "b/by", "b/bz", "c",
                              "c/cx", "c/cy", "c/cz"}));
    }

    void flatTableFiltersLikeTheStandardProxy()
    {
        QStandardItemModel table;
        const QStringList names = {"Fairfield", "Penrith", "Parramatta", "Hamilton", "Perth"};
        for (int i = 0; i < names.size(); ++i)
            table.appendRow({new QStandardItem(names.at(i)), new QStandardItem(QString::number(i))});
        SortFilterProxyModel proxy(nullptr);
        QSortFilterProxyModel standard;
        // The cast gives both elements of the braced list one type, without which the loop would
        // not compile.
        for (QSortFilterProxyModel *model : {static_cast<QSortFilterProxyModel *>(&proxy), &standard}) {
            model->setSourceModel(&table);
            model->setFilterRegularExpression(QStringLiteral("^P"));
        }
        QCOMPARE(visiblePaths(proxy), visiblePaths(standard));
        // Penrith, Parramatta and Perth. The count is needed because two empty proxies would also
        // compare equal.
        QCOMPARE(proxy.rowCount(), 3);
    }

    void registeredComparisonSortsItsColumnOnly()
    {
        QStandardItemModel table;
        const QList<QStringList> rows = {{"b", "9"}, {"c", "10"}, {"a", "100"}};
        for (const QStringList &row : rows)
            table.appendRow({new QStandardItem(row.at(0)), new QStandardItem(row.at(1))});
        SortFilterProxyModel proxy(nullptr);
        proxy.setSourceModel(&table);
        // As texts, ascending order would be "10", "100", "9"; with this comparison it is 100, 10,
        // 9.
        proxy.lessThanFunctions[1] = largerNumberFirst;

        proxy.sort(1, Qt::AscendingOrder);
        QStringList order;
        for (int row = 0; row < proxy.rowCount(); ++row)
            order << proxy.index(row, 1).data().toString();
        QCOMPARE(order, QStringList({"100", "10", "9"}));

        // Column 0 has no comparison of its own and must fall back to text order while the entry
        // for column 1 is still there.
        proxy.sort(0, Qt::AscendingOrder);
        order.clear();
        for (int row = 0; row < proxy.rowCount(); ++row)
            order << proxy.index(row, 0).data().toString();
        QCOMPARE(order, QStringList({"a", "b", "c"}));
    }

    void rowsAreColouredBySign_data()
    {
        // The values are pasted into the SELECT as SQL, hence the inner quotes of 'abc' and the
        // bare NULL. QColor() is an invalid colour and stands for a row left uncoloured.
        QTest::addColumn<QString>("signValue");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("positive") << "12.5" << QColor(Qt::darkGreen);
        QTest::newRow("negative") << "-0.01" << QColor(Qt::red);
        QTest::newRow("zero") << "0" << QColor();
        QTest::newRow("null") << "NULL" << QColor();
        QTest::newRow("text") << "'abc'" << QColor();
    }

    void rowsAreColouredBySign()
    {
        QFETCH(QString, signValue);
        QFETCH(QColor, expected);
        {
            // The inner block destroys the model and db before removeDatabase() runs, since Qt
            // warns when a connection is removed while still in use. The name is then free for the
            // next data row.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QStringLiteral("signs"));
            db.setDatabaseName(QStringLiteral(":memory:"));
            QVERIFY(db.open());
            Kalvex::PosGreenNegRedSqlQueryModel model(2);
            model.setQuery(QStringLiteral("SELECT 'Penrith', 7, %1").arg(signValue), db);
            QCOMPARE(model.rowCount(), 1);
            // The value in column 2 decides for the whole row, so the name and the 7 are checked
            // as well. An empty variant converts to QColor(), which matches the uncoloured cases.
            for (int column = 0; column < 3; ++column) {
                const QVariant colour = model.index(0, column).data(Qt::ForegroundRole);
                QCOMPARE(colour.value<QColor>(), expected);
            }
            QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Penrith"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("signs"));
    }
};

TARN_TEST_MAIN(TestProxyModels)
#include "tst_proxymodels.moc"
