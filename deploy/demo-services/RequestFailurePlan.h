#pragma once

#include "FakeHttpServer.h"
#include "ReplyMutation.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

// One request that a stand-in answers with a failure, as a file names it, so that a test can
// fail the reads of a command one at a time: the file (JSON, read again at every request, as
// the routes are) names the service, the request as RequestDescription names it, which of the
// requests so named since the file took its contents is to fail (from 1; 0: every one), and the status and
// text to answer with, the text's content type where it is not plain text, and further headers
// (a redirect's Location):
// {"service": "api", "request": "GET /api/Notes/getNoteTypes", "occurrence": 2,
//  "status": 500, "text": "...", "contentType": "text/html", "headers": {"Location": "/login"}}.
// Without the file, no request fails; a file of new contents counts afresh.
// A plan may instead name a member of the request's healthy JSON answer to change (see
// ReplyMutation): {"service": ..., "request": ..., "occurrence": 1, "member": "resource[0].id",
// "value": "201"} or {..., "member": "resource[0].id", "remove": true}. A plan with
// "dropAnswer": true has the request answered as the healthy service does, whatever it
// changes done, and its answer lost: the connection drops before the answer goes. A plan of
// {"recordReplies": true} fails nothing and asks that each answer be told (RequestLog).
class RequestFailurePlan
{
public:
    explicit RequestFailurePlan(const QString &file) : m_file(file) {}

    // True when this request is the one the plan names: with the failure to answer with (a
    // dropped connection, FakeReply::DropConnection, where the answer is to be lost after the
    // request was done), or, where the plan names a member (mutation not empty), the change to
    // make to the healthy answer instead.
    bool failsNow(const QString &service, const QString &description, FakeReply *failure,
                  ReplyMutation *mutation = nullptr);
    // Whether the plan read last asks that the answers be told.
    bool recordsReplies();

private:
    QString m_file;
    QMutex m_mutex;
    QByteArray m_contents;
    int m_seen = 0;
    bool m_recordReplies = false;
};
