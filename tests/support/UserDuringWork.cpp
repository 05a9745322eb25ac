#include "UserDuringWork.h"

#include "FakeHttpServer.h"
#include "FixtureThreadStart.h"
#include "WindowAppearances.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollArea>
#include <QStyleHints>
#include <QTableView>
#include <QTabletEvent>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>

namespace {

using Sync = QWindowSystemInterface::SynchronousDelivery;
using Async = QWindowSystemInterface::AsynchronousDelivery;

// A user acts on a window once it is on screen. A window just shown is not yet where and as
// large as its widgets say: the window system may still report the size it had before it was
// laid out (a box of 100x30 whose button has no height), and a click would land on nothing.
void waitUntilOnScreen(QWindow *window)
{
    if (window->isExposed() || !window->isVisible() || QThread::currentThread() != qApp->thread())
        return;
    QPointer<QWindow> shown(window);
    if (!QTest::qWaitFor([&shown] { return !shown || shown->isExposed() || !shown->isVisible(); },
                         TestBudgets::ComingMs))
        qWarning("UserDuringWork: the window \"%s\" did not come on screen within %d ms; the input "
                 "goes to it as it stands",
                 qPrintable(window->title()), TestBudgets::ComingMs);
    if (!shown)
        qFatal("UserDuringWork: the window went away while it was coming on screen");
}

// The widget's window, on screen: what is placed in it is measured only after this.
QWindow *windowOf(QWidget *widget)
{
    QWindow *window = widget->window()->windowHandle();
    if (!window)
        qFatal("UserDuringWork: the widget's window is not shown");
    waitUntilOnScreen(window);
    return window;
}

// A widget in a scrolled area is scrolled into sight first, as a user does before a click.
void scrollIntoSight(QWidget *widget)
{
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(parent))
            area->ensureWidgetVisible(widget);
}

QPoint centreInWindow(QWidget *widget)
{
    return widget->mapTo(widget->window(), widget->rect().center());
}

// The last press (a click, a tap, a planned tap), for telling a click of its own from the
// second half of a double click, and a click on a window that the user must read first.
qint64 lastPressStamp = -1;
QPoint lastPressGlobal;
QPointer<QWindow> lastPressWindow;

void notePress(QWindow *window, qint64 stamp, const QPoint &global)
{
    lastPressStamp = stamp;
    lastPressGlobal = global;
    lastPressWindow = window;
}

int doubleClickMs()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

// How long the user still reads window before pressing on it at moment: a window is read for
// the double-click time from when it appeared, and again after a press on another window.
qint64 readingLeft(const QWindow *window, qint64 moment)
{
    qint64 readFrom = WindowAppearances::shownAt(window);
    if (lastPressStamp >= 0 && window != lastPressWindow)
        readFrom = qMax(readFrom, lastPressStamp);
    if (readFrom < 0)
        return 0;
    return qMax<qint64>(0, readFrom + doubleClickMs() - moment);
}

void sendMouse(QWindow *window, const QPoint &local, QEvent::Type type, Qt::MouseButtons buttons,
               Qt::MouseButton button, ulong stamp = UserDuringWork::now())
{
    QWindowSystemInterface::handleMouseEvent<Sync>(window, stamp, local,
                                                   window->mapToGlobal(local), buttons, button,
                                                   type);
}

void pressAndRelease(QWindow *window, const QPoint &local, Qt::MouseButton button)
{
    // The press noted is the press sent, to the millisecond: the next click's pause is
    // measured from it as the program measures a double click.
    const ulong pressedAt = UserDuringWork::now();
    notePress(window, qint64(pressedAt), window->mapToGlobal(local));
    sendMouse(window, local, QEvent::MouseButtonPress, button, button, pressedAt);
    sendMouse(window, local, QEvent::MouseButtonRelease, Qt::NoButton, button);
}

