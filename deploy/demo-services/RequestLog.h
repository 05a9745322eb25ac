#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

class RequestDescription;

// Tells each request a stand-in received on standard output, one line each, its fields
// separated by tabs: "request", the service, "read" or "change", the request as
// RequestDescription names it (never the query or the body, which may carry keys), its target
// (the path and query, the values of items that carry keys hidden) and when it came, on the system's monotonic clock in nanoseconds (the steady clock, which other
// processes share); and a line "failed", the service, the request and the time, for a request
// answered with a planned failure or a planned change of its answer (RequestFailurePlan).
// Whoever started the stand-ins can see which services a command used, and what it read and
// changed. Where the plan asks for it, a line "reply", the service, the request, its answer's
// JSON body in base64 and the time tells what a read was answered.
class RequestLog
{
public:
    void note(const QString &service, const RequestDescription &request);
    void noteFailed(const QString &service, const RequestDescription &request);
    // Tells the answer to a read where its body is JSON (a file or a page is not told).
    void noteReply(const QString &service, const RequestDescription &request, const QByteArray &body);

private:
    static constexpr int MaxToldReplyBytes = 1 << 20;
    // Writes the fields, the time added, as one line.
    void write(const QByteArray &fields);

    QMutex m_mutex;
};
