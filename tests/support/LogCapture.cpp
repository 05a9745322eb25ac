#include "LogCapture.h"

#include <QMutex>
#include <QtGlobal>

namespace {

// The lines captured and their lock, never destroyed: a program may end through exit() (Qt Test
// does so after listing its rows) with a capture's handler still installed, while threads of
// Qt's own still log.
struct Captured
{
    QMutex lock;
    QStringList lines;
};

Captured &captured()
{
    static Captured *const kept = new Captured;
    return *kept;
}

QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    {
        Captured &all = captured();
        QMutexLocker lock(&all.lock);
        all.lines.append(text);
    }
    if (previousHandler)
        previousHandler(type, context, text);
}
} // namespace

LogCapture::LogCapture()
{
    clear();
    previousHandler = qInstallMessageHandler(captureMessage);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

QStringList LogCapture::lines() const
{
    Captured &all = captured();
    QMutexLocker lock(&all.lock);
    return all.lines;
}

void LogCapture::clear()
{
    Captured &all = captured();
    QMutexLocker lock(&all.lock);
    all.lines.clear();
}
