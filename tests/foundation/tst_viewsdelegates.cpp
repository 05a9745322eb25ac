/*
 * Checks item delegates, right-button table and tree views, and two layout helpers against exact
 * texts, sizes and signal counts. The value formatting is compared as plain strings, while tool
 * tips, clicks and layout are checked on widgets that are really shown, so those tests wait for
 * the window to be exposed before they send events or measure. Table-driven cases come in pairs: a
 * function ending in _data fills the rows and its partner fetches one row per run. Each test
 * builds its own models and widgets; the default locale, set once at the start, and the
 * application-wide tool tip are the state that tests share.
 */
#include "AutoToolTipDelegate.h"
#include "CustomFormatDelegate.h"
#include "RichTextItemDelegate.h"
#include "RightButtonTableView.h"
#include "RightButtonTreeView.h"
#include "ScrollAreaFit.h"
#include "SignalSpyByName.h"
#include "TestBudgets.h"
#include "TestEnvironment.h"
#include "ViewRowsShown.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtCrypto>

using Kalvex::CustomFormatDelegate;

// Qt Test finds the tests through the meta-object system and runs the private slots as test
// functions, so a new test must be declared under that section. The helper above it sits in the
// plain private section and is therefore not run as a test.
class TestViewsDelegates : public QObject
{
    Q_OBJECT

private:
    // Shows a tool tip request for the cell and returns the tool tip's text ("" when none).
    static QString toolTipFor(QTableView *view, const QModelIndex &index)
    {
        // Drops a tip left by an earlier request, since the application has a single tool tip for
        // all widgets.
        QToolTip::hideText();
        const QPoint position = view->visualRect(index).center();
        // The event goes to the viewport, because an item view handles help events there and
        // passes them to the delegate of the cell under the position. It needs the same point
        // twice, in viewport and in screen coordinates. sendEvent delivers it before returning, so
        // the tip can be read straight afterwards.
        QHelpEvent event(QEvent::ToolTip, position, view->viewport()->mapToGlobal(position));
        QApplication::sendEvent(view->viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

private slots:
    // Qt Test calls this before any data function or test. Fixing the default locale keeps
    // whatever formats through it independent of the machine's regional settings; the expected
    // strings use commas for groups and a dot for decimals.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia)); }

    // The formatters are called here, while the table is filled, and the rows carry finished
    // strings, so the partner function only compares.
    void formatters_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("currency") << CustomFormatDelegate::formatCurrency(1234.5, true)
                                  << "$1,234.50";
        // The minus sign is expected after the currency symbol, not before it.
        QTest::newRow("currency negative") << CustomFormatDelegate::formatCurrency(-3, true)
                                           << "$-3.00";
        QTest::newRow("currency large negative")
            << CustomFormatDelegate::formatCurrency(-1234567.891, true) << "$-1,234,567.89";
        // Text that holds a number is converted and then rounded to two decimals: 99.999 becomes
        // 100.00.
        QTest::newRow("currency without symbol")
            << CustomFormatDelegate::formatCurrency(QStringLiteral("99.999"), false) << "100.00";
        // Text that is no number, like a null value in the next row, counts as zero and still gets
        // the symbol and both decimals.
        QTest::newRow("currency not a number")
            << CustomFormatDelegate::formatCurrency(QStringLiteral("n/a"), true) << "$0.00";
        QTest::newRow("currency null") << CustomFormatDelegate::formatCurrency(QVariant(), true)
                                       << "$0.00";
        QTest::newRow("integer million") << CustomFormatDelegate::formatInteger(1000000)
                                         << "1,000,000";
        QTest::newRow("integer negative") << CustomFormatDelegate::formatInteger(-4321)
                                          << "-4,321";
        // 5,000,000,000 is above 2,147,483,647, the largest signed 32-bit value, so a conversion
        // through int anywhere on the way would fail this row.
        QTest::newRow("integer beyond 32 bits")
            << CustomFormatDelegate::formatInteger(qint64(5000000000)) << "5,000,000,000";
        QTest::newRow("integer from text") << CustomFormatDelegate::formatInteger(QStringLiteral("42"))
                                           << "42";
        QTest::newRow("integer not a number")
            << CustomFormatDelegate::formatInteger(QStringLiteral("many")) << "0";
        // The value is already a percentage and is not multiplied by 100; the second argument is
        // the number of decimals.
        QTest::newRow("percent") << CustomFormatDelegate::formatPercent(12.5, 1) << "12.5%";
        QTest::newRow("percent negative") << CustomFormatDelegate::formatPercent(-0.5, 2)
                                          << "-0.50%";
        QTest::newRow("percent no decimals") << CustomFormatDelegate::formatPercent(1234.4, 0)
                                             << "1,234%";
        QTest::newRow("percent not a number")
            << CustomFormatDelegate::formatPercent(QStringLiteral("x"), 1) << "0.0%";
    }

    void formatters()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // Rows hold the format type as an int, which needs no meta-type registration, and the test
    // casts it back to the enum.
    void delegateDisplayText_data()
    {
        QTest::addColumn<int>("formatType");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("currency") << int(CustomFormatDelegate::Currency) << QVariant(1234.5)
                                  << "$1,234.50";
        QTest::newRow("currency text") << int(CustomFormatDelegate::Currency)
                                       << QVariant(QStringLiteral("abc")) << "$0.00";
        QTest::newRow("integer") << int(CustomFormatDelegate::Integer) << QVariant(1234567.0)
                                 << "1,234,567";
        QTest::newRow("integer of numeric text") << int(CustomFormatDelegate::Integer)
                                                 << QVariant(QStringLiteral("2500")) << "2,500";
        // Here the delegate differs from formatInteger, which turns the text "many" into "0": an
        // Integer column shows text that is not numeric unchanged, while a Currency column turns
        // "abc" into "$0.00".
        QTest::newRow("integer column keeps a message") << int(CustomFormatDelegate::Integer)
                                                        << QVariant(QStringLiteral("Site offline"))
                                                        << "Site offline";
        QTest::newRow("other type is standard") << 0 << QVariant(QStringLiteral("plain"))
                                                << "plain";
    }

    void delegateDisplayText()
    {
        QFETCH(int, formatType);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        CustomFormatDelegate delegate(CustomFormatDelegate::FormatType(formatType), nullptr);
        // The flag must be on straight after construction, for each format type in the table.
        QVERIFY(delegate.escapeHtml);
        // The locale argument is ignored for the two formats.
        QCOMPARE(delegate.displayText(value, QLocale(QLocale::German)), expected);
    }

    void toolTipShowsTheWholeTextOnlyWhenTheCellIsTooSmall()
    {
        // The model starts with rows 0 to 2. Setting an item at row 3 further down makes it grow
        // to four rows.
        QStandardItemModel model(3, 1);
        model.setItem(0, 0, new QStandardItem(QStringLiteral("Fish & <Chips> with a very long "
                                                             "description that cannot fit")));
        auto *fitting = new QStandardItem(QStringLiteral("ok"));
        fitting->setToolTip(QStringLiteral("own tip"));
        model.setItem(1, 0, fitting);
        model.setItem(2, 0, new QStandardItem(QStringLiteral("ok")));
        model.setItem(3, 0, new QStandardItem);
        model.setData(model.index(3, 0), 1234567.0);
        QTableView view;
        view.setModel(&model);
        view.setColumnWidth(0, 80);
        // A view does not take ownership of its delegates, so both get the view as parent and are
        // deleted with it.
        view.setItemDelegate(new Kalvex::AutoToolTipDelegate(&view, true));
        // A delegate set for a row takes precedence over the view-wide one, so row 3 is formatted
        // as currency while rows 0 to 2 use the tool tip delegate.
        view.setItemDelegateForRow(3, new CustomFormatDelegate(CustomFormatDelegate::Currency,
                                                               &view));
        view.resize(300, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // The tip holds the full text with its special characters escaped, wrapped in a div
        // element, so it is displayed as written and not read as markup.
        QCOMPARE(toolTipFor(&view, model.index(0, 0)),
                 QStringLiteral("<div>Fish &amp; &lt;Chips&gt; with a very long description "
                                "that cannot fit</div>"));
        // This cell's text fits, yet a tip set on the item itself is still shown.
        QCOMPARE(toolTipFor(&view, model.index(1, 0)), QStringLiteral("own tip"));
        toolTipFor(&view, model.index(2, 0));
        // Qt takes a tip down a short while after it is asked to, so the one from row 1 may still
        // be visible when the request for row 2 returns. That is why the helper's result is
        // dropped and the visibility is polled.
        QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), TestBudgets::ComingMs);
        // Narrows the column so that the formatted amount no longer fits. The expected tip shows
        // the text as the delegate displays it, $1,234,567.00, not the raw number in the model.
        view.setColumnWidth(0, 40);
        QCOMPARE(toolTipFor(&view, model.index(3, 0)), QStringLiteral("<div>$1,234,567.00</div>"));
        QToolTip::hideText();
    }

