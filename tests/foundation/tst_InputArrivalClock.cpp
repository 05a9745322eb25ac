// When input was made, from the window system's time stamps, while that clock keeps pace with
// the program's, runs slower, starts again, or while input queues up behind busy work.

#include "InputArrivalClock.h"
#include "TestEnvironment.h"

#include <QtCrypto>
#include <QtTest>

namespace {

// One piece of input: made at made and taken in at arrival on the program's clock, stamped
// stamp by the window system.
struct Input
{
    qint64 made;
    qint64 arrival;
    qint64 stamp;
};

// The pointer moves every 16 ms for lengthMs. The window system's clock starts at origin and
// runs at rate times the program's speed; at restartAt it starts again, restartMs lower. Input
// made in [busyFrom, busyUntil) waits in the queue until busyUntil.
QList<Input> session(qint64 lengthMs, double rate, qint64 restartAt, qint64 restartMs,
                     qint64 busyFrom, qint64 busyUntil, qint64 origin = 5000000)
{
    QList<Input> inputs;
    for (qint64 made = 0; made < lengthMs; made += 16) {
        qint64 stamp = origin + qint64(double(made) * rate);
        if (made >= restartAt)
            stamp -= restartMs;
        const qint64 arrival = made >= busyFrom && made < busyUntil ? busyUntil : made;
        inputs.append({made, arrival, stamp});
    }
    return inputs;
}

} // namespace

Q_DECLARE_METATYPE(QList<Input>)

class TestInputArrivalClock : public QObject
{
    Q_OBJECT

private slots:
    void followsTheWindowSystemsClock_data();
    void followsTheWindowSystemsClock();
    void copiesOfOneInputCountOnce_data();
    void copiesOfOneInputCountOnce();
    void clockTickIsNoLag();
};

void TestInputArrivalClock::followsTheWindowSystemsClock_data()
{
    QTest::addColumn<QList<Input>>("inputs");
    QTest::addColumn<qint64>("checkFrom");
    const qint64 never = std::numeric_limits<qint64>::max();
    QTest::newRow("same pace") << session(30000, 1.0, never, 0, never, never) << qint64(0);
    QTest::newRow("window system's clock 1 % slower")
        << session(30000, 0.99, never, 0, never, never) << qint64(0);
    QTest::newRow("window system's clock 1 % faster")
        << session(30000, 1.01, never, 0, never, never) << qint64(0);
    // Less than the jump that no queue could explain.
    QTest::newRow("window system's clock starts again five minutes back")
        << session(30000, 1.0, 10000, 5 * 60 * 1000, never, never) << qint64(15000);
    // More than any queue could explain: taken from the first input after it on.
    QTest::newRow("window system's clock starts again twenty minutes back")
        << session(30000, 1.0, 10000, 20 * 60 * 1000, never, never) << qint64(0);
    // A 32-bit time stamp in milliseconds starts again from 0 after 49.7 days.
    const qint64 wrap = qint64(1) << 32;
    QTest::newRow("window system's 32-bit time stamp wraps")
        << session(30000, 1.0, 10000, wrap, never, never, wrap - 10000) << qint64(0);
    // Input held up by work is told by when it was made, before and after.
    QTest::newRow("input queued behind three seconds of work")
        << session(30000, 1.0, never, 0, 10000, 13000) << qint64(0);
    QTest::newRow("input queued behind work, clock 0.5 % slower")
        << session(30000, 0.995, never, 0, 10000, 13000) << qint64(0);
}

void TestInputArrivalClock::followsTheWindowSystemsClock()
{
    QFETCH(QList<Input>, inputs);
    QFETCH(qint64, checkFrom);

    // The clock learns while the pointer moves; a clock that lags behind a drifting or
    // restarted window-system clock places input made now far in the past.
    const qint64 toleranceMs = 50;
    Kalvex::InputArrivalClock clock;
    for (const Input &input : qAsConst(inputs)) {
        const qint64 madeAt = clock.madeAt(input.stamp, input.arrival, QEvent::MouseMove);
        if (input.made < checkFrom)
            continue;
        if (qAbs(madeAt - input.made) > toleranceMs)
            QFAIL(qPrintable(QStringLiteral("input made at %1 ms, arriving at %2 ms, taken as "
                                            "made at %3 ms")
                                 .arg(input.made)
                                 .arg(input.arrival)
                                 .arg(madeAt)));
    }
}

