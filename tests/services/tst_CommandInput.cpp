#include "CommandInputGuard.h"
#include "DropableFrame.h"
#include "FakeHttpServer.h"
#include "HttpRequestRunner.h"
#include "QtAppTestMain.h"
#include "RunsOnceCommand.h"
#include "TestBudgets.h"
#include "UserDuringWork.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStyleHints>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryFile>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

#include <memory>

using Kalvex::QtApplication;

namespace {

// A window with one command that writes, marked to run once, on a button, a shortcut and the
// default button; a plain button that only counts; a spin box whose changes count too; and a
// field in which Return reaches the default button.
class CommandWindow : public QDialog
{
public:
    CommandWindow()
    {
        auto *layout = new QVBoxLayout(this);
        go = new QPushButton(QStringLiteral("Go!"), this);
        go->setDefault(true);
        Kalvex::RunsOnceCommand::mark(go);
        plain = new QPushButton(QStringLiteral("Count"), this);
        plain->setAutoDefault(false);
        spin = new QSpinBox(this);
        spin->setRange(0, 100);
        spin->setValue(50);
        field = new QLineEdit(this);
        layout->addWidget(go);
        layout->addWidget(plain);
        layout->addWidget(spin);
        layout->addWidget(field);
        auto *shortcut = new QAction(this);
        Kalvex::RunsOnceCommand::mark(shortcut);
        shortcut->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_G));
        addAction(shortcut);
        connect(go, &QPushButton::clicked, this, &CommandWindow::run);
        connect(shortcut, &QAction::triggered, this, &CommandWindow::run);
        connect(plain, &QPushButton::clicked, this, [this] { ++counted; });
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { ++changes; });
        resize(200, 120);
    }

    void run()
    {
        ++runs;
        working = true;
        if (work)
            work();
        working = false;
    }

    QPushButton *go = nullptr;
    QPushButton *plain = nullptr;
    QSpinBox *spin = nullptr;
    QLineEdit *field = nullptr;
    std::function<void()> work;
    int runs = 0;
    int counted = 0;
    int changes = 0;
    bool working = false;
};

// A loop that lets events through for the given time.
void loopFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
}

enum class Work { BusyScreenLoop, ServerWait, LoopStartedByClick };
enum class Input {
    Click,
    DoubleClick,
    ReturnKey,
    ReturnInField,
    Shortcut,
    Wheel,
    CloseWindow,
    InputMethodText
};
enum class QueuedWork { BusyScreen, Database, Plain };

// 400 ms of work that lets no events through: under the busy screen, waiting on the
// database, or plain work.
void workLettingNoEventsThrough(QueuedWork work)
{
    if (work == QueuedWork::BusyScreen)
        QtApplication::instance()->showBusyScreen(true);
    if (work == QueuedWork::Database)
        Kalvex::CommandInputGuard::waitOnDatabase();
    QThread::msleep(400);
    if (work == QueuedWork::BusyScreen)
        QtApplication::instance()->showBusyScreen(false);
}

} // namespace

Q_DECLARE_METATYPE(Work)
Q_DECLARE_METATYPE(Input)
Q_DECLARE_METATYPE(QueuedWork)

class TestCommandInput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void inputDuringWorkIsDropped_data();
    void inputDuringWorkIsDropped();
    void queuedInputIsDroppedWhenTheWorkEnds_data();
    void queuedInputIsDroppedWhenTheWorkEnds();
    void boxesOfTheWorkTakeInput();
    void nestedWorkKeepsTheOuterWindowsClosed();
    void queuedInputMethodTextIsDroppedWhenTheWaitEnds_data();
    void queuedInputMethodTextIsDroppedWhenTheWaitEnds();
    void typedAheadKeysSurviveALaterWait();
    void waitInADialogOfAWaitingCommandDropsItsInput();
    void repeatedInputRunsACommandOnce_data();
    void repeatedInputRunsACommandOnce();
    void doubleClickLeavesTheBoxItOpenedAlone_data();
    void doubleClickLeavesTheBoxItOpenedAlone();
    void markedCommandRunsOnceFromQuickTaps_data();
    void markedCommandRunsOnceFromQuickTaps();
    void everyTapCounts_data();
    void everyTapCounts();
    void calendarArrowMovesOnEveryClick();
    void typedAheadKeysAllArriveBehindASlowHandler();
    void heldReturnRepeatsInAMultiLineField();
    void dropDuringWorkIsRefused();
    void busyScreenStaysUpWhileItsCommandRuns_data();
    void busyScreenStaysUpWhileItsCommandRuns();
    void typingIsNotDisturbed();
    void eachKeyCountsOnceForTheInputClock();
    void windowOpenedAfterLongWorkTakesTheUsersClick();

