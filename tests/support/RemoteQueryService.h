#pragma once

#include "FakeHttpServer.h"

#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

class TestDatabase;

// Plays the remote query service (runDatabaseQuery.php on the scripts host) on a fake HTTPS
// server: it checks the "trn" signature of each request, runs the statement with its
// parameters on a database of the test MariaDB and answers as the service does: "status"
// "OK", "results" (rows keyed by column name or alias, every value JSON text, null for SQL
// NULL) and "numRowsAffected"; a failing statement answers with the database's error as the
// status. Scripted replies (a bad status, no reply) are sent instead, in order, while queued.
class RemoteQueryService
{
public:
    struct Statement
    {
        QString databaseKey;
        QString queryString;
        QJsonArray queryParams;
    };

    // Serves the database key (such as "tarnconsole") from the test database.
    RemoteQueryService(FakeHttpServer &server, const TestDatabase &database,
                       const QString &databaseKey);
    ~RemoteQueryService();

    // Points the deployment's scripts host and key at the fake server.
    void configureDeployment() const;

    // The next request gets this reply instead of running its statement.
    void queueScriptedReply(const FakeReply &reply);
    // A reply that is JSON but whose status is not "OK".
    static FakeReply badStatusReply(const QString &status);
    // No reply object at all: the host answers 503 without a body. (A dropped connection is
    // not used for this: Qt sends the request again on a fresh connection.)
    static FakeReply noReply();

    // Statements received with a valid signature, in order (scripted ones included).
    QList<Statement> statements() const;
    int refusedSignatures() const;
    void clear();

private:
    FakeReply answer(const FakeRequest &request);
    FakeReply run(const Statement &statement);

    FakeHttpServer &m_server;
    QString m_databaseKey;
    QString m_host;
    int m_port;
    QString m_user;
    QString m_password;
    QString m_databaseName;

    mutable QMutex m_mutex;
    QList<FakeReply> m_scripted;
    QList<Statement> m_statements;
    int m_refused = 0;
};
