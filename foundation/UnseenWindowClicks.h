#pragma once

#include <QList>
#include <QPointer>
#include <QWindow>

class QEvent;

namespace Kalvex {

// Keeps clicks out of windows that the user has not seen yet. Presses that follow each other
// within the double-click time are one burst of clicks, aimed before the first of them was
// made: a window that appeared after that (a box opened by the first click's command, under
// the pointer) takes none of them, so the second click of a double click cannot answer it
// unread. A click made after a pause, as a reader makes it, reaches the window. Menus and
// other popups, which open under a press as part of the widget pressed, take every click.
class UnseenWindowClicks
{
public:
    // window became visible at shownAt (InputArrivalClock's clock).
    void shown(QWindow *window, qint64 shownAt);
    // True for mouse input delivered to window that belongs to a click kept out of it: the
    // press or double click, the moves with a button held and the release. madeAt is when the
    // input was made (InputArrivalClock), -1 when not known. Called once for each event that
    // the window system delivers to a window.
    bool drops(QWindow *window, const QEvent *event, qint64 madeAt);

private:
    bool appearedSince(const QWindow *window, qint64 moment) const;

    struct Shown
    {
        QPointer<QWindow> window;
        qint64 at;
    };
    QList<Shown> m_shown;
    qint64 m_burstStarted = -1; // when its first press was made, on InputArrivalClock's clock
    ulong m_lastPress = 0; // the window system's time stamp of the last press
    // The window whose click is being kept out, until every button is released.
    QPointer<QWindow> m_keptOut;
};

} // namespace Kalvex
