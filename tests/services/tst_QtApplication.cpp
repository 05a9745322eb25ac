#include "ModalAnswerer.h"
#include "ModalWindowKinds.h"
#include "QtApplication.h"
#include "TestEnvironment.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

using Kalvex::QtApplication;

// What happens to the busy screen while a box of its work is open.
enum class WhileTheBoxIsOpen { Relabelled, RemovedAndShownAnew, Minimised };
Q_DECLARE_METATYPE(WhileTheBoxIsOpen)

// How far a download that reports to the busy screen as its progress dialog goes.
enum class Download { PastTheMinimumDuration, ToTheEnd };
Q_DECLARE_METATYPE(Download)

class TestQtApplication : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void applicationOwnsItsSender();
    void busyScreenShowsDefaultText();
    void busyScreenIsRelabelledNotDuplicated();
    void removingAbsentBusyScreenDoesNothing();
    void signalsReachTheSlots();
    void boxDuringWorkIsNotCoveredByTheBusyScreen_data();
    void boxDuringWorkIsNotCoveredByTheBusyScreen();
    void nestedBoxesKeepTheBusyScreenDownUntilTheFirstCloses();
    void busyScreenStaysDownWhileItsBoxIsOpen_data();
    void busyScreenStaysDownWhileItsBoxIsOpen();
    void busyScreenRemovedWhileABoxIsOpenStaysRemoved();
    void boxWithoutBusyScreenMakesNone();
    void downloadProgressLeavesTheBoxUncovered_data();
    void downloadProgressLeavesTheBoxUncovered();
};

namespace {

// Whether the busy screen was shown while the box that the answerer answered was.
struct BusyWithBox
{
    bool boxShown = false;
    bool busyShown = true;
};

// Answers the next window after noting what was shown with it; a menu is closed, any other
// window rejected.
void noteAndClose(ModalAnswerer &answerer, BusyWithBox *seen)
{
    answerer.handle([seen](QWidget *window) {
        seen->boxShown = window->isVisible();
        QProgressDialog *busy = QtApplication::instance()->busyScreen();
        seen->busyShown = busy && busy->isVisible();
        if (auto *dialog = qobject_cast<QDialog *>(window))
            dialog->reject();
        else
            window->close();
    });
}

// The download's progress reaches the dialog as the request runner reports it: the bytes
// received so far, then the whole size.
void reportProgress(QProgressDialog *dialog, int received, int total)
{
    dialog->setValue(received);
    dialog->setMaximum(total);
}

void download(QProgressDialog *dialog, Download howFar)
{
    const int total = 100000;
    reportProgress(dialog, 0, total);
    // Qt's progress logic shows the dialog once its minimum duration has passed, by its own
    // timer and from the next value set.
    QTest::qWait(dialog->minimumDuration() + 300);
    reportProgress(dialog, total / 2, total);
    if (howFar == Download::ToTheEnd)
        reportProgress(dialog, total, total);
}

} // namespace

void TestQtApplication::cleanup()
{
    QtApplication::instance()->showBusyScreen(false);
}

void TestQtApplication::applicationOwnsItsSender()
{
    QtApplication *app = QtApplication::instance();
    QVERIFY(app);
    QCOMPARE(app->title(), QStringLiteral("TARN Admin"));
    QCOMPARE(app->sendgridInterface.taggedSubject(QStringLiteral("Backup failed")),
             QStringLiteral("Backup failed - TARN Admin"));
    QVERIFY(!app->busyScreen());
}

void TestQtApplication::busyScreenShowsDefaultText()
{
    QtApplication *app = QtApplication::instance();
    app->showBusyScreen(true);
    QProgressDialog *dialog = app->busyScreen();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->labelText(), QStringLiteral("  Processing...Please wait"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("TARN Admin"));
    QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(dialog->findChildren<QPushButton *>().isEmpty());
    QCOMPARE(dialog->minimum(), 0);
    QCOMPARE(dialog->maximum(), 0);
    QCOMPARE(dialog->size(), QSize(400, 100));
    QVERIFY(!dialog->parentWidget());
}

