#include "RequestLog.h"

#include <QMutexLocker>

#include <cstdio>

void RequestLog::note(const QString &service, const FakeRequest &request)
{
    const QByteArray line = "request " + service.toUtf8() + ' ' + request.method + ' '
                            + request.path.toUtf8() + '\n';
    // The stand-ins answer on threads of their own; each line is written whole.
    QMutexLocker lock(&m_mutex);
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}
