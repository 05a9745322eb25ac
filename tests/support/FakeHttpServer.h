#pragma once

#include "TestBudgets.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class QThread;
class FakeHttpServerWorker;

// One request as the fake server received it.
struct FakeRequest
{
    QByteArray method;
    QString path;            // decoded path, without the query
    QByteArray target;       // the request target as sent (encoded path and query)
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    // The body read as a form (application/x-www-form-urlencoded).
    QUrlQuery form() const;
};

// A scripted answer: a status with headers and body, sent after an optional delay or held back
// until the test releases it, or a request that is never answered, or a connection that is
// dropped without an answer.
struct FakeReply
{
    enum Kind { Answer, NeverAnswer, DropConnection };
    Kind kind = Answer;
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;
    bool held = false;

    static FakeReply ok(const QByteArray &body, const QByteArray &contentType = "text/plain");
    static FakeReply json(const QByteArray &body);
    static FakeReply withStatus(int status, const QByteArray &body = QByteArray());
    static FakeReply delayed(int delayMs, const QByteArray &body);
    static FakeReply never();
    static FakeReply drop();
    FakeReply &withHeader(const QByteArray &name, const QByteArray &value);
    // Sent only once the test calls releaseHeldReplies(): the client waits for it as long as
    // the test needs to act during the wait, however slow the machine.
    FakeReply &heldUntilReleased();
};

// Loopback HTTPS (or plain HTTP) server that plays outside web services in tests. It runs on
// its own thread, so blocking clients on the test thread are answered; it records every
// request and answers from a handler, a per-path route, a queue, or the default reply, in
// that order of precedence. Its certificate is signed by the test CA that TestEnvironment
// makes the client trust (or by another CA the client is told of), so certificate checks
// stay on.
class FakeHttpServer
{
public:
    enum Mode { Https, Http };

    explicit FakeHttpServer(Mode mode = Https);
    // An HTTPS server that proves itself with the given PEM certificate and key (the demo's
    // stand-ins use their own CA's) instead of the test CA's.
    FakeHttpServer(const QString &certificateFile, const QString &keyFile);
    ~FakeHttpServer();

    quint16 port() const { return m_port; }
    // "127.0.0.1:PORT", the form that host configuration values take in tests.
    QString hostAndPort() const;
    // "https://127.0.0.1:PORT" (or http).
    QString baseUrl() const;
    QUrl url(const QString &pathAndQuery) const;

    void queueReply(const FakeReply &reply);
    void setRoute(const QString &path, const FakeReply &reply);
    // Runs on the server's thread; return the reply for each request.
    void setHandler(std::function<FakeReply(const FakeRequest &)> handler);
    void setDefaultReply(const FakeReply &reply);

    QList<FakeRequest> requests() const;
    FakeRequest lastRequest() const;
    int requestCount() const;
    // Processes events until at least count requests arrived; false when none came within
    // timeoutMs (a hang).
    bool waitForRequests(int count, int timeoutMs = TestBudgets::ComingMs) const;
    // Sends the replies held back so far (heldUntilReleased); callable from any thread.
    void releaseHeldReplies();
    // Forgets requests, queue, routes and handler.
    void reset();

private:
    friend class FakeHttpServerWorker;
    void start(const QString &certificateFile, const QString &keyFile);
    FakeReply replyFor(const FakeRequest &request);
    void record(const FakeRequest &request);

    Mode m_mode;
    quint16 m_port = 0;
    QThread *m_thread = nullptr;
    FakeHttpServerWorker *m_worker = nullptr;

    mutable QMutex m_mutex;
    QList<FakeRequest> m_requests;
    QList<FakeReply> m_queue;
    QMap<QString, FakeReply> m_routes;
    std::function<FakeReply(const FakeRequest &)> m_handler;
    FakeReply m_defaultReply;
};
