#include "LogCapture.h"

#include <QMutex>
#include <QtGlobal>

namespace {
QMutex captureMutex;
QStringList capturedLines;
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    {
        QMutexLocker lock(&captureMutex);
        capturedLines.append(text);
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
    QMutexLocker lock(&captureMutex);
    return capturedLines;
}

void LogCapture::clear()
{
    QMutexLocker lock(&captureMutex);
    capturedLines.clear();
}
