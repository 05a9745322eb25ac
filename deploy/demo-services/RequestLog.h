#pragma once

#include "FakeHttpServer.h"

#include <QMutex>
#include <QString>

// Tells each request a stand-in received on standard output, one line each ("request",
// the service, the method and the path; never the query or the body, which may carry keys),
// so whoever started the stand-ins can see which services a command used.
class RequestLog
{
public:
    void note(const QString &service, const FakeRequest &request);

private:
    QMutex m_mutex;
};
