/*
 * Tests a delegate that draws a push button in a table cell and reports clicks on it, by checking
 * how it reads the cell text, sending it mouse events and looking at painted pixels. Tests that
 * need a real view build a ButtonTable and wait until its window is exposed before they send
 * events or grab an image. A press and a release are then sent to chosen heights within the cell,
 * while buttonState shows how far the click has got and a spy on buttonClicked counts the result.
 * The others call the delegate directly with options and events made by hand.
 */
#include "PushButtonDelegate.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QtCrypto>

using Kalvex::PushButtonDelegate;

// A table whose column 1 shows buttons 50 pixels high in rows 70 pixels high.
class ButtonTable
{
public:
    // Only cell (0, 1) gets an item; the others stay empty. The window is larger than the cell's
    // column and row, so the points from inCell() are ones the mouse can reach.
    explicit ButtonTable(const QString &cellText)
        : model(2, 2)
        , delegate(new PushButtonDelegate(50, 1, &view))
    {
        model.setItem(0, 1, new QStandardItem(cellText));
        view.setModel(&model);
        view.setItemDelegateForColumn(1, delegate);
        view.verticalHeader()->setDefaultSectionSize(70);
        view.setColumnWidth(1, 120);
        view.resize(400, 300);
        view.show();
    }

    // Returns a viewport point in the middle of the cell's width, yOffset below its top. The
    // button takes the upper 50 pixels of the 70 pixel row, so 25 hits it and 60 falls below it.
    QPoint inCell(int yOffset) const
    {
        const QRect cell = view.visualRect(model.index(0, 1));
        return QPoint(cell.center().x(), cell.top() + yOffset);
    }

    // Declared before view and so destroyed after it: the view never outlives the model it shows.
    QStandardItemModel model;
    QTableView view;
    PushButtonDelegate *delegate;
};

class TestPushButtonDelegate : public QObject
{
    Q_OBJECT

private slots:
    // The text splits at ";;" into id, caption and enabled flag. A single field is the caption and
    // reports id 0, a missing flag leaves the button enabled, and of the flags tried here only "0"
    // disables it. As 0 and -1 are both ids that can be reported, -2 marks the rows where no
    // signal may come.
    void cellTextDescribesTheButton_data()
    {
        QTest::addColumn<QString>("cellText");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<qint64>("clickedId"); // -2: no signal
        QTest::newRow("id caption enabled") << "17;;Edit;;1" << "Edit" << true << qint64(17);
        // An order's id is 64 bits: the button reports it whole, never cut to 1.
        QTest::newRow("id beyond 32 bits") << "4294967297;;Edit;;1" << "Edit" << true << qint64(4294967297LL);
        QTest::newRow("caption only") << "Finalise" << "Finalise" << true << qint64(0);
        QTest::newRow("disabled") << "5;;Pay;;0" << "Pay" << false << qint64(-2);
        QTest::newRow("enabled flag other than 0") << "6;;Pay;;no" << "Pay" << true << qint64(6);
        // Split, this is "8", an empty caption and "1": the id is still read, but the caption
        // falls back to the whole text.
        QTest::newRow("empty caption shows whole text") << "8;;;;1" << "8;;;;1" << true << qint64(8);
        QTest::newRow("two-line caption") << "9;;Guest\nList" << "Guest\nList" << true << qint64(9);
        QTest::newRow("empty cell reports -1") << "" << "" << true << qint64(-1);
    }

    void cellTextDescribesTheButton()
    {
        QFETCH(QString, cellText);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        QFETCH(qint64, clickedId);
        ButtonTable table(cellText);
        QVERIFY(QTest::qWaitForWindowExposed(&table.view));
        const QModelIndex cell = table.model.index(0, 1);
        QCOMPARE(table.delegate->buttonText(cellText), caption);
        QCOMPARE(table.delegate->isButtonEnabled(cell), enabled);

        QSignalSpy clicked(table.delegate, &PushButtonDelegate::buttonClicked);
        QTest::mousePress(table.view.viewport(), Qt::LeftButton, {}, table.inCell(25));
        // On a disabled button the press must not show, so the state is State_Enabled and not
        // State_Sunken.
        QCOMPARE(table.delegate->buttonState,
                 QStyle::State(enabled ? QStyle::State_Sunken : QStyle::State_Enabled));
        QTest::mouseRelease(table.view.viewport(), Qt::LeftButton, {}, table.inCell(25));
        if (clickedId == -2) {
            QCOMPARE(clicked.count(), 0);
        } else {
            QCOMPARE(clicked.count(), 1);
            QCOMPARE(clicked.first().at(0).value<QModelIndex>(), cell);
            // Read as 64 bits, so an id such as 4294967297, which is 2^32 + 1, is compared in
            // full.
            QCOMPARE(clicked.first().at(1).toLongLong(), clickedId);
            QCOMPARE(table.delegate->buttonState, QStyle::State(QStyle::State_Raised));
        }
    }

    void releaseOutsideTheButtonEmitsNothing_data()
    {
        QTest::addColumn<int>("pressY");
        QTest::addColumn<int>("releaseY");
        // The press sinks the button; letting go at 60, below its 50 pixels, must cancel the click
        // and still raise the button again.
        QTest::newRow("press on button, release below it") << 25 << 60;
        QTest::newRow("press and release below the button") << 60 << 62;
    }