private:
    void startWork(Work work, bool byClick);
    // Gives the keyboard to a field of the shown window.
    bool giveKeyboardTo(QWidget *field);

    CommandWindow *m_window = nullptr;
    FakeHttpServer *m_server = nullptr;
};

void TestCommandInput::init()
{
    m_server = new FakeHttpServer(FakeHttpServer::Http);
    m_window = new CommandWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void TestCommandInput::cleanup()
{
    delete m_window;
    m_window = nullptr;
    delete m_server;
    m_server = nullptr;
    QtApplication::instance()->showBusyScreen(false);
    QVERIFY(!Kalvex::CommandInputGuard::isActive());
}

bool TestCommandInput::giveKeyboardTo(QWidget *field)
{
    field->setFocus();
    return QTest::qWaitForWindowActive(m_window) && field->hasFocus();
}

void TestCommandInput::startWork(Work work, bool byClick)
{
    FakeHttpServer *server = m_server;
    switch (work) {
    case Work::BusyScreenLoop:
        m_window->work = [] {
            QtApplication::instance()->showBusyScreen(true);
            loopFor(300);
            QtApplication::instance()->showBusyScreen(false);
        };
        break;
    case Work::ServerWait:
        // Held back until the user has acted, so the input comes during the wait however slow
        // the machine is.
        server->setDefaultReply(FakeReply::ok("done").heldUntilReleased());
        m_window->work = [server] {
            QString error;
            Kalvex::runQNetworkRequest(server->url(QStringLiteral("/work")), QUrlQuery(), true,
                                       &error, nullptr, 5000, false, Kalvex::HttpGet);
        };
        break;
    case Work::LoopStartedByClick:
        m_window->work = [] { loopFor(300); };
        break;
    }
    if (byClick)
        UserDuringWork::click(m_window->go);
    else
        m_window->run();
}

void TestCommandInput::inputDuringWorkIsDropped_data()
{
    QTest::addColumn<Work>("work");
    QTest::addColumn<bool>("byClick");
    QTest::addColumn<Input>("input");

    const QList<QPair<const char *, Input>> inputs = {
        {"click", Input::Click},       {"double click", Input::DoubleClick},
        {"Return", Input::ReturnKey},  {"Return in a field", Input::ReturnInField},
        {"shortcut", Input::Shortcut},
        {"wheel", Input::Wheel},       {"close", Input::CloseWindow},
        {"input-method text", Input::InputMethodText}};
    for (const auto &input : inputs) {
        // Work started by a timer or another program part has only the busy screen and the
        // blocking wait to keep input out; work started by a click has its click as well.
        QTest::addRow("busy screen, by timer, %s", input.first)
            << Work::BusyScreenLoop << false << input.second;
        QTest::addRow("server wait, by timer, %s", input.first)
            << Work::ServerWait << false << input.second;
        QTest::addRow("busy screen, by click, %s", input.first)
            << Work::BusyScreenLoop << true << input.second;
        QTest::addRow("loop without busy screen, by click, %s", input.first)
            << Work::LoopStartedByClick << true << input.second;
    }
}

void TestCommandInput::inputDuringWorkIsDropped()
{
    QFETCH(Work, work);
    QFETCH(bool, byClick);
    QFETCH(Input, input);

    CommandWindow *window = m_window;
    FakeHttpServer *server = m_server;
    UserDuringWork user;
    const auto waiting = [window, server, work] {
        return window->working && (work != Work::ServerWait || server->requestCount() > 0);
    };
    user.when(waiting, [window, server, input] {
        switch (input) {
        case Input::Click:
            UserDuringWork::click(window->go);
            break;
        case Input::DoubleClick:
            UserDuringWork::doubleClick(window->go);
            break;
        case Input::ReturnKey:
            UserDuringWork::pressKey(window->go, Qt::Key_Return);
            break;
        case Input::ReturnInField:
            window->field->setFocus();
            UserDuringWork::pressKey(window->field, Qt::Key_Return);
            break;
        case Input::Shortcut:
            UserDuringWork::pressKey(window->go, Qt::Key_G, Qt::ControlModifier);
            break;
        case Input::Wheel:
            UserDuringWork::wheel(window->spin);
            break;
        case Input::CloseWindow:
            UserDuringWork::closeWindow(window);
            break;
        case Input::InputMethodText:
            window->field->setFocus();
            UserDuringWork::commitText(window->field, QStringLiteral("日本"));
            break;
        }
        server->releaseHeldReplies();
    });
    startWork(work, byClick);
    QCOMPARE(user.done(), 1);
    QCOMPARE(m_window->runs, 1);
    QCOMPARE(m_window->changes, 0);
    QCOMPARE(m_window->field->text(), QString());
    QVERIFY(m_window->isVisible());
    QVERIFY(!QtApplication::instance()->busyScreen());

    // Once the work is over the window takes the same input again.
    m_window->work = nullptr;
    UserDuringWork::click(m_window->go);
    QCOMPARE(m_window->runs, 2);
    UserDuringWork::wheel(m_window->spin);
    QCOMPARE(m_window->changes, 1);
    m_window->field->setFocus();
    UserDuringWork::commitText(m_window->field, QStringLiteral("日本"));
    QCOMPARE(m_window->field->text(), QStringLiteral("日本"));
}

void TestCommandInput::queuedInputIsDroppedWhenTheWorkEnds_data()
{
    QTest::addColumn<QueuedWork>("work");
    QTest::addColumn<bool>("byClick");
    QTest::addColumn<int>("runs");
    // The work lets no events through: a tap made meanwhile waits in the queue until the work
    // is over. Made during a wait it is dropped; made during plain work it is a click of the
    // user's, as in any Qt program (the button is not marked).
    QTest::newRow("busy screen, by timer") << QueuedWork::BusyScreen << false << 1;
    QTest::newRow("busy screen, by click") << QueuedWork::BusyScreen << true << 1;
    QTest::newRow("database, by timer") << QueuedWork::Database << false << 1;
    QTest::newRow("database, by click") << QueuedWork::Database << true << 1;
    QTest::newRow("plain work, by click") << QueuedWork::Plain << true << 2;
}

void TestCommandInput::queuedInputIsDroppedWhenTheWorkEnds()
{
    QFETCH(QueuedWork, work);
    QFETCH(bool, byClick);
    QFETCH(int, runs);

    int ran = 0;
    connect(m_window->plain, &QPushButton::clicked, m_window, [&ran, work] {
        if (++ran == 1)
            workLettingNoEventsThrough(work);
    });
    UserDuringWork user;
    if (byClick) {
        user.tapAt(0, m_window->plain);
        user.tapAt(200, m_window->plain);
    } else {
        user.tapAt(200, m_window->plain);
    }
    user.play();
    if (!byClick) {
        QThread::msleep(50);
        m_window->plain->click();
    }
    QVERIFY2(user.finishPlaying(), "the taps were not taken");
    QCOMPARE(ran, runs);
}

void TestCommandInput::queuedInputMethodTextIsDroppedWhenTheWaitEnds_data()
{
    QTest::addColumn<QueuedWork>("work");
    QTest::addColumn<QString>("kept");
    // The work, started by a timer, lets no events through for 400 ms: text that an input
    // method commits meanwhile comes in after it. It carries no time stamp; what comes in as
    // a wait ends is taken as made during it, text committed a while later is the user's.
    QTest::newRow("busy screen") << QueuedWork::BusyScreen << QStringLiteral("ü");
    QTest::newRow("database") << QueuedWork::Database << QStringLiteral("ü");
    QTest::newRow("plain work") << QueuedWork::Plain << QStringLiteral("éü");
}

void TestCommandInput::queuedInputMethodTextIsDroppedWhenTheWaitEnds()
{
    QFETCH(QueuedWork, work);
    QFETCH(QString, kept);

    QLineEdit *field = m_window->field;
    QVERIFY(giveKeyboardTo(field));
    UserDuringWork user;
    user.commitTextAt(200, field, QStringLiteral("é"));
    user.commitTextAt(1000, field, QStringLiteral("ü"));
    // The plan's clock starts with the work, however late its timer comes.
    m_window->work = [work, &user] {
        user.play();
        workLettingNoEventsThrough(work);
    };
    QTimer::singleShot(50, m_window, [this] { m_window->run(); });
    QTRY_VERIFY2_WITH_TIMEOUT(m_window->runs > 0, "the work did not start", TestBudgets::ComingMs);
    QVERIFY2(user.finishPlaying(), "the text was not taken");
    QCOMPARE(field->text(), kept);
}

void TestCommandInput::typedAheadKeysSurviveALaterWait()
{
    // Keys typed during plain work before a database wait are the user's; keys typed during
    // the wait are dropped, although both come in only after the wait.
    QLineEdit *edit = m_window->field;
    QVERIFY(giveKeyboardTo(edit));
    m_window->work = [] {
        QThread::msleep(300);
        Kalvex::CommandInputGuard::waitOnDatabase();
        QThread::msleep(300);
    };
    UserDuringWork user;
    user.keyAt(100, Qt::Key_A, QStringLiteral("a"));
    user.keyAt(150, Qt::Key_B, QStringLiteral("b"));
    user.keyAt(450, Qt::Key_C, QStringLiteral("c"));
    user.keyAt(800, Qt::Key_D, QStringLiteral("d"));
    user.play();
    QTimer::singleShot(0, m_window, [this] { m_window->run(); });
    QVERIFY2(user.finishPlaying(), "the keys were not taken");
    QCOMPARE(edit->text(), QStringLiteral("abd"));
}

void TestCommandInput::waitInADialogOfAWaitingCommandDropsItsInput()
{
    // The command waited on the database and then opened a dialog. A command of the dialog
    // that waits on the database in turn keeps the dialog closed to input as well: a tap made
    // meanwhile is dropped when it comes in.
    CommandWindow inner;
    int ran = 0;
    bool tappedDuringWait = false;
    connect(inner.plain, &QPushButton::clicked, &inner, [&] {
        if (++ran > 1)
            return;
        Kalvex::CommandInputGuard::waitOnDatabase();
        // The second tap is made while the statement waits, however late the first came in:
        // a moment after the wait began (input made at its very start counts as made before
        // it), and the wait lasts until the tap is queued.
        UserDuringWork again;
        again.tapAt(100, inner.plain);
        again.play();
        tappedDuringWait = again.finishQueueing();
    });
    bool shown = false;
    bool played = false;
    m_window->work = [&] {
        Kalvex::CommandInputGuard::waitOnDatabase();
        inner.show();
        shown = QTest::qWaitForWindowExposed(&inner);
        if (!shown)
            return;
        UserDuringWork user;
        user.tapAt(0, inner.plain);
        user.play();
        played = user.finishPlaying();
        inner.hide();
    };
    UserDuringWork::click(m_window->go);
    QVERIFY2(shown, "the dialog was not shown");
    QVERIFY2(played, "the first tap was not taken");
    QVERIFY2(tappedDuringWait, "the second tap was not made");
    QCOMPARE(ran, 1);
}

void TestCommandInput::boxesOfTheWorkTakeInput()
{
    // A box that the work opens takes clicks while the window behind it does not.
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    UserDuringWork user;
    CommandWindow *window = m_window;
    m_window->work = [&answer] {
        QtApplication::instance()->showBusyScreen(true);
        answer = QMessageBox::question(nullptr, QStringLiteral("Go on?"), QStringLiteral("Go on?"));
        QtApplication::instance()->showBusyScreen(false);
    };
    user.when([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); },
              [window] {
                  auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                  // Modal or not, the window behind the box stays closed to input.
                  window->setWindowModality(Qt::NonModal);
                  UserDuringWork::click(window->go);
                  UserDuringWork::click(box->button(QMessageBox::Yes));
              });
    UserDuringWork::click(m_window->go);
    QCOMPARE(user.done(), 1);
    QCOMPARE(answer, QMessageBox::Yes);
    QCOMPARE(m_window->runs, 1);
}