// The pointer reaches local in window as a press of its own: the user has read the window,
// and the press is no second half of a double click.
void approach(QWindow *window, const QPoint &local)
{
    QThread::msleep(ulong(readingLeft(window, qint64(UserDuringWork::now()))));
    const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    if (qint64(UserDuringWork::now()) - lastPressStamp < doubleClickMs()
        && (window->mapToGlobal(local) - lastPressGlobal).manhattanLength() <= 2 * distance) {
        const QPoint away = local + QPoint(3 * distance + 1, 0);
        sendMouse(window, away, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
        sendMouse(window, local, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    }
}

// The pointer reaches local in window and presses there: the moment of the press, noted as
// the last press, for the caller to stamp the press with.
ulong pressOfItsOwn(QWindow *window, const QPoint &local)
{
    approach(window, local);
    const ulong pressedAt = UserDuringWork::now();
    notePress(window, qint64(pressedAt), window->mapToGlobal(local));
    return pressedAt;
}

void clickOfItsOwn(QWindow *window, const QPoint &local, Qt::MouseButton button = Qt::LeftButton)
{
    approach(window, local);
    pressAndRelease(window, local, button);
}

// Two presses and releases in quick succession; Qt reports the second press as a double click
// as well.
void doubleClickOfItsOwn(QWindow *window, const QPoint &local)
{
    clickOfItsOwn(window, local);
    pressAndRelease(window, local, Qt::LeftButton);
}

// The centre of a view's item in its window, the item scrolled into sight first (a tree opens
// its parents).
QPoint itemInWindow(QAbstractItemView *view, const QModelIndex &index)
{
    scrollIntoSight(view);
    view->scrollTo(index);
    QWidget *viewport = view->viewport();
    return viewport->mapTo(viewport->window(), view->visualRect(index).center());
}

void sendKey(QWindow *window, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers,
             bool repeat)
{
    const char ascii = QTest::keyToAscii(key);
    QString text = ascii && !(modifiers & Qt::ControlModifier) ? QString(QChar(ascii)) : QString();
    // A letter's key with Shift types its capital.
    if (modifiers & Qt::ShiftModifier)
        text = text.toUpper();
    // The window system's key goes to the shortcuts first, then to the focus widget.
    QWindowSystemInterface::handleKeyEvent<Sync>(window, UserDuringWork::now(), type, key,
                                                 modifiers, text, repeat);
}

} // namespace

UserDuringWork::UserDuringWork(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &UserDuringWork::poll);
}

UserDuringWork::~UserDuringWork()
{
    if (m_player) {
        m_player->wait();
        delete m_player;
    }
}

ulong UserDuringWork::now()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    // Never 0, which stands for "no time stamp".
    return ulong(clock.elapsed()) + 1000;
}

qint64 UserDuringWork::lastPressAt()
{
    return lastPressStamp;
}

void UserDuringWork::when(std::function<bool()> condition, std::function<void()> action)
{
    m_actions.append({std::move(condition), std::move(action)});
    m_timer.start();
}

void UserDuringWork::whenRequests(const FakeHttpServer &server, int count,
                                  std::function<void()> action)
{
    const FakeHttpServer *watched = &server;
    when([watched, count] { return watched->requestCount() >= count; }, std::move(action));
}

void UserDuringWork::whenEventsRun(std::function<void()> action)
{
    QTimer::singleShot(0, this, [this, action] {
        action();
        ++m_done;
    });
}

void UserDuringWork::poll()
{
    for (int i = 0; i < m_actions.size(); ++i) {
        if (!m_actions.at(i).condition())
            continue;
        const std::function<void()> action = m_actions.takeAt(i).action;
        if (m_actions.isEmpty())
            m_timer.stop();
        // Run from a timer of its own, so that the polling goes on while the action's input
        // starts work that waits in turn.
        whenEventsRun(action);
        return;
    }
}

void UserDuringWork::click(QWidget *widget)
{
    scrollIntoSight(widget);
    QWindow *window = windowOf(widget);
    clickOfItsOwn(window, centreInWindow(widget));
}

void UserDuringWork::rightClick(QWidget *widget)
{
    scrollIntoSight(widget);
    QWindow *window = windowOf(widget);
    clickOfItsOwn(window, centreInWindow(widget), Qt::RightButton);
}

void UserDuringWork::clickAt(QWidget *widget, const QPoint &at)
{
    QWindow *window = windowOf(widget);
    clickOfItsOwn(window, widget->mapTo(widget->window(), at));
}

void UserDuringWork::clickAgainOn(QWidget *window)
{
    QWindow *handle = windowOf(window);
    pressAndRelease(handle, handle->mapFromGlobal(lastPressGlobal), Qt::LeftButton);
}

