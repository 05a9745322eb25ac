#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

class FakeHttpServer;
class QAbstractItemView;
class QCalendarWidget;
class QDate;
class QModelIndex;
class QWidget;

// Acts as a user while a command works: its input goes through the window system (QTest on
// the widget's window handle), as real clicks and keys arrive, so the program handles it as
// it handles real input. Actions wait for their moment (a request reaching a fake server, a
// condition, the next pass of the event loop) and then run once, from inside whatever wait
// the command is in.
class UserDuringWork : public QObject
{
    Q_OBJECT
public:
    explicit UserDuringWork(QObject *parent = nullptr);

    // Runs action once, as soon as condition holds while events are processed.
    void when(std::function<bool()> condition, std::function<void()> action);
    // Runs action once the server has received count requests (its reply is then still
    // being waited for when the server holds it back).
    void whenRequests(const FakeHttpServer &server, int count, std::function<void()> action);
    // Runs action the next time events are processed: input made now that waits in the queue
    // while the work lets no events through.
    void whenEventsRun(std::function<void()> action);

    int pending() const { return m_actions.size(); }
    int done() const { return m_done; }

    // Clicks the widget, scrolled into sight first where it lies in a scrolled area.
    static void click(QWidget *widget);
    static void doubleClick(QWidget *widget);
    // Clicks the cell of date, which the calendar shows, in its table of days.
    static void clickDate(QCalendarWidget *calendar, const QDate &date);
    // Clicks the item of a view, scrolled into sight first (a tree opens its parents).
    static void clickItem(QAbstractItemView *view, const QModelIndex &index);
    static void wheel(QWidget *widget);
    // A key pressed and released while widget's window has the keyboard; shortcuts included.
    static void pressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    // A key held down: the first press, count repeats, then the release.
    static void holdKey(QWidget *widget, Qt::Key key, int repeats,
                        Qt::KeyboardModifiers modifiers = {});
    // The window's close button.
    static void closeWindow(QWidget *window);

private:
    struct Pending
    {
        std::function<bool()> condition;
        std::function<void()> action;
    };
    void poll();

    QTimer m_timer;
    QList<Pending> m_actions;
    int m_done = 0;
};
