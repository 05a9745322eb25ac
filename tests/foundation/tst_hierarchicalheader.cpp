/*
 * Checks a table header that draws grouped column titles from a tree-shaped model, and the proxy
 * model that carries this tree and compares rows for sorting. HeaderFixture joins source model,
 * proxy, table and header, and gives the header a style that records the cells it is asked to
 * draw. The drawing tests paint the header and compare the recorded texts and rectangles with the
 * positions the header reports for its sections. The sorting tests need just a source model and a
 * proxy, with no window.
 */
#include "HierarchicalHeaderView.h"
#include "ProxyModelWithHeaderModels.h"
#include "TestBudgets.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QPaintEvent>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTest>
#include <QtCrypto>

namespace {

// One header cell as the style option described it. turned means that the label was drawn on its
// own, which is how rotated text reaches the style.
struct DrawnCell
{
    QString text;
    QRect rect;
    bool turned;
};

// Records the header cells the view asks the style to draw.
class RecordingStyle : public QProxyStyle
{
public:
    // For CE_Header the base style calls back through the proxy to draw the label. Without
    // insideHeader a plain cell would be recorded twice, once as the control and once as its
    // label.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        // A whole header control draws its label itself; only a label drawn on its own (a
        // turned cell) is a cell of its own.
        const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option);
        if (header && (element == CE_Header || (element == CE_HeaderLabel && !insideHeader)))
            cells.append({header->text, header->rect, element == CE_HeaderLabel});
        // The earlier value is put back, not simply false, so that a nested call does not end the
        // state of the one around it.
        const bool wasInside = insideHeader;
        insideHeader = insideHeader || element == CE_Header;
        QProxyStyle::drawControl(element, option, painter, widget);
        insideHeader = wasInside;
    }

    mutable QList<DrawnCell> cells;
    mutable bool insideHeader = false;
};

// Collects the regions the header's viewport is asked to repaint.
class PaintRecorder : public QObject
{
public:
    // Returns false so that the viewport still paints. The regions add up over all paint events
    // the recorder sees.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
    QRegion painted;
};

class SortingProxy : public ProxyModelWithHeaderModels
{
public:
    using ProxyModelWithHeaderModels::lessThan;
};

class ExposedHeader : public HierarchicalHeaderView
{
public:
    using HierarchicalHeaderView::HierarchicalHeaderView;
    using HierarchicalHeaderView::sectionSizeFromContents;
};

} // namespace

// An audit-style table: "Venue Id", "Venue Name" and a "Sales" group over four days.
class HeaderFixture
{
public:
    // Six columns match the six leaves: two single titles and four days. A seventh has no header
    // item and shows what happens to a section beyond the tree. turnedGroup marks the group item
    // alone, not its days.
    explicit HeaderFixture(int columns = 6, bool turnedGroup = false)
        : source(3, columns)
    {
        header.setItem(0, 0, new QStandardItem(QStringLiteral("Venue Id")));
        header.setItem(0, 1, new QStandardItem(QStringLiteral("Venue Name")));
        auto *group = new QStandardItem(QStringLiteral("Sales"));
        if (turnedGroup)
            group->setData(true, HierarchicalHeaderView::HeaderModelRole);
        for (const char *day : {"Mon", "Tue", "Wed", "Thu"})
            group->appendColumn({new QStandardItem(QLatin1String(day))});
        header.setItem(0, 2, group);
        proxy.setSourceModel(&source);
        proxy.setHorizontalHeaderModel(&header);
        table.setModel(&proxy);
        headerView = new ExposedHeader(Qt::Horizontal, &table);
        headerView->setStyle(&style);
        table.setHorizontalHeader(headerView);
        // The widths 60, 70, 80 and so on all differ, so a cell measured from the wrong section
        // has the wrong width. Seven columns come to 630, which fits the table's 900 without
        // scrolling.
        for (int column = 0; column < columns; ++column)
            table.setColumnWidth(column, 60 + 10 * column);
        table.resize(900, 300);
        table.show();
    }

    // grab() paints the header into a pixmap before it returns. Clearing first leaves the cells of
    // that one painting, without those recorded when the window was shown.
    QList<DrawnCell> drawnCells()
    {
        style.cells.clear();
        headerView->grab();
        return style.cells;
    }

    // The order matters: members are destroyed from last to first, so the table and the header it
    // owns go while the style and the models still exist. Neither setStyle() nor setModel() takes
    // ownership.
    QStandardItemModel source;
    QStandardItemModel header;
    SortingProxy proxy;
    RecordingStyle style;
    QTableView table;
    ExposedHeader *headerView;
};

