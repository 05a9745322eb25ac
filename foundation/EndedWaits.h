#pragma once

#include <QList>
#include <QPointer>
#include <QWindow>

namespace Kalvex {

// The waits that ended lately, each with its span on InputArrivalClock's clock and the
// windows it kept input from: input that queued up during a wait which let no events through
// (a database call, a busy screen over plain work) comes in after the wait, and is told by
// when it was made. Text that an input method commits carries no time stamp: what comes in
// as a wait ends, before any input made after it, is taken as queued during it.
class EndedWaits
{
public:
    void add(qint64 started, qint64 ended, const QList<QPointer<QWindow>> &windows);
    // True when input made at madeAt for window was made during one of the waits that kept
    // input from window.
    bool covers(QWindow *window, qint64 madeAt) const;
    // Input made at madeAt came in: what was queued before it has come in too.
    void inputCameIn(qint64 madeAt);
    // True when input without a time stamp for window, arriving now, comes in with the input
    // queued during a wait that kept input from window: the wait ended a moment ago, and no
    // input made since has come in.
    bool endedJustBefore(QWindow *window, qint64 now) const;
    // Forgets the waits that no input still queued can have been made in.
    void forgetOld(qint64 now);

private:
    struct Wait
    {
        qint64 started;
        qint64 ended;
        QList<QPointer<QWindow>> windows;
        bool queueEmptied;
    };
    static bool keptFrom(const Wait &wait, QWindow *window);

    QList<Wait> m_waits;
};

} // namespace Kalvex