void TestQtApplication::busyScreenIsRelabelledNotDuplicated()
{
    QtApplication *app = QtApplication::instance();
    app->showBusyScreen(true);
    QProgressDialog *first = app->busyScreen();
    app->showBusyScreenText(true, QStringLiteral("Loading...Please Wait"));
    QCOMPARE(app->busyScreen(), first);
    QCOMPARE(first->labelText(), QStringLiteral("Loading...Please Wait"));
    int dialogs = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        dialogs += qobject_cast<QProgressDialog *>(widget) ? 1 : 0;
    QCOMPARE(dialogs, 1);
}

void TestQtApplication::removingAbsentBusyScreenDoesNothing()
{
    QtApplication *app = QtApplication::instance();
    app->showBusyScreen(false);
    app->showBusyScreenText(false, QStringLiteral("ignored"));
    QVERIFY(!app->busyScreen());
}

// Dialogs drive the busy screen through their own signals.
class BusySignalSource : public QObject
{
    Q_OBJECT
signals:
    void showBusyScreen(bool show);
};

void TestQtApplication::signalsReachTheSlots()
{
    QtApplication *app = QtApplication::instance();
    BusySignalSource source;
    connect(&source, &BusySignalSource::showBusyScreen, app, &QtApplication::showBusyScreen);
    emit source.showBusyScreen(true);
    QVERIFY(app->busyScreen() && app->busyScreen()->isVisible());
    emit source.showBusyScreen(false);
    QVERIFY(!app->busyScreen());
}

void TestQtApplication::boxDuringWorkIsNotCoveredByTheBusyScreen_data()
{
    QTest::addColumn<ModalKind>("kind");
    QTest::newRow("message box") << ModalKind::MessageBox;
    QTest::newRow("input dialog") << ModalKind::InputDialog;
    QTest::newRow("file dialog") << ModalKind::FileDialog;
    QTest::newRow("dialog") << ModalKind::Dialog;
}

void TestQtApplication::boxDuringWorkIsNotCoveredByTheBusyScreen()
{
    QFETCH(ModalKind, kind);
    QtApplication *app = QtApplication::instance();
    app->showBusyScreen(true);
    ModalAnswerer answerer;
    BusyWithBox seen;
    noteAndClose(answerer, &seen);
    openModalAndWait(kind);
    QVERIFY(seen.boxShown);
    QVERIFY2(!seen.busyShown, "the busy screen stayed on top of the box");
    // The work goes on after its box, under its busy screen.
    QVERIFY(app->busyScreen() && app->busyScreen()->isVisible());
}

void TestQtApplication::nestedBoxesKeepTheBusyScreenDownUntilTheFirstCloses()
{
    QtApplication *app = QtApplication::instance();
    app->showBusyScreen(true);
    ModalAnswerer answerer;
    BusyWithBox inner;
    bool busyShownAfterInner = true;
    answerer.handle([&](QWidget *outer) {
        noteAndClose(answerer, &inner);
        openModalAndWait(ModalKind::MessageBox);
        busyShownAfterInner = app->busyScreen()->isVisible();
        qobject_cast<QDialog *>(outer)->reject();
    });
    openModalAndWait(ModalKind::Dialog);
    QVERIFY(inner.boxShown);
    QVERIFY(!inner.busyShown);
    QVERIFY(!busyShownAfterInner);
    QVERIFY(app->busyScreen()->isVisible());
}

void TestQtApplication::busyScreenStaysDownWhileItsBoxIsOpen_data()
{
    QTest::addColumn<WhileTheBoxIsOpen>("meanwhile");
    QTest::newRow("relabelled") << WhileTheBoxIsOpen::Relabelled;
    // A progress dialog shows itself once its minimum duration has passed.
    QTest::newRow("removed and shown anew, for longer than a progress dialog waits")
        << WhileTheBoxIsOpen::RemovedAndShownAnew;
    QTest::newRow("box minimised and restored twice") << WhileTheBoxIsOpen::Minimised;
}

