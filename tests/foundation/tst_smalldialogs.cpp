/*
 * Runs two small modal dialogs, a date selector and an image preview, and checks what they leave
 * behind. exec() blocks, so each test first queues its answer in a ModalAnswerer, which acts on
 * the dialog while its event loop runs. The result code and the dialog's state are compared after
 * exec() returns. Child widgets are looked up by object name and type, so renaming one in a dialog
 * breaks these tests.
 */
#include "DateSelectorDlg.h"
#include "ImagePreview.h"
#include "ModalAnswerer.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QPushButton>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QtCrypto>

using Kalvex::DateSelectorDlg;

namespace {

QCalendarWidget *calendar(QWidget *dialog)
{
    return dialog->findChild<QCalendarWidget *>(QStringLiteral("calendarWidget"));
}

QGraphicsView *graphicsView(QWidget *dialog)
{
    return dialog->findChild<QGraphicsView *>(QStringLiteral("graphicsView"));
}

} // namespace

class TestSmallDialogs : public QObject
{
    Q_OBJECT

private slots:
    void acceptedWithoutAClickKeepsTheInitialDate()
    {
        DateSelectorDlg dialog(QStringLiteral("Select the due date"), QDate(2024, 2, 29));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Date"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Select the due date"));
        ModalAnswerer answerer;
        answerer.pressButton(QStringLiteral("OK"));
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(calendar(&dialog)->selectedDate(), QDate(2024, 2, 29));
        QCOMPARE(dialog.selectedDate(), QDate(2024, 2, 29));
    }

    void cancelledSelectorEndsRejected()
    {
        DateSelectorDlg dialog(QStringLiteral("Select the inspection date"), QDate(2024, 5, 1));
        ModalAnswerer answerer;
        answerer.handle([](QWidget *widget) {
            auto *dialog = qobject_cast<DateSelectorDlg *>(widget);
            // The selection moves before the rejection, so the checks show that selectedDate()
            // follows the calendar even in a cancelled dialog. Only the result code tells a caller
            // whether the date was accepted.
            calendar(dialog)->setSelectedDate(QDate(2024, 5, 20));
            dialog->reject();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(dialog.selectedDate(), QDate(2024, 5, 20));
    }

    void previewScrollsLargeImagesAndOwnsItsItems()
    {
        QPointer<QObject> probe;
        {
            ImagePreview preview;
            QCOMPARE(preview.size(), QSize(1069, 727));
            // At 3000 x 2000 the picture exceeds the 1069 x 727 dialog both ways, so the view has
            // to scroll.
            QPixmap picture(3000, 2000);
            picture.fill(Qt::darkCyan);
            auto *item = new QGraphicsPixmapItem(picture);
            preview.addItem(item);
            // Items are no QObjects: watch the scene instead, which goes with the dialog.
            probe = graphicsView(&preview)->scene();
            QVERIFY(probe);
            QCOMPARE(graphicsView(&preview)->scene()->items().size(), 1);

            ModalAnswerer answerer;
            int horizontalRange = 0;
            answerer.handle([&horizontalRange](QWidget *widget) {
                // Read while the dialog is open and laid out; a maximum above 0 means part of the
                // picture lies outside the view.
                horizontalRange = graphicsView(widget)->horizontalScrollBar()->maximum();
                widget->findChild<QPushButton *>(QStringLiteral("pushButtonOK"))->click();
            });
            QCOMPARE(preview.exec(), int(QDialog::Accepted));
            QVERIFY(horizontalRange > 0);
            QCOMPARE(preview.size(), QSize(1069, 727));
        }
        // The block above has destroyed the dialog, and a QPointer turns null when its object
        // dies. A scene deletes the items still in it, so the picture item went too.
        QVERIFY(!probe);
    }
};

TARN_TEST_MAIN(TestSmallDialogs)
#include "tst_smalldialogs.moc"