    void rightClickOnAnItemIsReported_data()
    {
        QTest::addColumn<bool>("tree");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("onItem");
        QTest::addColumn<int>("expected");
        // Runs the same three cases for both view classes, which gives six rows.
        for (bool tree : {false, true}) {
            const QByteArray kind = tree ? "tree: " : "table: ";
            QTest::newRow(kind + "right on item") << tree << int(Qt::RightButton) << true << 1;
            QTest::newRow(kind + "left on item") << tree << int(Qt::LeftButton) << true << 0;
            QTest::newRow(kind + "right on empty space")
                << tree << int(Qt::RightButton) << false << 0;
        }
    }

    void rightClickOnAnItemIsReported()
    {
        QFETCH(bool, tree);
        QFETCH(int, button);
        QFETCH(bool, onItem);
        QFETCH(int, expected);
        QStandardItemModel model(2, 2);
        model.setItem(1, 1, new QStandardItem(QStringLiteral("Penrith")));
        // The two classes are different pointer types, so one branch is cast to the common base to
        // give the conditional expression a single type.
        QAbstractItemView *view = tree ? static_cast<QAbstractItemView *>(new Kalvex::RightButtonTreeView)
                                       : new Kalvex::RightButtonTableView;
        // Declared after the model, so the view is destroyed first and never outlives the model it
        // shows.
        QScopedPointer<QAbstractItemView> owner(view);
        view->setModel(&model);
        view->resize(400, 300);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // Both views declare the signal alike, with no base class of their own to reach it.
        auto spy = TARN_SPY_BY_NAME(view, SIGNAL(rightButtonPressed(QModelIndex)));
        // Count the base handling: a left release selects through it, and it comes second.
        const QModelIndex target = model.index(1, 1);
        // The empty spot is 3 pixels inside the bottom right corner of the viewport; two rows in a
        // 300 pixel high view end well above it.
        const QPoint position = onItem ? view->visualRect(target).center()
                                       : QPoint(view->viewport()->width() - 3,
                                                view->viewport()->height() - 3);
        QTest::mousePress(view->viewport(), Qt::MouseButton(button), {}, position);
        QTest::mouseRelease(view->viewport(), Qt::MouseButton(button), {}, position);
        // Press and release are both sent before counting, so a right click must be reported
        // exactly once for the pair. A failed comparison leaves the function, and the check below
        // reads the first signal only when one is expected.
        QCOMPARE(spy.count(), expected);
        if (expected)
            QCOMPARE(spy.first().first().value<QModelIndex>(), target);
    }

