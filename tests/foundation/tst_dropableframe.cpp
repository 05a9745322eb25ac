/*
 * Drives an attachment frame as a user would and checks what it lists, refuses and signals.
 * Synthetic drag and drop events go straight to the frame, and results are read from its tree
 * view's model, its path list and its signals. Where an action opens a menu or dialog, the answer
 * is set up beforehand, because the popup holds up the call that opened it. Files on disk come
 * from one temporary folder that the tests share.
 */
#include "CallByName.h"
#include "DropableFrame.h"
#include "LogCapture.h"
#include "ModalAnswerer.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QtCrypto>

#include <limits>

using Kalvex::DropableFrame;

class TestDropableFrame : public QObject
{
    Q_OBJECT

private:
    // Deleted with its contents when the test object is destroyed. makeFile() overwrites a name
    // used twice, so a new test should not rely on what earlier ones left here.
    QTemporaryDir folder;

    QString makeFile(const QString &name, int bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(bytes, 'x'));
        return path;
    }

    // The caller owns the result. The drag and drop events do not take it over, so the tests keep
    // it in a QScopedPointer and can use it for several events.
    static QMimeData *urlData(const QStringList &paths)
    {
        auto *data = new QMimeData;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls << QUrl::fromLocalFile(path);
        data->setUrls(urls);
        return data;
    }

    static bool dragAccepted(DropableFrame *frame, QMimeData *data)
    {
        QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton,
                              Qt::NoModifier);
        // Start from refused, so that an accepted event can only be the frame's own doing.
        event.ignore();
        // Straight to the frame: the application would route a drop only to the widget that
        // accepted the drag.
        static_cast<QObject *>(frame)->event(&event);
        return event.isAccepted();
    }

    static void drop(DropableFrame *frame, QMimeData *data)
    {
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        // QWidget makes event() protected, but through QObject it is public and still virtual, so
        // the frame's own handling runs. No drag enter is sent first, which lets a test drop on a
        // frame that refuses the drag.
        static_cast<QObject *>(frame)->event(&event);
    }

    static QTreeView *tree(DropableFrame *frame)
    {
        return frame->findChild<QTreeView *>(QStringLiteral("treeViewAttachments"));
    }

    // Column 2 gives the size in two forms: the display role holds the formatted text read here,
    // the edit role the plain byte count.
    static QString shownSize(DropableFrame *frame, int row)
    {
        return tree(frame)->model()->index(row, 2).data().toString();
    }

