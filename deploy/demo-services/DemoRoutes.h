#pragma once

#include "FakeHttpServer.h"
#include "RemoteQueryService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

class SentRecorder;

// The answers of one stand-in service, read from a JSON routes file: each route matches a
// method, a path (with "*" for any text) and optionally form fields, and answers with a
// fixed body, an API envelope around a resource, or the rows of a statement run on one of
// the demo databases (bound values taken from the request), placed where the route's reply
// says "$rows" or "$row". Posts, puts and deletes are recorded; nothing is passed on.
class DemoRoutes
{
public:
    DemoRoutes(const QString &service, const QMap<QString, RemoteQueryService::Connection> &databases,
               SentRecorder *recorder);

    // False with errorText when the file cannot be read as a routes array.
    bool load(const QString &routesFile, QString *errorText);
    FakeReply answer(const FakeRequest &request) const;

private:
    bool matches(const QJsonObject &route, const FakeRequest &request) const;
    FakeReply replyFor(const QJsonObject &route, const FakeRequest &request) const;
    QJsonValue parameter(const QJsonValue &spec, const FakeRequest &request) const;

    QString m_service;
    QMap<QString, RemoteQueryService::Connection> m_databases;
    SentRecorder *m_recorder;
    QJsonArray m_routes;
};