void UserDuringWork::fingerTap(QWidget *widget)
{
    static QTouchDevice *const screen = QTest::createTouchDevice();
    QWindow *window = windowOf(widget);
    const QPoint local = centreInWindow(widget);
    const ulong pressedAt = pressOfItsOwn(window, local);
    const QPoint global = window->mapToGlobal(local);
    QWindowSystemInterface::TouchPoint finger;
    finger.id = 1;
    finger.area = QRectF(global - QPointF(2, 2), QSizeF(4, 4));
    finger.pressure = 1;
    finger.state = Qt::TouchPointPressed;
    QWindowSystemInterface::handleTouchEvent<Sync>(window, pressedAt, screen, {finger});
    finger.pressure = 0;
    finger.state = Qt::TouchPointReleased;
    QWindowSystemInterface::handleTouchEvent<Sync>(window, now(), screen, {finger});
}

void UserDuringWork::penTap(QWidget *widget)
{
    QWindow *window = windowOf(widget);
    const QPoint local = centreInWindow(widget);
    const ulong pressedAt = pressOfItsOwn(window, local);
    const QPoint global = window->mapToGlobal(local);
    const qint64 pen = 1;
    QWindowSystemInterface::handleTabletEvent(window, pressedAt, local, global, QTabletEvent::Stylus,
                                              QTabletEvent::Pen, Qt::LeftButton, 0.5, 0, 0, 0,
                                              0, 0, pen);
    QWindowSystemInterface::flushWindowSystemEvents();
    QWindowSystemInterface::handleTabletEvent(window, now(), local, global, QTabletEvent::Stylus,
                                              QTabletEvent::Pen, Qt::NoButton, 0, 0, 0, 0, 0, 0,
                                              pen);
    QWindowSystemInterface::flushWindowSystemEvents();
}

void UserDuringWork::clickDate(QCalendarWidget *calendar, const QDate &date)
{
    auto *days = calendar->findChild<QTableView *>();
    if (!days || calendar->monthShown() != date.month() || calendar->yearShown() != date.year())
        qFatal("UserDuringWork: the calendar does not show the date");
    // The table shows six weeks: a day number may also stand for a day of the month before
    // (early rows, high numbers) or after (late rows, low numbers).
    QModelIndex cell;
    const QAbstractItemModel *model = days->model();
    // The headers are the first row (the week days) and the first column (the week numbers),
    // where the calendar shows them; a week number may read like the day.
    const int firstRow = calendar->horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? 0 : 1;
    const int firstColumn = calendar->verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
    for (int row = firstRow; row < model->rowCount(); ++row) {
        for (int column = firstColumn; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            // Days outside the calendar's range cannot be selected.
            if (!(index.flags() & Qt::ItemIsSelectable) || index.data().toInt() != date.day())
                continue;
            if (!cell.isValid() || date.day() >= 15)
                cell = index;
        }
    }
    if (!cell.isValid())
        qFatal("UserDuringWork: no cell for the date");
    QWidget *viewport = days->viewport();
    QWindow *window = windowOf(viewport);
    clickOfItsOwn(window, viewport->mapTo(viewport->window(), days->visualRect(cell).center()));
}

void UserDuringWork::clickItem(QAbstractItemView *view, const QModelIndex &index)
{
    QWindow *window = windowOf(view->viewport());
    const QPoint local = itemInWindow(view, index);
    clickOfItsOwn(window, local);
}

void UserDuringWork::rightClickItem(QAbstractItemView *view, const QModelIndex &index)
{
    QWindow *window = windowOf(view->viewport());
    const QPoint local = itemInWindow(view, index);
    clickOfItsOwn(window, local, Qt::RightButton);
}

void UserDuringWork::doubleClick(QWidget *widget)
{
    QWindow *window = windowOf(widget);
    doubleClickOfItsOwn(window, centreInWindow(widget));
}

void UserDuringWork::doubleClickItem(QAbstractItemView *view, const QModelIndex &index)
{
    QWindow *window = windowOf(view->viewport());
    const QPoint local = itemInWindow(view, index);
    doubleClickOfItsOwn(window, local);
}