private slots:
    void sizeTexts_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unknown") << qint64(-1) << "(Filesize Unknown)";
        QTest::newRow("empty") << qint64(0) << "(0 b)";
        QTest::newRow("2047") << qint64(2047) << "(2047 b)";
        // The unit changes at 2048, not at 1024: 2047 stays in bytes and 2048 / 1024 becomes 2 Kb.
        // Fractions of a Kb are cut, so 2097151 / 1024 = 2047.99 shows as 2047. From 2097152 bytes
        // on, Mb is shown with one decimal, and five gigabytes still come out as 5 * 1024 = 5120.0
        // Mb.
        QTest::newRow("2048") << qint64(2048) << "(2 Kb)";
        QTest::newRow("2097151") << qint64(2097151) << "(2047 Kb)";
        QTest::newRow("2097152") << qint64(2097152) << "(2.0 Mb)";
        // The qint64 comes first so that the product is worked out in 64 bits; in int it would
        // overflow.
        QTest::newRow("five gigabytes") << qint64(5) * 1024 * 1024 * 1024 << "(5120.0 Mb)";
    }

    void sizeTexts()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        DropableFrame frame;
        frame.addStoredAttachment(42, QStringLiteral("plan.pdf"), bytes);
        QCOMPARE(shownSize(&frame, 0), expected);
        // The item keeps the plain byte count.
        QCOMPARE(tree(&frame)->model()->index(0, 2).data(Qt::EditRole).toString(),
                 QString::number(bytes));
    }

    void droppedFilesAreAddedWithTheirSizes()
    {
        DropableFrame frame;
        QSignalSpy added(&frame, &DropableFrame::itemAdded);
        const QString small = makeFile(QStringLiteral("small.txt"), 2047);
        const QString large = makeFile(QStringLiteral("large.bin"), 2048);
        // The URLs carry only paths, so the sizes shown must come from the files themselves. The
        // two files lie on either side of the step from bytes to Kb.
        QScopedPointer<QMimeData> data(urlData({small, large}));
        QVERIFY(dragAccepted(&frame, data.data()));
        drop(&frame, data.data());
        QCOMPARE(frame.attachmentPaths(),
                 QStringList({QDir::toNativeSeparators(small), QDir::toNativeSeparators(large)}));
        QCOMPARE(shownSize(&frame, 0), QStringLiteral("(2047 b)"));
        QCOMPARE(shownSize(&frame, 1), QStringLiteral("(2 Kb)"));
        QCOMPARE(added.count(), 2);
        QCOMPARE(added.at(1).at(0).toString(), QDir::toNativeSeparators(large));
    }

    void maximumIsCheckedOncePerDrop()
    {
        DropableFrame frame;
        frame.setMaximumAttachments(1);
        QScopedPointer<QMimeData> three(urlData({makeFile("a", 1), makeFile("b", 2), makeFile("c", 3)}));
        // The limit is compared with the entries present before the drop, not file by file. The
        // empty frame is below its limit of 1, so all three files go in and it ends up holding
        // more than its maximum.
        drop(&frame, three.data());
        QCOMPARE(frame.attachmentPaths().size(), 3);

        // Full now: drags are refused and drops add nothing.
        QScopedPointer<QMimeData> more(urlData({makeFile("d", 4)}));
        QVERIFY(!dragAccepted(&frame, more.data()));
        drop(&frame, more.data());
        QCOMPARE(frame.attachmentPaths().size(), 3);

        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        frame.findChild<QPushButton *>(QStringLiteral("pushButtonSelectAttachment"))->click();
        QCOMPARE(answerer.seenTitles(), QStringList({"Maximum Attachments Reached"}));
        // The message quotes the limit of 1, not the three entries present.
        QCOMPARE(answerer.seenTexts(), QStringList({"You can only add 1 attachments here."}));
    }

    void removingAnEntryReopensTheFrame()
    {
        DropableFrame frame;
        frame.resize(400, 300);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.setMaximumAttachments(1);
        frame.addLocalFile(makeFile(QStringLiteral("one.txt"), 10), 10);
        QScopedPointer<QMimeData> data(urlData({makeFile(QStringLiteral("two.txt"), 20)}));
        QVERIFY(!dragAccepted(&frame, data.data()));

        // Right-click the entry and choose "Remove Entry" from the menu.
        QStringList offered;
        // Fires while the menu is open and mouseClick() has not yet returned, which is why offered
        // can be compared right after the click. Return then triggers the action made active here.
        QTimer::singleShot(50, [&offered] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *action : menu->actions())
                    offered << action->text();
                menu->setActiveAction(menu->actions().first());
                QTest::keyClick(menu, Qt::Key_Return);
            }
        });
        QTreeView *view = tree(&frame);
        // visualRect() answers in viewport coordinates, so the click goes to the viewport and not
        // to the view.
        const QPoint entry = view->visualRect(view->model()->index(0, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, entry);
        QCOMPARE(offered, QStringList({"Remove Entry"}));
        QCOMPARE(frame.attachmentPaths(), QStringList());
        QVERIFY(dragAccepted(&frame, data.data()));
    }

    void readOnlyRefusesAndHidesControls()
    {
        DropableFrame frame;
        // isVisible() is false for the children of a window that is not shown, so without this the
        // checks for hidden controls would pass whatever setReadOnly() did.
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.addStoredAttachment(7, QStringLiteral("kept.pdf"), 100);
        auto *button = frame.findChild<QPushButton *>(QStringLiteral("pushButtonSelectAttachment"));
        auto *label = frame.findChild<QWidget *>(QStringLiteral("labelDropHere"));
        frame.setReadOnly(true);
        QVERIFY(!button->isVisible() && !button->isEnabled() && !label->isVisible());

        QScopedPointer<QMimeData> data(urlData({makeFile(QStringLiteral("x.txt"), 5)}));
        QVERIFY(!dragAccepted(&frame, data.data()));
        drop(&frame, data.data());
        QCOMPARE(frame.attachmentPaths(), QStringList({"kept.pdf"}));

        // No menu on a right-click.
        QTreeView *view = tree(&frame);
        bool menuShown = false;
        // A menu that opens after all is closed here, so the test fails at its check and does not
        // hang in the menu.
        QTimer::singleShot(50, [&menuShown] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                menuShown = true;
                popup->close();
            }
        });
        QTest::mouseClick(view->viewport(), Qt::RightButton, {},
                          view->visualRect(view->model()->index(0, 0)).center());
        // Longer than the timer's 50 ms, so the callback has run before menuShown is read.
        QTest::qWait(100);
        QVERIFY(!menuShown);
        QCOMPARE(frame.attachmentPaths().size(), 1);

        frame.setReadOnly(false);
        QVERIFY(button->isVisible() && button->isEnabled() && label->isVisible());
        QVERIFY(dragAccepted(&frame, data.data()));
    }

    void dataOtherThanFilesIsRefusedWithAWarning_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("format");
        QTest::newRow("html") << "html" << "text/html";
        QTest::newRow("image") << "image" << "application/x-qt-image";
    }

    void dataOtherThanFilesIsRefusedWithAWarning()
    {
        QFETCH(QString, kind);
        QFETCH(QString, format);
        DropableFrame frame;
        QScopedPointer<QMimeData> data(new QMimeData);
        if (kind == QLatin1String("html"))
            data->setHtml(QStringLiteral("<b>note</b>"));
        else
            data->setImageData(QImage(4, 4, QImage::Format_RGB32));
        LogCapture log;
        ModalAnswerer answerer;
        // The format names are logged once the warning has been shown, not before.
        bool loggedBeforeWarning = true;
        // Runs while the box is still open, the one point where the order of warning and log line
        // can be seen. The flag starts as true, so the test also fails when no box appears and
        // this is not called.
        answerer.handle([&](QWidget *widget) {
            loggedBeforeWarning = !log.lines().filter(format).isEmpty();
            qobject_cast<QMessageBox *>(widget)->button(QMessageBox::Ok)->click();
        });
        drop(&frame, data.data());
        QCOMPARE(answerer.seenTitles(), QStringList({"Unknown Type"}));
        QCOMPARE(answerer.seenTexts(),
                 QStringList({"Sorry - I don't know how to handle that type of data.  Not added."}));
        QCOMPARE(frame.attachmentPaths(), QStringList());
        QVERIFY(!loggedBeforeWarning);
        QCOMPARE(log.lines().filter(format).size(), 1);
    }

    // A double click on a stored attachment reports it whole: its id (one beyond 32 bits too,
    // never the id cut to 32 bits), its name and its size; a local file reports nothing.
    void doubleClickReportsStoredAttachmentsOnly_data()
    {
        QTest::addColumn<qint64>("attachmentId");
        QTest::newRow("id of 32 bits") << qint64(42);
        QTest::newRow("id beyond 32 bits") << qint64(4294967338LL); // 42 cut to 32 bits
        // The low 32 bits of this id are all ones, so a cut to a signed 32-bit number would report
        // -1. A detour through double would round it up to 2^63.
        QTest::newRow("largest id") << std::numeric_limits<qint64>::max();
    }

    void doubleClickReportsStoredAttachmentsOnly()
    {
        QFETCH(qint64, attachmentId);
        DropableFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.addStoredAttachment(attachmentId, QStringLiteral("invoice.pdf"), 123456);
        frame.addLocalFile(makeFile(QStringLiteral("local.txt"), 3), 3);
        QCOMPARE(frame.attachmentPaths(),
                 QStringList({"invoice.pdf", QDir::toNativeSeparators(folder.filePath("local.txt"))}));
        QSignalSpy doubleClicked(&frame, &DropableFrame::itemDoubleClicked);
        QTreeView *view = tree(&frame);
        // Both rows get a double click but one signal is expected: row 0 is the stored attachment,
        // row 1 the local file.
        for (int row : {0, 1})
            UserDuringWork::doubleClickItem(view, view->model()->index(row, 0));
        QCOMPARE(doubleClicked.count(), 1);
        const qint64 reported = doubleClicked.first().at(0).toLongLong();
        QVERIFY2(reported == attachmentId,
                 qPrintable(QStringLiteral("the attachment %1 was reported as %2").arg(attachmentId).arg(reported)));
        QCOMPARE(doubleClicked.first().at(1).toString(), QStringLiteral("invoice.pdf"));
        QCOMPARE(doubleClicked.first().at(2).toLongLong(), 123456);
        QVERIFY(view->isColumnHidden(1));

        frame.clear();
        QCOMPARE(frame.attachmentPaths(), QStringList());
    }

    void filesChosenInTheDialogAreAdded()
    {
        DropableFrame frame;
        const QString first = makeFile(QStringLiteral("first.txt"), 100);
        const QString second = makeFile(QStringLiteral("second.txt"), 3000);
        ModalAnswerer answerer;
        // A widget other than a QFileDialog is closed, so that click() can return and the path
        // comparison fails in place of a hang.
        answerer.handle([&](QWidget *widget) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            if (!dialog) {
                widget->close();
                return;
            }
            // The names typed next are relative, so the directory has to be set first. With
            // several files, each name stands in quotes with a space between them.
            dialog->setDirectory(folder.path());
            dialog->findChild<QLineEdit *>()->setText(
                QStringLiteral("\"first.txt\" \"second.txt\""));
            TARN_CALL_BY_NAME(dialog, "accept");
        });
        frame.findChild<QPushButton *>(QStringLiteral("pushButtonSelectAttachment"))->click();
        QCOMPARE(frame.attachmentPaths(),
                 QStringList({QDir::toNativeSeparators(first), QDir::toNativeSeparators(second)}));
        // 3000 / 1024 is 2.93, cut to 2.
        QCOMPARE(shownSize(&frame, 1), QStringLiteral("(2 Kb)"));
    }
};

TARN_TEST_MAIN(TestDropableFrame)
#include "tst_dropableframe.moc"
