#pragma once

#include "FakeHttpServer.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

// One request that a stand-in answers with a failure, as a file names it, so that a test can
// fail the reads of a command one at a time: the file (JSON, read again at every request, as
// the routes are) names the service, the request as RequestDescription names it, which of the
// requests so named since the file took its contents is to fail (from 1), and the status and
// text to answer with, the text's content type where it is not plain text, and further headers
// (a redirect's Location):
// {"service": "api", "request": "GET /api/Notes/getNoteTypes", "occurrence": 2,
//  "status": 500, "text": "...", "contentType": "text/html", "headers": {"Location": "/login"}}.
// Without the file, no request fails; a file of new contents counts afresh.
class RequestFailurePlan
{
public:
    explicit RequestFailurePlan(const QString &file) : m_file(file) {}

    // True, with the failure to answer with, when this request is the one the plan names.
    bool failsNow(const QString &service, const QString &description, FakeReply *failure);

private:
    QString m_file;
    QMutex m_mutex;
    QByteArray m_contents;
    int m_seen = 0;
};