void TestCommandInput::nestedWorkKeepsTheOuterWindowsClosed()
{
    // A dialog opened by the work takes input; a command run from it closes it in turn,
    // and the outer window stays closed until the outer work is over.
    UserDuringWork user;
    CommandWindow *outer = m_window;
    CommandWindow inner;
    int innerWorkRuns = 0;
    inner.work = [&innerWorkRuns] {
        ++innerWorkRuns;
        QtApplication::instance()->showBusyScreen(true);
        loopFor(200);
        QtApplication::instance()->showBusyScreen(false);
    };
    m_window->work = [&inner] {
        inner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&inner));
        loopFor(800);
        inner.hide();
    };
    user.when([&inner] { return inner.isVisible(); },
              [&inner] { UserDuringWork::click(inner.go); });
    user.when([&inner] { return inner.working; }, [&inner, outer] {
        UserDuringWork::click(inner.go);
        UserDuringWork::click(outer->go);
    });
    UserDuringWork::click(m_window->go);
    QCOMPARE(user.done(), 2);
    QCOMPARE(innerWorkRuns, 1);
    QCOMPARE(m_window->runs, 1);
}

void TestCommandInput::repeatedInputRunsACommandOnce_data()
{
    QTest::addColumn<Input>("input");
    QTest::addColumn<int>("repeats");
    QTest::newRow("double click on a button") << Input::DoubleClick << 1;
    QTest::newRow("held-down Return") << Input::ReturnKey << 5;
    // The field leaves Return to the dialog, which clicks its default button.
    QTest::newRow("held-down Return in a field") << Input::ReturnInField << 5;
    QTest::newRow("held-down shortcut") << Input::Shortcut << 5;
}

