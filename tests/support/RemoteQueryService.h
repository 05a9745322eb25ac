#pragma once

#include "FakeHttpServer.h"

#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <functional>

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

    // Where the statements run.
    struct Connection
    {
        QString host;
        int port = 3306;
        QString user;
        QString password;
        QString databaseName;
    };

    // Serves the database key (such as "tarnconsole") from the test database.
    RemoteQueryService(FakeHttpServer &server, const TestDatabase &database,
                       const QString &databaseKey);
    // Serves it from any database, checking signatures made with the Base64 scripts key.
    RemoteQueryService(FakeHttpServer &server, const Connection &connection,
                       const QString &databaseKey, const QByteArray &base64Key);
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

    // Answers the host's other paths (its other scripts); without it they are refused.
    void setOtherScripts(std::function<FakeReply(const FakeRequest &)> handler);
    // Whether the request carries a valid "trn" signature over its body.
    bool isSignedWell(const FakeRequest &request) const;
    // The service's answer to one request, as its server gives it (for a handler that
    // answers some of the host's paths itself and passes the others on).
    FakeReply answer(const FakeRequest &request);

    // What a statement gave: its rows keyed by column name or alias (every value JSON text,
    // null for SQL NULL), or the database's error.
    struct Result
    {
        bool ok = false;
        QString error;
        QJsonArray rows;
        int numRowsAffected = 0;
    };
    // Runs one statement with its bound values on a connection of the calling thread's own.
    // With typedValues, numbers come as JSON numbers (as a JSON API sends them).
    static Result execute(const Connection &connection, const QString &queryString,
                          const QJsonArray &queryParams, bool typedValues = false);

    // Statements received with a valid signature, in order (scripted ones included).
    QList<Statement> statements() const;
    int refusedSignatures() const;
    void clear();

private:
    FakeReply run(const Statement &statement);

    FakeHttpServer &m_server;
    QString m_databaseKey;
    Connection m_connection;
    QByteArray m_base64Key;
    std::function<FakeReply(const FakeRequest &)> m_otherScripts;

    mutable QMutex m_mutex;
    QList<FakeReply> m_scripted;
    QList<Statement> m_statements;
    int m_refused = 0;
};
