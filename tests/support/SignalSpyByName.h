#pragma once

#include <QSignalSpy>

// A spy on a signal that a test can only name (SIGNAL(...)), where no member pointer reaches
// it. Where QSignalSpy alone only warns and then counts nothing, as if the signal never came,
// a signal that the object's class does not have (renamed or removed since) fails the running
// test, naming the class and the signal. Made through TARN_SPY_BY_NAME, which gives the place.
class SignalSpyByName : public QSignalSpy
{
public:
    SignalSpyByName(const char *file, int line, const QObject *object, const char *signal);
};

// auto spy = TARN_SPY_BY_NAME(object, SIGNAL(signal(Type))): the test fails at this line when
// the object has no such signal.
#define TARN_SPY_BY_NAME(object, signal) SignalSpyByName(__FILE__, __LINE__, object, signal)
