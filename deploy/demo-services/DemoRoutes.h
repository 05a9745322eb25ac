#pragma once

#include "FakeHttpServer.h"
#include "RemoteQueryService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

class SentRecorder;

// The answers of one stand-in service, read from a JSON routes file: each route matches a
// method, a path (with "*" for any text) and optionally form fields, and answers with a
// fixed body, an API envelope around a resource, or the rows of a statement run on one of
// the demo databases (bound values taken from the request), placed where the route's reply
// says "$rows" or "$row"; a reply may also carry the request's own values ("$body:name"; a
// statement may take the whole body, "$bodyText"),
// or be a body of as many bytes as the statement gives (a stored object of that size).
// Posts, puts and deletes are recorded; nothing is passed on. A route marked "reads" answers a
// post that only reads (a list asked for by a form), which the request log tells as a read.
// The file is read again for every request, so a route changed while the demo runs (a service
// made to fail with a route answering 500, say) answers from the next request on.
class DemoRoutes
{
public:
    using Handler = std::function<FakeReply(const FakeRequest &)>;

    DemoRoutes(const QString &service, const QMap<QString, RemoteQueryService::Connection> &databases,
               SentRecorder *recorder);

    // False with errorText when the file cannot be read as a routes array.
    [[nodiscard]] bool load(const QString &routesFile, QString *errorText);
    // Answers the requests for path that no route matches: a path the service answers itself.
    void setOwnPath(const QString &path, Handler handler)
    {
        m_ownPath = path;
        m_ownHandler = std::move(handler);
    }
    FakeReply answer(const FakeRequest &request) const;
    // The route that answers the request, as its file stands now; empty when none does.
    QJsonObject routeFor(const FakeRequest &request) const;

private:
    [[nodiscard]] static bool read(const QString &routesFile, QJsonArray *routes, QString *errorText);
    QJsonObject firstMatch(const QJsonArray &routes, const FakeRequest &request) const;
    bool matches(const QJsonObject &route, const FakeRequest &request) const;
    FakeReply replyFor(const QJsonObject &route, const FakeRequest &request) const;
    QJsonValue parameter(const QJsonValue &spec, const FakeRequest &request) const;

    QString m_service;
    QMap<QString, RemoteQueryService::Connection> m_databases;
    SentRecorder *m_recorder;
    QString m_routesFile;
    QString m_ownPath;
    Handler m_ownHandler;
};