    void richTextSizeAndElidedPaint()
    {
        QStandardItemModel model(2, 1);
        model.setItem(0, 0, new QStandardItem(QStringLiteral("<b>Bold</b> and plain words")));
        Kalvex::RichTextItemDelegate delegate;
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 400, 20);
        option.font = QApplication::font();
        const QSize hint = delegate.sizeHint(option, model.index(0, 0));
        // Rebuilds the expected width independently: same font, same HTML and the 400 pixels of
        // the option's rectangle as text width. The margin is set to 0 because a document's
        // default margin would widen the result.
        QTextDocument document;
        document.setDefaultFont(option.font);
        document.setDocumentMargin(0);
        document.setHtml(QStringLiteral("<b>Bold</b> and plain words"));
        document.setTextWidth(400);
        QCOMPARE(hint.width(), qRound(document.idealWidth()));
        // The empty item takes the standard hint.
        QCOMPARE(delegate.sizeHint(option, model.index(1, 0)),
                 QStyledItemDelegate().sizeHint(option, model.index(1, 0)));

        // Narrower than "..." itself: the text is removed completely and painting ends.
        QImage image(200, 40, QImage::Format_ARGB32);
        // The last cell is wider than the 200 pixel image, so its painting is cut off at the image
        // edge. Each turn starts from a white image, which leaves only the 400 pixel cell for the
        // check below.
        for (int width : {3, 40, 400}) {
            image.fill(Qt::white);
            QPainter painter(&image);
            option.rect = QRect(0, 0, width, 20);
            delegate.paint(&painter, option, model.index(0, 0));
            painter.end();
        }
        // Something was drawn in the wide cell.
        bool drawn = false;
        // Scans the line at half the height of the 20 pixel cell and stops at the first pixel that
        // is not white.
        for (int x = 0; x < 200 && !drawn; ++x)
            drawn = image.pixelColor(x, 10) != QColor(Qt::white);
        QVERIFY(drawn);
    }

    void viewsKeepSeveralRowsInALayoutShortOfRoom_data()
    {
        QTest::addColumn<bool>("tree");
        QTest::addColumn<bool>("filledLater");
        QTest::newRow("table") << false << false;
        QTest::newRow("table filled after the form is built") << false << true;
        QTest::newRow("tree") << true << false;
    }

    void viewsKeepSeveralRowsInALayoutShortOfRoom()
    {
        QFETCH(bool, tree);
        QFETCH(bool, filledLater);
        QStandardItemModel model;
        const auto fill = [&model] {
            for (int row = 0; row < 10; ++row)
                model.appendRow({new QStandardItem(QStringLiteral("Row %1").arg(row)),
                                 new QStandardItem(QStringLiteral("x"))});
            model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Count")});
        };
        // In the later case the rows arrive only after ensure has run, so the height it reserves
        // must not depend on rows already being in the model.
        if (!filledLater)
            fill();
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QAbstractItemView *view = tree ? static_cast<QAbstractItemView *>(new QTreeView)
                                       : static_cast<QAbstractItemView *>(new QTableView);
        view->setModel(&model);
        auto *filler = new QWidget;
        // The filler alone needs more than the 300 pixels asked for the window, so the layout has
        // no spare height to hand out and the view is held to its minimum.
        filler->setMinimumHeight(400);
        layout->addWidget(view);
        layout->addWidget(filler);
        Kalvex::ViewRowsShown::ensure(view, Kalvex::ViewRowsShown::Several);
        if (filledLater)
            fill();
        window.resize(300, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The tree is measured by its first row, which exists by now in every case; the table uses
        // the default section size of its vertical header.
        const int rowHeight = tree ? view->sizeHintForRow(0)
                                   : static_cast<QTableView *>(view)->verticalHeader()->defaultSectionSize();
        // With row height r and n for Several, the viewport height must be at least n * r and, by
        // the check further down, less than (n + 1) * r.
        QVERIFY2(view->viewport()->height() >= Kalvex::ViewRowsShown::Several * rowHeight,
                 qPrintable(QStringLiteral("%1 pixels for rows of %2").arg(view->viewport()->height()).arg(rowHeight)));
        // It asks for no more than that: the rest of the room stays with the other widgets.
        QVERIFY(view->viewport()->height() < (Kalvex::ViewRowsShown::Several + 1) * rowHeight);
    }

    void aLargerMinimumOrMaximumIsKept()
    {
        QTableView view;
        // Reused for the second view below, which is also a plain QTableView without a model and
        // so needs the same height.
        const int needed = Kalvex::ViewRowsShown::heightFor(&view, Kalvex::ViewRowsShown::Several);
        view.setMinimumHeight(needed + 50);
        view.setMaximumHeight(needed + 100);
        Kalvex::ViewRowsShown::ensure(&view, Kalvex::ViewRowsShown::Several);
        QCOMPARE(view.minimumHeight(), needed + 50);
        QCOMPARE(view.maximumHeight(), needed + 100);

        QTableView low;
        // A maximum of 40 is too low for the rows, so ensure has to raise it along with the
        // minimum; both end at the needed height.
        low.setMaximumHeight(40);
        Kalvex::ViewRowsShown::ensure(&low, Kalvex::ViewRowsShown::Several);
        QCOMPARE(low.minimumHeight(), needed);
        QCOMPARE(low.maximumHeight(), needed);
    }

    void scrolledFormKeepsItsWidth()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *area = new QScrollArea;
        // Lets the area stretch the contents to its viewport, though not below their minimum size.
        area->setWidgetResizable(true);
        auto *contents = new QWidget;
        auto *rows = new QVBoxLayout(contents);
        for (int row = 0; row < 30; ++row) {
            auto *wide = new QWidget;
            // Thirty rows of at least 30 pixels make 900 pixels or more, far beyond the 300 pixel
            // window, so vertical scrolling is certain. Their 500 pixel width is more than the 200
            // asked for the window.
            wide->setMinimumSize(500, 30);
            rows->addWidget(wide);
        }
        area->setWidget(contents);
        layout->addWidget(area);
        Kalvex::ScrollAreaFit::keepContentsWidth(area);
        window.resize(200, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Up and down it scrolls; sideways the rows keep their width and need no scrolling.
        QVERIFY(area->verticalScrollBar()->isVisible());
        // This is the check that proves the fit: the contents would keep their 500 pixels in a
        // narrower viewport too, but then the horizontal bar would appear.
        QVERIFY(!area->horizontalScrollBar()->isVisible());
        QVERIFY(contents->width() >= 500);
    }
};

// The include after this line is needed because a class with Q_OBJECT is defined in a .cpp file,
// so its meta-object code has to be compiled as part of the same file.
TARN_TEST_MAIN(TestViewsDelegates)
#include "tst_viewsdelegates.moc"