void TestCommandInput::repeatedInputRunsACommandOnce()
{
    QFETCH(Input, input);
    QFETCH(int, repeats);

    // The command is marked to run once; a quick command is over before the second click
    // comes, and it still runs once.
    if (input == Input::ReturnInField)
        QVERIFY(giveKeyboardTo(m_window->field));
    if (input == Input::DoubleClick)
        UserDuringWork::doubleClick(m_window->go);
    else if (input == Input::ReturnKey || input == Input::ReturnInField)
        UserDuringWork::holdKey(m_window->go, Qt::Key_Return, repeats);
    else
        UserDuringWork::holdKey(m_window->go, Qt::Key_G, repeats, Qt::ControlModifier);
    QCOMPARE(m_window->runs, 1);

    // Two separate presses are two commands.
    if (input == Input::DoubleClick) {
        // Clicking again only after the double-click time: a click of its own.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        UserDuringWork::click(m_window->go);
    } else if (input == Input::ReturnKey || input == Input::ReturnInField) {
        UserDuringWork::pressKey(m_window->go, Qt::Key_Return);
    } else {
        UserDuringWork::pressKey(m_window->go, Qt::Key_G, Qt::ControlModifier);
    }
    QCOMPARE(m_window->runs, 2);
}

void TestCommandInput::doubleClickLeavesTheBoxItOpenedAlone_data()
{
    QTest::addColumn<bool>("marked");
    // When the second press comes, counted from the first press: 0 as soon as the box is there.
    QTest::addColumn<int>("secondPressAtMs");
    QTest::newRow("double click") << false << 0;
    QTest::newRow("double click on a command marked to run once") << true << 0;
    QTest::newRow("second press within the double-click time") << false << 600;
}