class TestHierarchicalHeader : public QObject
{
    Q_OBJECT

private slots:
    // Sections number the leaves alone: "Venue Id" is 0, "Venue Name" 1, and Mon to Thu are 2 to
    // 5, while "Sales" has no number of its own. Section 6 has no leaf and falls back to the
    // model's default title, the column number counted from one, which is 7.
    void leavesAreNumberedDepthFirst_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<QStringList>("chain");
        QTest::newRow("0") << 0 << QStringList{"Venue Id"};
        QTest::newRow("1") << 1 << QStringList{"Venue Name"};
        QTest::newRow("2") << 2 << QStringList{"Sales", "Mon"};
        QTest::newRow("5") << 5 << QStringList{"Sales", "Thu"};
        QTest::newRow("extra section is standard") << 6 << QStringList{"7"};
    }

    void leavesAreNumberedDepthFirst()
    {
        QFETCH(int, section);
        QFETCH(QStringList, chain);
        HeaderFixture fixture(7);
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.table));
        QStringList drawn;
        const QRect sectionRect(fixture.headerView->sectionViewportPosition(section), 0,
                                fixture.headerView->sectionSize(section),
                                fixture.headerView->height());
        // "Sales" is drawn once for each of its sections, so repeats are dropped. What remains is
        // in drawing order, the group before its leaf.
        for (const DrawnCell &cell : fixture.drawnCells()) {
            // A cell belongs to the section when its rectangle covers the section's middle.
            if (cell.rect.left() <= sectionRect.center().x()
                && cell.rect.right() >= sectionRect.center().x() && !drawn.contains(cell.text))
                drawn << cell.text;
        }
        QCOMPARE(drawn, chain);
    }

    void groupCellSpansItsLeaves()
    {
        HeaderFixture fixture;
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.table));
        HierarchicalHeaderView *header = fixture.headerView;
        const int groupLeft = header->sectionViewportPosition(2);
        int groupWidth = 0;
        for (int section = 2; section <= 5; ++section)
            groupWidth += header->sectionSize(section);

        int salesDrawings = 0;
        for (const DrawnCell &cell : fixture.drawnCells()) {
            if (cell.text == QLatin1String("Sales")) {
                ++salesDrawings;
                QCOMPARE(cell.rect.left(), groupLeft);
                QCOMPARE(cell.rect.width(), groupWidth);
                QCOMPARE(cell.rect.top(), 0);
            } else if (cell.text == QLatin1String("Venue Id")) {
                QCOMPARE(cell.rect.height(), header->height());
            } else if (cell.text == QLatin1String("Wed")) {
                QCOMPARE(cell.rect.left(), header->sectionViewportPosition(4));
                QCOMPARE(cell.rect.width(), header->sectionSize(4));
                QVERIFY(cell.rect.top() > 0);
                QCOMPARE(cell.rect.bottom(), header->height() - 1);
            }
        }
        // Each of the group's four sections draws the whole group cell again.
        QCOMPARE(salesDrawings, 4);

        // The header is as high as the deepest chain of cells.
        const QSize single = fixture.headerView->sectionSizeFromContents(0);
        // Section 3 is "Tue" below "Sales", two cells deep, while section 0 is a single cell.
        const QSize stacked = fixture.headerView->sectionSizeFromContents(3);
        QCOMPARE(stacked.height(), 2 * single.height());
        QCOMPARE(header->sizeHint().height(), stacked.height());
    }

    void turnedCellIsDrawnAsALabel()
    {
        HeaderFixture fixture(6, true);
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.table));
        bool found = false;
        for (const DrawnCell &cell : fixture.drawnCells()) {
            if (cell.text == QLatin1String("Sales")) {
                QVERIFY(cell.turned);
                found = true;
            }
        }
        // Without this the test would pass if "Sales" were not drawn at all.
        QVERIFY(found);
        // Turned text is measured turned: the group row is as high as "Sales" is wide.
        QVERIFY(fixture.headerView->sectionSizeFromContents(2).height()
                > 2 * fixture.headerView->sectionSizeFromContents(0).height());
    }

    void withoutHeaderModelTheHeaderIsFlat()
    {
        HeaderFixture fixture;
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.table));
        delete fixture.header.takeItem(0, 0);
        fixture.header.clear();
        QStandardItemModel *gone = new QStandardItemModel;
        fixture.proxy.setHorizontalHeaderModel(gone);
        fixture.headerView->setModel(&fixture.proxy);
        // Deleted while the proxy and the header still use it. From here the role must read as
        // invalid and the header must show plain column numbers, drawn once each.
        delete gone;
        QVERIFY(!fixture.proxy.data(QModelIndex(), HierarchicalHeaderView::HeaderModelRole).isValid());
        QStringList texts;
        for (const DrawnCell &cell : fixture.drawnCells())
            texts << cell.text;
        QCOMPARE(texts, QStringList({"1", "2", "3", "4", "5", "6"}));
    }

    void proxyCarriesTheHeaderModel()
    {
        QStandardItemModel source(2, 3);
        QStandardItemModel header;
        ProxyModelWithHeaderModels proxy;
        proxy.setSourceModel(&source);
        // QSignalSpy stores the signal's arguments as QVariant, so the type is registered before
        // the spy is made.
        qRegisterMetaType<Qt::Orientation>();
        QSignalSpy changed(&proxy, &QAbstractItemModel::headerDataChanged);
        proxy.setHorizontalHeaderModel(&header);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).value<Qt::Orientation>(), Qt::Horizontal);
        QCOMPARE(changed.first().at(1).toInt(), 0);
        QCOMPARE(changed.first().at(2).toInt(), 2);
        for (const QModelIndex &index : {QModelIndex(), proxy.index(1, 2)})
            QCOMPARE(proxy.data(index, Qt::UserRole).value<QObject *>(),
                     static_cast<QObject *>(&header));
    }

    void wideningALeafRepaintsItsGroup()
    {
        HeaderFixture fixture;
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.table));
        // Paints still due from showing the window are dealt with before the recorder is
        // installed; otherwise they would count as an effect of the resize.
        QApplication::processEvents();
        PaintRecorder recorder;
        fixture.headerView->viewport()->installEventFilter(&recorder);
        fixture.headerView->resizeSection(4, fixture.headerView->sectionSize(4) + 30);
        QTRY_VERIFY_WITH_TIMEOUT(!recorder.painted.isEmpty(), TestBudgets::ComingMs);
        QApplication::processEvents();
        const int groupLeft = fixture.headerView->sectionViewportPosition(2);
        // Section 2 keeps its place and width, but the group cell above it has grown, so its left
        // end must be painted again. "Venue Name" in section 1 lies outside the group and must be
        // left alone.
        QVERIFY(recorder.painted.contains(QPoint(groupLeft + 2, 2)));
        QVERIFY(!recorder.painted.contains(QPoint(fixture.headerView->sectionViewportPosition(1) + 2, 2)));
    }

    void proxyComparesMoneyNumbersAndAddresses_data()
    {
        QTest::addColumn<QVariant>("left");
        QTest::addColumn<QVariant>("right");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("less");
        // As text "$1,200.00" sorts before "$950.00", because 1 comes before 9; by value 950 is
        // less than 1200. The grouped row follows the same rule: 1,234 counts as 1234, which is
        // not less than 999.
        QTest::newRow("currency by value") << QVariant("$950.00") << QVariant("$1,200.00") << 0
                                           << true;
        QTest::newRow("currency by value reversed") << QVariant("$1,200.00") << QVariant("$950.00")
                                                    << 0 << false;
        QTest::newRow("numbers not text") << QVariant("9") << QVariant("10") << 0 << true;
        QTest::newRow("negative") << QVariant("-5") << QVariant("3") << 0 << true;
        QTest::newRow("grouped") << QVariant("1,234") << QVariant("999") << 0 << false;
        QTest::newRow("text") << QVariant("Amy") << QVariant("Zed") << 0 << true;
        // In column 1 the address in brackets decides: alice comes before bob, although Zed comes
        // after Amy. In column 2 the same texts are compared from their start, so the answer is
        // reversed.
        QTest::newRow("address in column 1")
            << QVariant("Zed (alice@example.com)") << QVariant("Amy (bob@example.com)") << 1
            << true;
        QTest::newRow("address ignored in column 2")
            << QVariant("Zed (alice@example.com)") << QVariant("Amy (bob@example.com)") << 2
            << false;
        QTest::newRow("null first") << QVariant() << QVariant("a") << 0 << true;
        QTest::newRow("null after value") << QVariant("a") << QVariant() << 0 << false;
        // Two equal cells must be less in neither direction. If each counted as less than the
        // other, sorting would have no consistent order to work with.
        QTest::newRow("two nulls are equal") << QVariant() << QVariant() << 0 << false;
    }

    void proxyComparesMoneyNumbersAndAddresses()
    {
        QFETCH(QVariant, left);
        QFETCH(QVariant, right);
        QFETCH(int, column);
        QFETCH(bool, less);
        QStandardItemModel source(2, 3);
        source.setData(source.index(0, column), left);
        source.setData(source.index(1, column), right);
        SortingProxy proxy;
        proxy.setSourceModel(&source);
        QCOMPARE(proxy.lessThan(source.index(0, column), source.index(1, column)), less);
    }

    void sortingWithEmptyCellsIsOrdered()
    {
        QStandardItemModel source(0, 1);
        const QVariantList values = {"$10.00", QVariant(), "$2.50", QVariant(), "$1,000.00",
                                     QVariant(), "$0.99"};
        for (const QVariant &value : values) {
            auto *item = new QStandardItem;
            item->setData(value, Qt::DisplayRole);
            source.appendRow(item);
        }
        ProxyModelWithHeaderModels proxy;
        proxy.setSourceModel(&source);
        proxy.sort(0);
        QStringList order;
        for (int row = 0; row < proxy.rowCount(); ++row)
            order << proxy.index(row, 0).data().toString();
        // Empty cells come first, then the amounts by value. As text "$1,000.00" would come before
        // "$2.50".
        QCOMPARE(order, QStringList({"", "", "", "$0.99", "$2.50", "$10.00", "$1,000.00"}));
    }
};

TARN_TEST_MAIN(TestHierarchicalHeader)
#include "tst_hierarchicalheader.moc"