void UserDuringWork::wheel(QWidget *widget, const QPoint &angleDelta)
{
    QWindow *window = windowOf(widget);
    const QPoint local = centreInWindow(widget);
    QWindowSystemInterface::handleWheelEvent(window, now(), local, window->mapToGlobal(local),
                                             QPoint(), angleDelta);
    QWindowSystemInterface::flushWindowSystemEvents();
}

void UserDuringWork::commitText(QWidget *widget, const QString &text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(widget, &commit);
}

void UserDuringWork::pressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWindow *window = windowOf(widget);
    sendKey(window, QEvent::KeyPress, key, modifiers, false);
    sendKey(window, QEvent::KeyRelease, key, modifiers, false);
    QCoreApplication::processEvents();
}

namespace {

// The key that types c on a plain keyboard (a capital with Shift): Qt's key codes of these
// characters are their upper-case ASCII codes.
Qt::Key plainKeyOf(QChar c)
{
    return Qt::Key(c.toUpper().unicode());
}

bool hasPlainKey(QChar c)
{
    return c.unicode() < 0x7f && QTest::keyToAscii(plainKeyOf(c)) == c.toLower().toLatin1();
}

} // namespace

void UserDuringWork::typeText(QWidget *widget, const QString &text)
{
    widget->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
    for (const QChar c : text) {
        // A capital is its letter's key with Shift.
        QVERIFY2(hasPlainKey(c), qPrintable(QStringLiteral("no plain key types \"%1\"").arg(c)));
        pressKey(widget, plainKeyOf(c), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
    }
}

void UserDuringWork::enterText(QWidget *widget, const QString &text)
{
    widget->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
    for (int start = 0; start < text.size();) {
        const bool plain = hasPlainKey(text.at(start));
        int end = start + 1;
        while (end < text.size() && hasPlainKey(text.at(end)) == plain)
            ++end;
        if (plain)
            typeText(widget, text.mid(start, end - start));
        else
            commitText(widget, text.mid(start, end - start));
        start = end;
    }
}

void UserDuringWork::typeOver(QWidget *widget, const QString &text)
{
    widget->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
    pressKey(widget, Qt::Key_A, Qt::ControlModifier);
    pressKey(widget, Qt::Key_Backspace);
    typeText(widget, text);
}

void UserDuringWork::holdKey(QWidget *widget, Qt::Key key, int repeats,
                             Qt::KeyboardModifiers modifiers)
{
    QWindow *window = windowOf(widget);
    sendKey(window, QEvent::KeyPress, key, modifiers, false);
    for (int i = 0; i < repeats; ++i) {
        // The window system reports each repeat as a release and a press, both marked.
        sendKey(window, QEvent::KeyRelease, key, modifiers, true);
        sendKey(window, QEvent::KeyPress, key, modifiers, true);
    }
    sendKey(window, QEvent::KeyRelease, key, modifiers, false);
    QCoreApplication::processEvents();
}

void UserDuringWork::closeWindow(QWidget *window)
{
    QWindowSystemInterface::handleCloseEvent<Sync>(windowOf(window));
}

bool UserDuringWork::drop(QWidget *widget, const QMimeData *data)
{
    QWindow *window = windowOf(widget);
    const QPoint local = centreInWindow(widget);
    // As the window system reports a drag: over the spot first, then the drop.
    QWindowSystemInterface::handleDrag(window, data, local, Qt::CopyAction, Qt::LeftButton, {});
    return QWindowSystemInterface::handleDrop(window, data, local, Qt::CopyAction, Qt::LeftButton,
                                              {})
        .isAccepted();
}

void UserDuringWork::plan(const Step &step)
{
    m_plan.append(step);
}

void UserDuringWork::tapAt(int ms, QWidget *widget)
{
    QWindow *window = windowOf(widget);
    const QPoint local = centreInWindow(widget);
    const QPoint global = window->mapToGlobal(local);
    plan({ms, QEvent::MouseButtonPress, window, nullptr, local, global, 0, QString(), false});
    plan({ms + 40, QEvent::MouseButtonRelease, window, nullptr, local, global, 0, QString(),
          false});
}

void UserDuringWork::keyAt(int ms, Qt::Key key, const QString &text)
{
    plan({ms, QEvent::KeyPress, nullptr, nullptr, {}, {}, key, text, false});
    plan({ms + 30, QEvent::KeyRelease, nullptr, nullptr, {}, {}, key, text, false});
}

void UserDuringWork::commitTextAt(int ms, QWidget *widget, const QString &text)
{
    plan({ms, QEvent::InputMethod, nullptr, widget, {}, {}, 0, text, false});
}

void UserDuringWork::holdKeyAt(int ms, Qt::Key key, const QString &text, int repeats,
                               int repeatMs)
{
    plan({ms, QEvent::KeyPress, nullptr, nullptr, {}, {}, key, text, false});
    for (int i = 1; i <= repeats; ++i) {
        plan({ms + i * repeatMs, QEvent::KeyRelease, nullptr, nullptr, {}, {}, key, text, true});
        plan({ms + i * repeatMs, QEvent::KeyPress, nullptr, nullptr, {}, {}, key, text, true});
    }
    plan({ms + (repeats + 1) * repeatMs, QEvent::KeyRelease, nullptr, nullptr, {}, {}, key, text,
          false});
}

void UserDuringWork::play()
{
    if (m_player)
        qFatal("UserDuringWork: already playing");
    QList<Step> steps = m_plan;
    m_plan.clear();
    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step &a, const Step &b) { return a.atMs < b.atMs; });
    // The hand comes from elsewhere to its first tap: not a double click with a press made
    // before the plan, and not before the user has read the window of the tap.
    for (int i = 0; i < steps.size(); ++i) {
        if (steps.at(i).type != QEvent::MouseButtonPress)
            continue;
        QThread::msleep(ulong(readingLeft(steps.at(i).window, qint64(now()) + steps.at(i).atMs)));
        Step arrive = steps.at(i);
        arrive.type = QEvent::MouseMove;
        const QPointF away(3 * QGuiApplication::styleHints()->mouseDoubleClickDistance() + 1, 0);
        Step approach = arrive;
        approach.local += away;
        approach.global += away;
        steps.insert(i, arrive);
        steps.insert(i, approach);
        break;
    }
    // Each step is stamped with its planned moment, as a platform stamps input when it is
    // made: a thread that wakes late on a loaded machine must not turn a double click into
    // two clicks.
    const ulong start = now();
    for (auto step = steps.crbegin(); step != steps.crend(); ++step) {
        if (step->type == QEvent::MouseButtonPress) {
            notePress(step->window, qint64(start) + step->atMs, step->global.toPoint());
            break;
        }
    }
    m_player = QThread::create([steps, start] {
        for (const Step &step : steps) {
            const ulong planned = start + ulong(step.atMs);
            const ulong current = now();
            if (planned > current)
                QThread::msleep(planned - current);
            const ulong stamp = qMin(planned, now());
            if (step.type == QEvent::InputMethod) {
                // The input context hands the text over when the program takes events.
                const QPointer<QWidget> widget = step.widget;
                const QString text = step.text;
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [widget, text] {
                        if (widget)
                            commitText(widget, text);
                    },
                    Qt::QueuedConnection);
            } else if (step.type == QEvent::KeyPress || step.type == QEvent::KeyRelease) {
                QWindowSystemInterface::handleKeyEvent<Async>(nullptr, stamp, step.type, step.key,
                                                              Qt::NoModifier, step.text,
                                                              step.autoRepeat);
            } else {
                const bool press = step.type == QEvent::MouseButtonPress;
                const bool move = step.type == QEvent::MouseMove;
                QWindowSystemInterface::handleMouseEvent<Async>(
                    step.window.data(), stamp, step.local, step.global,
                    press ? Qt::LeftButton : Qt::NoButton, move ? Qt::NoButton : Qt::LeftButton,
                    step.type);
            }
        }
    });
    const FixtureThreadStart fixtures;
    m_player->start();
}

bool UserDuringWork::finishPlaying(int timeoutMs)
{
    if (!m_player)
        return true;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (m_player->isFinished() && QWindowSystemInterface::windowSystemEventsQueued() == 0) {
            QCoreApplication::processEvents();
            m_player->wait();
            delete m_player;
            m_player = nullptr;
            return true;
        }
        QThread::msleep(2);
    }
    return false;
}

bool UserDuringWork::finishQueueing(int timeoutMs)
{
    return !m_player || m_player->wait(QDeadlineTimer(timeoutMs));
}