void TestCommandInput::doubleClickLeavesTheBoxItOpenedAlone()
{
    QFETCH(bool, marked);
    QFETCH(int, secondPressAtMs);

    // The command asks before it sends; its box opens with OK where the pointer is. A slow
    // machine takes a while to show the box: a long double-click time lets the second click
    // still come within it.
    QStyleHints *hints = QGuiApplication::styleHints();
    const int doubleClickMs = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(1000);
    const auto restore = qScopeGuard([=] { hints->setMouseDoubleClickInterval(doubleClickMs); });
    if (marked)
        Kalvex::RunsOnceCommand::mark(m_window->plain);
    QPointer<QMessageBox> box;
    int answer = -1;
    connect(m_window->plain, &QPushButton::clicked, m_window, [&] {
        QMessageBox question(QMessageBox::Question, QStringLiteral("Proceed"),
                             QStringLiteral("I will now send a test."),
                             QMessageBox::Ok | QMessageBox::Cancel, m_window);
        box = &question;
        answer = question.exec();
    });
    UserDuringWork user;
    bool openAfterTheSecondClick = false;
    qint64 boxLateMs = -1;
    int latestMs = 0;
    const QPoint pointer = m_window->plain->mapToGlobal(m_window->plain->rect().center());
    user.when([&] { return box && box->isVisible(); }, [&] {
        // The second press comes at its moment within the double-click time of the first; a
        // box that appears after that moment leaves nothing to test.
        const qint64 firstPress = UserDuringWork::lastPressAt();
        const qint64 shownAfterMs = qint64(UserDuringWork::now()) - firstPress;
        latestMs = secondPressAtMs > 0 ? secondPressAtMs : hints->mouseDoubleClickInterval() - 200;
        if (shownAfterMs > latestMs) {
            boxLateMs = shownAfterMs;
            box->reject();
            return;
        }
        QWidget *ok = box->button(QMessageBox::Ok);
        box->move(box->pos() + pointer - ok->mapToGlobal(ok->rect().center()));
        const qint64 dueInMs = firstPress + secondPressAtMs - qint64(UserDuringWork::now());
        if (dueInMs > 0)
            QThread::msleep(ulong(dueInMs));
        UserDuringWork::clickAgainOn(box);
        QCoreApplication::processEvents();
        openAfterTheSecondClick = box && box->isVisible();
        // A reader's pause, then a click of the user's own.
        user.when([] { return true; }, [&] {
            QThread::msleep(ulong(hints->mouseDoubleClickInterval()));
            UserDuringWork::click(box->button(QMessageBox::Ok));
        });
    });
    UserDuringWork::click(m_window->plain);
    if (boxLateMs >= 0)
        QFAIL(qPrintable(QStringLiteral("the box took %1 ms to appear, after the second press was "
                                        "due (%2 ms after the first)")
                             .arg(boxLateMs)
                             .arg(latestMs)));
    QCOMPARE(user.done(), 2);
    QVERIFY2(openAfterTheSecondClick, "the second click answered the box it opened");
    QCOMPARE(answer, int(QMessageBox::Ok));
    QCOMPARE(m_window->counted, 1);
}

