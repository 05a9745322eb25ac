#pragma once

#include <QList>
#include <QPointer>
#include <QWindow>

namespace Kalvex {

// The waits that ended lately, each with its span on InputArrivalClock's clock and the
// windows it kept input from: input that queued up during a wait which let no events through
// (a database call, a busy screen over plain work) comes in after the wait, and is told by
// when it was made.
class EndedWaits
{
public:
    void add(qint64 started, qint64 ended, const QList<QPointer<QWindow>> &windows);
    // True when input made at madeAt for window was made during one of the waits that kept
    // input from window.
    bool covers(QWindow *window, qint64 madeAt) const;
    // Forgets the waits that no input still queued can have been made in.
    void forgetOld(qint64 now);

private:
    struct Wait
    {
        qint64 started;
        qint64 ended;
        QList<QPointer<QWindow>> windows;
    };
    QList<Wait> m_waits;
};

} // namespace Kalvex
