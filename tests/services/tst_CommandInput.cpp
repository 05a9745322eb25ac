#include "CommandInputGuard.h"
#include "FakeHttpServer.h"
#include "HttpRequestRunner.h"
#include "QtAppTestMain.h"
#include "UserDuringWork.h"

#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>
#include <QtTest>

using Kalvex::QtApplication;

namespace {

// A window with one command on a button, a shortcut and the default button, and a spin box
// whose changes count as commands too.
class CommandWindow : public QDialog
{
public:
    CommandWindow()
    {
        auto *layout = new QVBoxLayout(this);
        go = new QPushButton(QStringLiteral("Go!"), this);
        go->setDefault(true);
        spin = new QSpinBox(this);
        spin->setRange(0, 100);
        spin->setValue(50);
        layout->addWidget(go);
        layout->addWidget(spin);
        auto *shortcut = new QAction(this);
        shortcut->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_G));
        addAction(shortcut);
        connect(go, &QPushButton::clicked, this, &CommandWindow::run);
        connect(shortcut, &QAction::triggered, this, &CommandWindow::run);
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
    QSpinBox *spin = nullptr;
    std::function<void()> work;
    int runs = 0;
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
enum class Input { Click, DoubleClick, ReturnKey, Shortcut, Wheel, CloseWindow };

} // namespace

Q_DECLARE_METATYPE(Work)
Q_DECLARE_METATYPE(Input)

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
    void repeatedInputRunsACommandOnce_data();
    void repeatedInputRunsACommandOnce();
    void typingIsNotDisturbed();

private:
    void startWork(Work work, bool byClick);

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
        {"Return", Input::ReturnKey},  {"shortcut", Input::Shortcut},
        {"wheel", Input::Wheel},       {"close", Input::CloseWindow}};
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
        case Input::Shortcut:
            UserDuringWork::pressKey(window->go, Qt::Key_G, Qt::ControlModifier);
            break;
        case Input::Wheel:
            UserDuringWork::wheel(window->spin);
            break;
        case Input::CloseWindow:
            UserDuringWork::closeWindow(window);
            break;
        }
        server->releaseHeldReplies();
    });
    startWork(work, byClick);
    QCOMPARE(user.done(), 1);
    QCOMPARE(m_window->runs, 1);
    QCOMPARE(m_window->changes, 0);
    QVERIFY(m_window->isVisible());
    QVERIFY(!QtApplication::instance()->busyScreen());

    // Once the work is over the window takes the same input again.
    m_window->work = nullptr;
    UserDuringWork::click(m_window->go);
    QCOMPARE(m_window->runs, 2);
    UserDuringWork::wheel(m_window->spin);
    QCOMPARE(m_window->changes, 1);
}

void TestCommandInput::queuedInputIsDroppedWhenTheWorkEnds_data()
{
    QTest::addColumn<bool>("busyScreen");
    QTest::addColumn<bool>("byClick");
    QTest::newRow("busy screen, by timer") << true << false;
    QTest::newRow("busy screen, by click") << true << true;
    QTest::newRow("no busy screen, by click") << false << true;
}

void TestCommandInput::queuedInputIsDroppedWhenTheWorkEnds()
{
    QFETCH(bool, busyScreen);
    QFETCH(bool, byClick);

    // The work lets no events through: the click made meanwhile waits in the queue until the
    // work is over, where it would start the command again.
    UserDuringWork user;
    CommandWindow *window = m_window;
    m_window->work = [&user, window, busyScreen] {
        if (busyScreen)
            QtApplication::instance()->showBusyScreen(true);
        user.whenEventsRun([window] { UserDuringWork::click(window->go); });
        QThread::msleep(100);
        if (busyScreen)
            QtApplication::instance()->showBusyScreen(false);
    };
    if (byClick)
        UserDuringWork::click(m_window->go);
    else
        m_window->run();
    QCoreApplication::processEvents();
    QCOMPARE(user.done(), 1);
    QCOMPARE(m_window->runs, 1);
}

void TestCommandInput::boxesOfTheWorkTakeInput()
{
    // A box that the work opens takes clicks while the window behind it does not.
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    UserDuringWork user;
    CommandWindow *window = m_window;
    m_window->work = [&answer] {
        QtApplication::instance()->showBusyScreen(true);
        QtApplication::instance()->setBusyScreenVisible(false);
        answer = QMessageBox::question(nullptr, QStringLiteral("Go on?"), QStringLiteral("Go on?"));
        QtApplication::instance()->setBusyScreenVisible(true);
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
    QTest::newRow("held-down shortcut") << Input::Shortcut << 5;
}

void TestCommandInput::repeatedInputRunsACommandOnce()
{
    QFETCH(Input, input);
    QFETCH(int, repeats);

    // A quick command is over before the second click comes; it still runs once.
    if (input == Input::DoubleClick)
        UserDuringWork::doubleClick(m_window->go);
    else if (input == Input::ReturnKey)
        UserDuringWork::holdKey(m_window->go, Qt::Key_Return, repeats);
    else
        UserDuringWork::holdKey(m_window->go, Qt::Key_G, repeats, Qt::ControlModifier);
    QCOMPARE(m_window->runs, 1);

    // Two separate presses are two commands.
    if (input == Input::DoubleClick) {
        UserDuringWork::click(m_window->go);
    } else if (input == Input::ReturnKey) {
        UserDuringWork::pressKey(m_window->go, Qt::Key_Return);
    } else {
        UserDuringWork::pressKey(m_window->go, Qt::Key_G, Qt::ControlModifier);
    }
    QCOMPARE(m_window->runs, 2);
}

void TestCommandInput::typingIsNotDisturbed()
{
    // Held-down keys that start nothing keep repeating, also while nothing works.
    auto *edit = new QLineEdit(m_window);
    m_window->layout()->addWidget(edit);
    edit->show();
    edit->setFocus();
    const int repeats = 4;
    UserDuringWork::holdKey(edit, Qt::Key_A, repeats);
    QCOMPARE(edit->text(), QString(repeats + 1, QLatin1Char('a')));
    QCOMPARE(m_window->runs, 0);
}

TARN_QTAPP_TEST_MAIN(TestCommandInput)
#include "tst_CommandInput.moc"