void TestCommandInput::markedCommandRunsOnceFromQuickTaps_data()
{
    QTest::addColumn<QList<int>>("taps");
    QTest::addColumn<int>("runs");
    QTest::newRow("double click") << QList<int>{0, 150} << 1;
    QTest::newRow("triple click") << QList<int>{0, 150, 300} << 1;
    QTest::newRow("two clicks after a pause") << QList<int>{0, 900} << 2;
}

void TestCommandInput::markedCommandRunsOnceFromQuickTaps()
{
    QFETCH(QList<int>, taps);
    QFETCH(int, runs);

    UserDuringWork user;
    for (int at : taps)
        user.tapAt(at, m_window->go);
    user.play();
    QVERIFY2(user.finishPlaying(), "the taps were not taken");
    QCOMPARE(m_window->runs, runs);
}

void TestCommandInput::everyTapCounts_data()
{
    QTest::addColumn<int>("taps");
    QTest::addColumn<int>("gapMs");
    QTest::newRow("two taps 150 ms apart") << 2 << 150;
    QTest::newRow("four taps 150 ms apart") << 4 << 150;
    QTest::newRow("four taps 300 ms apart") << 4 << 300;
}

void TestCommandInput::everyTapCounts()
{
    QFETCH(int, taps);
    QFETCH(int, gapMs);

    // A button that is not marked counts each tap, however quick, as in any Qt program.
    UserDuringWork user;
    for (int i = 0; i < taps; ++i)
        user.tapAt(i * gapMs, m_window->plain);
    user.play();
    QVERIFY2(user.finishPlaying(), "the taps were not taken");
    QCOMPARE(m_window->counted, taps);
}

void TestCommandInput::calendarArrowMovesOnEveryClick()
{
    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2024, 3, 15));
    calendar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&calendar));
    auto *next = calendar.findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth"));
    QVERIFY(next);
    UserDuringWork user;
    user.tapAt(0, next);
    user.tapAt(150, next);
    user.play();
    QVERIFY2(user.finishPlaying(), "the clicks were not taken");
    QCOMPARE(calendar.monthShown(), 5);
}