void TestInputArrivalClock::copiesOfOneInputCountOnce_data()
{
    QTest::addColumn<int>("keys");
    QTest::addColumn<bool>("released");
    QTest::addColumn<int>("deliveries");
    QTest::addColumn<bool>("follows");
    // Qt hands one key press to the shortcut check, its window and the field, and a release to
    // the window and the field: the clock hears each of them that often.
    QTest::newRow("four presses, each heard three times") << 4 << false << 3 << false;
    QTest::newRow("four presses, each heard once") << 4 << false << 1 << false;
    QTest::newRow("ten presses, each heard once") << 10 << false << 1 << true;
    QTest::newRow("ten presses, each heard three times") << 10 << false << 3 << true;
    // A quick key: pressed and released within the same millisecond, two pieces of input.
    QTest::newRow("four keys pressed and released at once, each heard three times")
        << 4 << true << 3 << false;
    QTest::newRow("five keys pressed and released at once, each heard three times")
        << 5 << true << 3 << true;
}

// A slower window-system clock is followed after ten pieces of input over two seconds have
// shown it; a piece of input heard several times is one piece.
void TestInputArrivalClock::copiesOfOneInputCountOnce()
{
    QFETCH(int, keys);
    QFETCH(bool, released);
    QFETCH(int, deliveries);
    QFETCH(bool, follows);

    const qint64 origin = 5000000;
    Kalvex::InputArrivalClock clock;
    // The pointer moves while the clocks keep pace.
    for (qint64 made = 0; made < 1000; made += 16)
        clock.madeAt(origin + made, made, QEvent::MouseMove);

    // From now on the window system stamps input a second early, as a clock that fell
    // behind does; the keys come over three seconds, each copy a moment after the first.
    const qint64 behindMs = 1000;
    const qint64 spanMs = 3000;
    qint64 made = 1000;
    qint64 arrival = made;
    const auto hear = [&](QEvent::Type type) {
        return clock.madeAt(origin + made - behindMs, arrival++, type);
    };
    for (int key = 0; key < keys; ++key) {
        made = 1000 + spanMs * key / (keys - 1);
        arrival = made;
        hear(QEvent::ShortcutOverride);
        for (int delivery = 1; delivery < deliveries; ++delivery)
            hear(QEvent::KeyPress);
        for (int delivery = 0; released && delivery < deliveries; ++delivery)
            hear(QEvent::KeyRelease);
    }

    // The last piece, heard once more: followed, it is placed when it was made.
    const qint64 placed = hear(released ? QEvent::KeyRelease : QEvent::KeyPress);
    QCOMPARE(placed, follows ? made : made - behindMs);
}

// Both clocks count whole milliseconds: a key released in the millisecond it was pressed may be
// delivered a tick later. That tick is no lag of the window system's clock, and must not be
// taken for the start of one that comes later: the lag then followed is the lag itself.
void TestInputArrivalClock::clockTickIsNoLag()
{
    const qint64 origin = 5000000;
    Kalvex::InputArrivalClock clock;
    clock.madeAt(origin, 0, QEvent::KeyPress);
    clock.madeAt(origin, 1, QEvent::KeyRelease);

    // The window system's clock falls a second behind: ten pieces over three seconds.
    const qint64 behindMs = 1000;
    qint64 made = 0;
    for (int key = 0; key < 5; ++key) {
        made = 500 + 700 * key;
        clock.madeAt(origin + made - behindMs, made, QEvent::KeyPress);
        clock.madeAt(origin + made - behindMs + 30, made + 30, QEvent::KeyRelease);
    }
    made += 1000;
    QCOMPARE(clock.madeAt(origin + made - behindMs, made, QEvent::KeyPress), made);
}

TARN_TEST_MAIN(TestInputArrivalClock)
#include "tst_InputArrivalClock.moc"
