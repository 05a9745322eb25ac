#pragma once

#include "TestBudgets.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <functional>

class FakeHttpServer;
class QAbstractItemView;
class QCalendarWidget;
class QDate;
class QMimeData;
class QModelIndex;
class QThread;
class QWidget;

// Acts as a user. All input goes through the window system (Qt's window-system interface,
// the one QTest uses) with real time stamps on one clock, now(): two presses on the same spot
// within the double-click time are a double click, as with a real mouse. Text that an input
// method commits comes from no window system: it is sent to the widget with the keyboard as a
// platform's input context sends it. A user reads a window before clicking in it: a click on
// a window comes no sooner than the double-click time after the window appeared
// (WindowAppearances), and a click on another window than the one pressed last no sooner than
// the double-click time after that press, however late the program showed the window.
//
// Input made now (click, keys, wheel, close, drop) is delivered at once; actions wait for
// their moment (a request reaching a fake server, a condition, the next pass of the event
// loop) and then run once, from inside whatever wait the command is in.
//
// Input with its own timing (tapAt, keyAt, ...) is planned first and then played: a thread of
// the user's own queues each step at its moment, stamped with it even when the thread wakes
// late, as a platform queues what the user does, so it also queues up while the program is
// busy and comes in when the program takes events again.
class UserDuringWork : public QObject
{
    Q_OBJECT
public:
    explicit UserDuringWork(QObject *parent = nullptr);
    ~UserDuringWork() override;

    // The clock of the time stamps, in milliseconds.
    static ulong now();
    // The time stamp of the last press made (a click, a tap, a planned tap's last); -1 before
    // the first.
    static qint64 lastPressAt();

    // Runs action once, as soon as condition holds while events are processed.
    void when(std::function<bool()> condition, std::function<void()> action);
    // Runs action once the server has received count requests (its reply is then still
    // being waited for when the server holds it back).
    void whenRequests(const FakeHttpServer &server, int count, std::function<void()> action);
    // Runs action the next time events are processed.
    void whenEventsRun(std::function<void()> action);

    int pending() const { return m_actions.size(); }
    int done() const { return m_done; }

    // A click of its own, on the widget scrolled into sight first where it lies in a scrolled
    // area: when the last press was on the same spot within the double-click time, the pointer
    // first moves away, as a hand does between two separate clicks.
    static void click(QWidget *widget);
    // The same with the right button, which asks for a context menu.
    static void rightClick(QWidget *widget);
    // A click of its own at a point of widget (a menu's entry).
    static void clickAt(QWidget *widget, const QPoint &at);
    static void doubleClick(QWidget *widget);
    // The hand presses and releases again at once where it pressed last, a double click's
    // second half: the press goes to window, which lies under the pointer there now (a box
    // that the first click opened).
    static void clickAgainOn(QWidget *window);
    // A finger's tap on widget's centre (a touch screen) and a pen's (a tablet). Qt turns a tap
    // that no widget takes into a mouse click; a pen's only where the platform leaves that to Qt.
    static void fingerTap(QWidget *widget);
    static void penTap(QWidget *widget);
    // Clicks the cell of date, which the calendar shows, in its table of days.
    static void clickDate(QCalendarWidget *calendar, const QDate &date);
    // Clicks the item of a view, scrolled into sight first (a tree opens its parents).
    static void clickItem(QAbstractItemView *view, const QModelIndex &index);
    // The same with the right button, which asks for the item's context menu.
    static void rightClickItem(QAbstractItemView *view, const QModelIndex &index);
    // A double click on the item of a view, scrolled into sight first.
    static void doubleClickItem(QAbstractItemView *view, const QModelIndex &index);
    // One notch of the wheel over widget's centre: (0, -120) scrolls down, (0, 120) up,
    // (-120, 0) right.
    static void wheel(QWidget *widget, const QPoint &angleDelta = QPoint(0, -120));
    // Text that an input method (compose keys; Chinese, Japanese or Korean input) commits for
    // widget, which has the keyboard.
    static void commitText(QWidget *widget, const QString &text);
    // A key pressed and released while widget's window has the keyboard; shortcuts included.
    static void pressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    // Types text key by key into widget, which is given the keyboard first: digits, letters
    // (capitals with Shift), the space and the punctuation of a plain keyboard without Shift.
    static void typeText(QWidget *widget, const QString &text);
    // Enters text into widget, which is given the keyboard first, as a user with an input
    // method does: what typeText types key by key, each other run of characters (a capital, an
    // accented letter, an emoji) as the text the input method commits.
    static void enterText(QWidget *widget, const QString &text);
    // What a text field (or a spin box) holds replaced by typed text, as a hand does it: the
    // field given the keyboard, all of it selected (Ctrl+A) and deleted, then text typed.
    static void typeOver(QWidget *widget, const QString &text);
    // A key held down: the first press, count repeats, then the release.
    static void holdKey(QWidget *widget, Qt::Key key, int repeats,
                        Qt::KeyboardModifiers modifiers = {});
    // The window's close button.
    static void closeWindow(QWidget *window);
    // Drags data over widget and drops it there; true when the window took the drop.
    static bool drop(QWidget *widget, const QMimeData *data);

    // Plans a tap on widget's centre (press, release 40 ms later) at ms after play().
    void tapAt(int ms, QWidget *widget);
    // Plans a key press and its release 30 ms later for the window with the keyboard.
    void keyAt(int ms, Qt::Key key, const QString &text = QString());
    // Plans a key held down from ms: the press, repeats every repeatMs (each a release and a
    // press, both marked as repeats, as the window system reports them), then the release.
    void holdKeyAt(int ms, Qt::Key key, const QString &text, int repeats, int repeatMs);
    // Plans text that an input method commits for widget at ms; its input context hands it to
    // the program when the program takes events.
    void commitTextAt(int ms, QWidget *widget, const QString &text);
    // Starts playing the planned steps; the clock of the plan starts now, or, when its first
    // tap would come before the user has read its window (as a click of its own waits), once
    // the user has.
    void play();
    // True once every step has been queued and the program has taken it; waits at most
    // timeoutMs (a hang), processing events.
    bool finishPlaying(int timeoutMs = TestBudgets::ComingMs);
    // True once every step has been queued, the program taking no events meanwhile: input
    // made while the program is busy (from inside a handler), which comes in after it.
    bool finishQueueing(int timeoutMs = TestBudgets::ComingMs);

private:
    struct Pending
    {
        std::function<bool()> condition;
        std::function<void()> action;
    };
    // One planned input event; a null window sends keys to the window with the keyboard.
    struct Step
    {
        int atMs;
        QEvent::Type type;
        QPointer<QWindow> window;
        QPointer<QWidget> widget; // of input-method text
        QPointF local;
        QPointF global;
        int key;
        QString text;
        bool autoRepeat;
    };
    void poll();
    void plan(const Step &step);

    QTimer m_timer;
    QList<Pending> m_actions;
    QList<Step> m_plan;
    QThread *m_player = nullptr;
    int m_done = 0;
};
