#include "RequestLog.h"

#include "RequestDescription.h"

#include <QMutexLocker>

#include <chrono>
#include <cstdio>

void RequestLog::note(const QString &service, const RequestDescription &request)
{
    write("request\t" + service.toUtf8() + '\t' + (request.reads() ? "read" : "change") + '\t'
          + request.text().toUtf8() + '\t' + request.target().toUtf8());
}

void RequestLog::noteFailed(const QString &service, const RequestDescription &request)
{
    write("failed\t" + service.toUtf8() + '\t' + request.text().toUtf8());
}

void RequestLog::noteReply(const QString &service, const RequestDescription &request, const QByteArray &body)
{
    // A JSON answer is an object or a list; a stored object (a backup) is no answer to read
    // members of, and may be large.
    const QByteArray start = body.left(64).trimmed();
    if (body.size() > MaxToldReplyBytes || !(start.startsWith('{') || start.startsWith('[')))
        return;
    write("reply\t" + service.toUtf8() + '\t' + request.text().toUtf8() + '\t' + body.toBase64());
}

void RequestLog::write(const QByteArray &fields)
{
    const qint64 now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    const QByteArray line = fields + '\t' + QByteArray::number(now) + '\n';
    // The stand-ins answer on threads of their own; each line is written whole.
    QMutexLocker lock(&m_mutex);
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}