void TestCommandInput::typedAheadKeysAllArriveBehindASlowHandler()
{
    // Each change takes 30 ms of plain work; ten keys typed in a burst all arrive, in order.
    QLineEdit *edit = m_window->field;
    connect(edit, &QLineEdit::textChanged, edit, [] { QThread::msleep(30); });
    QVERIFY(giveKeyboardTo(edit));
    const QString typed = QStringLiteral("abcdefghij");
    UserDuringWork user;
    for (int i = 0; i < typed.size(); ++i)
        user.keyAt(i * 10, Qt::Key(Qt::Key_A + i), typed.mid(i, 1));
    user.play();
    QVERIFY2(user.finishPlaying(), "the keys were not taken");
    QCOMPARE(edit->text(), typed);
}

void TestCommandInput::heldReturnRepeatsInAMultiLineField()
{
    auto *text = new QPlainTextEdit(m_window);
    m_window->layout()->addWidget(text);
    text->show();
    QVERIFY(giveKeyboardTo(text));
    const int repeats = 20;
    UserDuringWork user;
    user.holdKeyAt(0, Qt::Key_Return, QStringLiteral("\r"), repeats, 33);
    user.play();
    QVERIFY2(user.finishPlaying(), "the key was not taken");
    QCOMPARE(text->toPlainText(), QString(repeats + 1, QLatin1Char('\n')));
    QCOMPARE(m_window->runs, 0);
}

void TestCommandInput::dropDuringWorkIsRefused()
{
    Kalvex::DropableFrame frame;
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QTemporaryFile file;
    QVERIFY(file.open());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file.fileName())});

    bool taken = true;
    m_window->work = [&] {
        QtApplication::instance()->showBusyScreen(true);
        taken = UserDuringWork::drop(&frame, &data);
        QtApplication::instance()->showBusyScreen(false);
    };
    m_window->run();
    QVERIFY(!taken);
    QVERIFY(frame.attachmentPaths().isEmpty());

    // Outside work the frame takes it.
    QVERIFY(UserDuringWork::drop(&frame, &data));
    QCOMPARE(frame.attachmentPaths().size(), 1);
}

void TestCommandInput::busyScreenStaysUpWhileItsCommandRuns_data()
{
    QTest::addColumn<bool>("closeButton");
    QTest::newRow("Escape") << false;
    QTest::newRow("close button") << true;
}