    void releaseOutsideTheButtonEmitsNothing()
    {
        QFETCH(int, pressY);
        QFETCH(int, releaseY);
        ButtonTable table(QStringLiteral("17;;Edit;;1"));
        QVERIFY(QTest::qWaitForWindowExposed(&table.view));
        QSignalSpy clicked(table.delegate, &PushButtonDelegate::buttonClicked);
        QTest::mousePress(table.view.viewport(), Qt::LeftButton, {}, table.inCell(pressY));
        QTest::mouseRelease(table.view.viewport(), Qt::LeftButton, {}, table.inCell(releaseY));
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(table.delegate->buttonState, QStyle::State(QStyle::State_Raised));
    }

    void aClickNeedsItsPress_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("release without a press") << false;
        QTest::newRow("double click") << true;
    }

    void aClickNeedsItsPress()
    {
        QFETCH(bool, doubleClick);
        ButtonTable table(QStringLiteral("17;;Finalise;;1"));
        QVERIFY(QTest::qWaitForWindowExposed(&table.view));
        QSignalSpy clicked(table.delegate, &PushButtonDelegate::buttonClicked);
        if (doubleClick) {
            // Through the window system, as a person's double click arrives.
            QWidget *viewport = table.view.viewport();
            // The window handle takes window coordinates, so the point is mapped from the viewport
            // first. A double click reaches a widget as press, release, double click and release;
            // the count of 1 shows that the second release makes no further click.
            QTest::mouseDClick(viewport->window()->windowHandle(), Qt::LeftButton, {},
                               viewport->mapTo(viewport->window(), table.inCell(25)));
            QCOMPARE(clicked.count(), 1);
            QCOMPARE(table.delegate->buttonState, QStyle::State(QStyle::State_Raised));
        } else {
            // A release on the button that ends no press on it.
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, 100, 60);
            const QModelIndex cell = table.model.index(0, 1);
            // (10, 10) lies on the button, so its place alone would allow a click. The delegate
            // takes the event, hence true, but emits nothing because no press came before.
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QVERIFY(table.delegate->editorEvent(&release, &table.model, option, cell));
            QCOMPARE(clicked.count(), 0);
        }
    }

    void disabledButtonDoesNotConsumeMouseEvents()
    {
        PushButtonDelegate delegate(50, 1, nullptr);
        QStandardItemModel model(1, 1);
        model.setItem(0, 0, new QStandardItem(QStringLiteral("5;;Pay;;0")));
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 100, 60);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // False leaves the press to the view, which can then handle it as on an ordinary cell. The
        // mouse move below is taken even though the button is disabled.
        QVERIFY(!delegate.editorEvent(&press, &model, option, model.index(0, 0)));
        QEvent other(QEvent::MouseMove);
        QVERIFY(delegate.editorEvent(&other, &model, option, model.index(0, 0)));
        // The width comes from the option and the height from the button, so a cell of 100 by 60
        // gives 100 by 50. buttonRect() likewise keeps the corner and width and cuts only the
        // height.
        QCOMPARE(delegate.sizeHint(option, model.index(0, 0)), QSize(100, 50));
        QCOMPARE(delegate.buttonRect(QRect(5, 10, 100, 60), false), QRect(5, 10, 100, 50));
    }

    void captionFontShrinksButNeverGrows_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("mayGrow");
        QTest::addColumn<int>("comparison"); // -1 smaller, 0 same, 1 larger
        QTest::newRow("short caption keeps size") << "Edit" << 200 << false << 0;
        QTest::newRow("long line shrinks") << "Finalise the guest list now\nok" << 60 << false
                                           << -1;
        QTest::newRow("room to grow only when allowed") << "Go" << 400 << true << 1;
    }

    void captionFontShrinksButNeverGrows()
    {
        QFETCH(QString, caption);
        QFETCH(int, width);
        QFETCH(bool, mayGrow);
        QFETCH(int, comparison);
        QFont base = QApplication::font();
        base.setPointSize(10);
        const int size = PushButtonDelegate::fittedFont(caption, base, width, 50, mayGrow).pointSize();
        // Only the direction is compared, since the exact size depends on the fonts installed: 8
        // points would give -1, 10 gives 0 and 14 would give 1.
        QCOMPARE(size < 10 ? -1 : size > 10 ? 1 : 0, comparison);
    }

    void paintsWithoutAndWithButtons()
    {
        // Every row gets its lower line; only non-empty cells get a button.
        ButtonTable table(QStringLiteral("17;;Edit;;1"));
        // A disabled button in the second row makes one grab paint both kinds.
        table.model.setItem(1, 1, new QStandardItem(QStringLiteral("5;;Pay;;0")));
        QVERIFY(QTest::qWaitForWindowExposed(&table.view));
        const QImage image = table.view.viewport()->grab().toImage();
        const QRect first = table.view.visualRect(table.model.index(0, 1));
        // Cell (0, 0) is in the same row but has no item and no button delegate, so it supplies
        // the plain background. Two points are compared, one near the corner and one halfway down
        // the button, and a difference at either is enough.
        const QRect buttonless = table.view.visualRect(table.model.index(0, 0));
        // The button face differs from the plain cell background beside it.
        QVERIFY(image.pixelColor(first.left() + 5, first.top() + 5)
                != image.pixelColor(buttonless.left() + 5, buttonless.top() + 5)
                || image.pixelColor(first.center().x(), first.top() + 25)
                    != image.pixelColor(buttonless.center().x(), buttonless.top() + 25));
    }
};

TARN_TEST_MAIN(TestPushButtonDelegate)
#include "tst_pushbuttondelegate.moc"