void TestQtApplication::busyScreenStaysDownWhileItsBoxIsOpen()
{
    QFETCH(WhileTheBoxIsOpen, meanwhile);
    QtApplication *app = QtApplication::instance();
    app->showBusyScreen(true);
    ModalAnswerer answerer;
    bool busyShown = true;
    answerer.handle([&](QWidget *box) {
        switch (meanwhile) {
        case WhileTheBoxIsOpen::Relabelled:
            app->showBusyScreenText(true, QStringLiteral("Loading...Please Wait"));
            break;
        case WhileTheBoxIsOpen::RemovedAndShownAnew:
            app->showBusyScreen(false);
            app->showBusyScreen(true);
            QTest::qWait(app->busyScreen()->minimumDuration() + 300);
            break;
        case WhileTheBoxIsOpen::Minimised:
            for (int i = 0; i < 2; ++i) {
                box->showMinimized();
                QCoreApplication::processEvents();
                box->showNormal();
                QCoreApplication::processEvents();
            }
            break;
        }
        busyShown = app->busyScreen()->isVisible();
        qobject_cast<QDialog *>(box)->reject();
    });
    openModalAndWait(ModalKind::MessageBox);
    QVERIFY2(!busyShown, "the busy screen came up over the open box");
    // The work goes on after its box, under its busy screen.
    QVERIFY(app->busyScreen() && app->busyScreen()->isVisible());
}

void TestQtApplication::busyScreenRemovedWhileABoxIsOpenStaysRemoved()
{
    QtApplication *app = QtApplication::instance();
    app->showBusyScreen(true);
    ModalAnswerer answerer;
    answerer.handle([app](QWidget *box) {
        app->showBusyScreen(false);
        qobject_cast<QDialog *>(box)->reject();
    });
    openModalAndWait(ModalKind::MessageBox);
    QVERIFY(!app->busyScreen());
    // A later busy screen is shown as usual.
    app->showBusyScreen(true);
    QVERIFY(app->busyScreen()->isVisible());
}

void TestQtApplication::boxWithoutBusyScreenMakesNone()
{
    QtApplication *app = QtApplication::instance();
    ModalAnswerer answerer;
    BusyWithBox seen;
    noteAndClose(answerer, &seen);
    openModalAndWait(ModalKind::InputDialog);
    QVERIFY(seen.boxShown && !seen.busyShown);
    QVERIFY(!app->busyScreen());
}

void TestQtApplication::downloadProgressLeavesTheBoxUncovered_data()
{
    QTest::addColumn<Download>("howFar");
    QTest::newRow("past the minimum duration") << Download::PastTheMinimumDuration;
    QTest::newRow("to the end") << Download::ToTheEnd;
}

// The busy screen is handed out as a download's progress dialog; the progress shows and
// hides it as any progress dialog. A box open meanwhile stays uncovered, and once it closes
// the busy screen is as the same download leaves it without a box.
void TestQtApplication::downloadProgressLeavesTheBoxUncovered()
{
    QFETCH(Download, howFar);
    QtApplication *app = QtApplication::instance();
    app->showBusyScreenText(true, QStringLiteral("Downloading..."));
    download(app->busyScreen(), howFar);
    const bool shownWithoutBox = app->busyScreen()->isVisible();
    app->showBusyScreen(false);

    app->showBusyScreenText(true, QStringLiteral("Downloading..."));
    ModalAnswerer answerer;
    bool busyShown = true;
    answerer.handle([&](QWidget *box) {
        download(app->busyScreen(), howFar);
        busyShown = app->busyScreen()->isVisible();
        qobject_cast<QDialog *>(box)->reject();
    });
    openModalAndWait(ModalKind::MessageBox);
    QVERIFY2(!busyShown, "the download's progress showed the busy screen over the open box");
    QCOMPARE(app->busyScreen()->isVisible(), shownWithoutBox);
}

// The application object under test is the program's application base, not a plain
// QApplication, so this test makes its own main.
int main(int argc, char *argv[])
{
    TestEnvironment::prepareProcess();
    QCA::Initializer cryptoInit;
    QtApplication app(argc, argv, QStringLiteral("TARN Admin"),
                      QCA::SecureArray(QByteArrayLiteral("SG.test-key")), QStringLiteral("TARN Admin"),
                      QStringLiteral("system@x.test"), QStringLiteral("TARN Admin System"),
                      QStringLiteral("logs@x.test"), QStringLiteral("TARN Admin Logs"), QString(),
                      QString());
    TestEnvironment::prepareApplication();
    WidgetCheckedTest<TestQtApplication> tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return TestEnvironment::finish(QTest::qExec(&tc, argc, argv));
}

#include "tst_QtApplication.moc"