void TestCommandInput::busyScreenStaysUpWhileItsCommandRuns()
{
    QFETCH(bool, closeButton);

    QtApplication::instance()->showBusyScreen(true);
    QWidget *busy = QtApplication::instance()->busyScreen();
    QVERIFY(busy);
    QVERIFY(QTest::qWaitForWindowExposed(busy));
    if (closeButton)
        UserDuringWork::closeWindow(busy);
    else
        UserDuringWork::pressKey(busy, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCOMPARE(QtApplication::instance()->busyScreen(), busy);
    QVERIFY(busy->isVisible());
    QVERIFY(Kalvex::CommandInputGuard::isActive());
}

void TestCommandInput::typingIsNotDisturbed()
{
    // Held-down keys that start nothing keep repeating, also while nothing works.
    QLineEdit *edit = m_window->field;
    QVERIFY(giveKeyboardTo(edit));
    const int repeats = 4;
    UserDuringWork::holdKey(edit, Qt::Key_A, repeats);
    QCOMPARE(edit->text(), QString(repeats + 1, QLatin1Char('a')));
    QCOMPARE(m_window->runs, 0);
}

// The window system's clock falls behind the program's (a remote display). The program follows
// it once ten pieces of input over two seconds have shown it; Qt hands each key press on to the
// shortcuts, the window and the field, and the press is still one piece of input. Until the
// clock is followed, a key typed just after a wait reads as typed during it.
void TestCommandInput::eachKeyCountsOnceForTheInputClock()
{
    QLineEdit *field = m_window->field;
    QVERIFY(giveKeyboardTo(field));
    QWindow *window = m_window->windowHandle();
    using Sync = QWindowSystemInterface::SynchronousDelivery;
    const auto typeKey = [window](Qt::Key key, const QString &text, qint64 behindMs) {
        const auto stamp = [behindMs] { return ulong(qint64(UserDuringWork::now()) - behindMs); };
        QWindowSystemInterface::handleKeyEvent<Sync>(window, stamp(), QEvent::KeyPress, key,
                                                     Qt::NoModifier, text);
        QWindowSystemInterface::handleKeyEvent<Sync>(window, stamp(), QEvent::KeyRelease, key,
                                                     Qt::NoModifier, text);
        QCoreApplication::processEvents();
    };
    // Early by more than any wait in the queue: the rows before taught the clock the queue's
    // shortest wait, and a first key held up longer than it was early would read as held-up
    // input, whose difference the clock would follow instead of the window system's lag.
    const qint64 earlyMs = 1000;
    // A wait long enough that a key typed after it, read on the clock before it followed,
    // reads as made during it.
    const auto waitThenType = [&typeKey, earlyMs](Qt::Key key, const QString &text, qint64 behindMs) {
        const int wait = Kalvex::CommandInputGuard::begin();
        loopFor(int(behindMs + earlyMs) + 500);
        Kalvex::CommandInputGuard::end(wait);
        typeKey(key, text, behindMs);
    };

    // The clocks keep pace; a key stamped early shows the smallest difference yet, which the
    // clock takes at once, so that what follows is counted from here.
    typeKey(Qt::Key_X, QStringLiteral("x"), -earlyMs);
    // Then the window system's clock falls behind: three keys over more than two seconds are
    // six pieces of input, too few to follow it.
    const qint64 behindMs = 1500;
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            loopFor(1200);
        typeKey(Qt::Key_A, QStringLiteral("a"), behindMs);
    }
    QCOMPARE(field->text(), QStringLiteral("xaaa"));
    waitThenType(Qt::Key_B, QStringLiteral("b"), behindMs);
    QVERIFY2(field->text() == QStringLiteral("xaaa"),
             "the input clock followed the window system's after six pieces of input");

    // After a pause (long enough that keys typed then read as typed after the wait, on the
    // clock not yet followed), two keys more make ten pieces: the clock follows, and a key
    // typed just after a wait is kept.
    loopFor(int(behindMs + earlyMs) + 200);
    typeKey(Qt::Key_C, QStringLiteral("c"), behindMs);
    typeKey(Qt::Key_C, QStringLiteral("c"), behindMs);
    waitThenType(Qt::Key_D, QStringLiteral("d"), behindMs);
    QCOMPARE(field->text(), QStringLiteral("xaaaccd"));
}

// A command works longer than the double-click time, then opens a window; the user reads it
// and clicks in it. Each such click counts, however soon after the window appeared the program
// takes it: a loaded machine shows the window late, and the user's hand is no quicker for it.
void TestCommandInput::windowOpenedAfterLongWorkTakesTheUsersClick()
{
    QStyleHints *hints = QGuiApplication::styleHints();
    const int doubleClickMs = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(100);
    const auto restore = qScopeGuard([=] { hints->setMouseDoubleClickInterval(doubleClickMs); });
    std::unique_ptr<QDialog> opened;
    QPushButton *answer = nullptr;
    connect(m_window->plain, &QPushButton::clicked, m_window, [&] {
        QThread::msleep(ulong(hints->mouseDoubleClickInterval() + 50));
        opened = std::make_unique<QDialog>();
        answer = new QPushButton(QStringLiteral("Close"), opened.get());
        connect(answer, &QPushButton::clicked, opened.get(), &QDialog::accept);
        opened->resize(200, 80);
        opened->show();
    });
    // A click made in the millisecond the window appeared could be taken for one made before
    // it, and was lost in a few runs out of many: the command runs a number of times.
    const int runs = 12;
    int taken = 0;
    for (int i = 0; i < runs; ++i) {
        UserDuringWork::click(m_window->plain);
        QVERIFY(opened && opened->isVisible());
        UserDuringWork::click(answer);
        if (!opened->isVisible())
            ++taken;
        opened.reset();
    }
    QCOMPARE(m_window->counted, runs);
    QCOMPARE(taken, runs);
}

TARN_QTAPP_TEST_MAIN(TestCommandInput)
#include "tst_CommandInput.moc"
