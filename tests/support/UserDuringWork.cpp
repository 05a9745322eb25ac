#include "UserDuringWork.h"

#include "FakeHttpServer.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QScrollArea>
#include <QTableView>
#include <QGuiApplication>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>
#include <QtTest>

namespace {

QWindow *windowOf(QWidget *widget)
{
    QWindow *window = widget->window()->windowHandle();
    if (!window)
        qFatal("UserDuringWork: the widget's window is not shown");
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

void sendKey(QWindow *window, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers,
             bool repeat)
{
    const QString text = QTest::keyToAscii(key) ? QString(QChar(QTest::keyToAscii(key))) : QString();
    // As the window system does: a press is first offered to the shortcuts.
    if (type == QEvent::KeyPress
        && qt_sendShortcutOverrideEvent(window, QDateTime::currentMSecsSinceEpoch(), key,
                                        modifiers, text, repeat))
        return;
    qt_handleKeyEvent(window, type, key, modifiers, text, repeat);
}

} // namespace

UserDuringWork::UserDuringWork(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &UserDuringWork::poll);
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
    // A click of its own, not the second half of a double click with the one before.
    QTest::lastMouseTimestamp += QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1;
    scrollIntoSight(widget);
    QTest::mouseClick(windowOf(widget), Qt::LeftButton, {}, centreInWindow(widget));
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
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            // Headers (week days, week numbers) cannot be selected.
            if (!(index.flags() & Qt::ItemIsSelectable) || index.data().toInt() != date.day())
                continue;
            if (!cell.isValid() || date.day() >= 15)
                cell = index;
        }
    }
    if (!cell.isValid())
        qFatal("UserDuringWork: no cell for the date");
    QWidget *viewport = days->viewport();
    QTest::lastMouseTimestamp += QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1;
    QTest::mouseClick(windowOf(viewport), Qt::LeftButton, {},
                      viewport->mapTo(viewport->window(), days->visualRect(cell).center()));
}

void UserDuringWork::clickItem(QAbstractItemView *view, const QModelIndex &index)
{
    scrollIntoSight(view);
    view->scrollTo(index);
    QWidget *viewport = view->viewport();
    QTest::lastMouseTimestamp += QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1;
    QTest::mouseClick(windowOf(viewport), Qt::LeftButton, {},
                      viewport->mapTo(viewport->window(), view->visualRect(index).center()));
}

void UserDuringWork::doubleClick(QWidget *widget)
{
    // Two presses and releases in quick succession; Qt reports the second press as a double
    // click as well.
    QTest::lastMouseTimestamp += QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1;
    QTest::mouseDClick(windowOf(widget), Qt::LeftButton, {}, centreInWindow(widget));
}

void UserDuringWork::wheel(QWidget *widget)
{
    QWindow *window = windowOf(widget);
    const QPoint pos = centreInWindow(widget);
    QWheelEvent event(pos, window->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(window, &event);
}

void UserDuringWork::pressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWindow *window = windowOf(widget);
    sendKey(window, QEvent::KeyPress, key, modifiers, false);
    sendKey(window, QEvent::KeyRelease, key, modifiers, false);
    QCoreApplication::processEvents();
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
    QCloseEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(windowOf(window), &event);
}
