// A signal spied by its name, checked as never having come: the signal has been renamed since
// the test was written, so a spy alone would count nothing and the check would pass. The
// program must fail, naming the class and the signal. Built with FRAME_SIGNAL_THERE, the spy
// names the signal the class has and the program passes.

#include "SignalSpyByName.h"
#include "TestEnvironment.h"

#include <QtCrypto>
#include <QtTest>

// Stands for a dialog of the program that tells of its work by a signal of its own.
class FrameSignalOwner : public QObject
{
    Q_OBJECT

signals:
    void showBusyScreen(bool show);
};

class FrameSpiedSignal : public QObject
{
    Q_OBJECT

private slots:
    void spiedSignalNeverCame()
    {
        FrameSignalOwner owner;
        owner.setObjectName(QStringLiteral("owner"));
#ifdef FRAME_SIGNAL_THERE
        auto busy = TARN_SPY_BY_NAME(&owner, SIGNAL(showBusyScreen(bool)));
#else
        auto busy = TARN_SPY_BY_NAME(&owner, SIGNAL(showBusyScren(bool)));
#endif
        QCOMPARE(busy.count(), 0);
    }
};

TARN_TEST_MAIN(FrameSpiedSignal)
#include "frame_spied_signal.moc"
