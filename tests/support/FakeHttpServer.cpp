/*
 * Plays an HTTP/1.1 server on a thread of its own. The worker gathers bytes per socket, cuts
 * complete requests out of them, has the owner record each and pick its reply, then writes,
 * delays, holds or drops that reply. Scripts and recorded requests are shared by the test's and
 * the server's threads under m_mutex; sockets, buffers and held replies have no lock, because they
 * are used on the server thread alone. The owner therefore reaches the worker through
 * invokeMethod, blocking to start and delete it and queued to release held replies.
 */
#include "FakeHttpServer.h"

#include "FixtureThreadStart.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutexLocker>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <utility>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

QUrlQuery FakeRequest::form() const
{
    // QUrlQuery leaves '+' as it is, so it becomes a space before parsing, while percent escapes
    // are still encoded: "a=1+2%2B3" turns into "a=1 2%2B3", which decodes to "1 2+3".
    QByteArray text = body;
    text.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(text));
}

FakeReply FakeReply::ok(const QByteArray &body, const QByteArray &contentType)
{
    FakeReply reply;
    reply.body = body;
    reply.headers.append({"Content-Type", contentType});
    return reply;
}

FakeReply FakeReply::json(const QByteArray &body)
{
    return ok(body, "application/json");
}

FakeReply FakeReply::withStatus(int status, const QByteArray &body)
{
    FakeReply reply = ok(body);
    reply.status = status;
    return reply;
}

FakeReply FakeReply::delayed(int delayMs, const QByteArray &body)
{
    FakeReply reply = ok(body);
    reply.delayMs = delayMs;
    return reply;
}

FakeReply FakeReply::never()
{
    FakeReply reply;
    reply.kind = NeverAnswer;
    return reply;
}

FakeReply FakeReply::drop()
{
    FakeReply reply;
    reply.kind = DropConnection;
    return reply;
}

// Appends without looking for the same name: a Content-Type added to a reply from ok() is sent as
// a second header.
FakeReply &FakeReply::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append({name, value});
    return *this;
}

FakeReply &FakeReply::heldUntilReleased()
{
    held = true;
    return *this;
}

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // Keeps the status line well formed for other codes: 418 gives "HTTP/1.1 418 Status".
    default: return "Status";
    }
}

} // namespace

namespace {

// Acknowledges what the client sent at once. A client that writes a request's head and body
// apart holds the body back until the head is acknowledged; a delayed acknowledgement would
// add some 40 ms to every request. Linux drops out of quick-acknowledge mode by itself, so
// this is renewed after every read.
void acknowledgeAtOnce(QSslSocket *socket)
{
#ifdef Q_OS_LINUX
    const int on = 1;
    ::setsockopt(int(socket->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#else
    Q_UNUSED(socket)
#endif
}

} // namespace

// Lives on the server thread: accepts connections, parses requests, writes replies.
class FakeHttpServerWorker : public QTcpServer
{
public:
    // An empty certificate name selects plain HTTP. The files are read here, before the worker
    // moves to its thread.
    FakeHttpServerWorker(FakeHttpServer *owner, const QString &certificateFile,
                         const QString &keyFilePath)
        : m_owner(owner), m_tls(!certificateFile.isEmpty())
    {
        if (m_tls) {
            QFile certFile(certificateFile);
            QFile keyFile(keyFilePath);
            certFile.open(QIODevice::ReadOnly);
            keyFile.open(QIODevice::ReadOnly);
            m_certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
            // The key has to be RSA in PEM form; one of another algorithm yields a null key.
            m_key = QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
        }
    }

    quint16 startListening()
    {
        // Port 0 lets the system choose a free port, so several servers can run side by side.
        listen(QHostAddress::LocalHost, 0);
        return serverPort();
    }

    void releaseHeld()
    {
        // The list is emptied first, so each held reply goes out once, in the order held. A client
        // that has gone leaves a null pointer, which is skipped.
        const auto held = std::exchange(m_held, {});
        for (const auto &reply : held)
            if (reply.first)
                reply.first->write(reply.second);
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // An SSL socket serves both modes: until encryption is started it passes plain bytes.
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Replies go out at once rather than waiting to fill a segment.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        acknowledgeAtOnce(socket);
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // Buffers are keyed by address, so a later socket at the same address must not inherit
        // leftover bytes.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
        // Certificate and key have to be in place before the handshake starts.
        if (m_tls) {
            socket->setLocalCertificate(m_certificate);
            socket->setPrivateKey(m_key);
            socket->setProtocol(QSsl::TlsV1_2OrLater);
            socket->startServerEncryption();
        }
    }

private:
    void readFrom(QSslSocket *socket)
    {
        // Keeps an incomplete request between reads, since one may arrive in several pieces.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        acknowledgeAtOnce(socket);
        // One read may also bring several requests; each complete one is answered before the loop
        // waits for more.
        for (;;) {
            const int headerEnd = buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            FakeRequest request;
            const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
            // "GET /a%20b?x=1 HTTP/1.1" gives method "GET", path "/a b" and query x=1. The query
            // stays encoded until it is split, so a "%26" inside a value does not separate pairs.
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            request.method = requestLine.value(0);
            request.target = requestLine.value(1);
            const QUrl target(QString::fromUtf8(requestLine.value(1)));
            request.path = target.path(QUrl::FullyDecoded);
            request.query = QUrlQuery(target.query(QUrl::FullyEncoded));
            for (int i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines.at(i).trimmed();
                const int colon = line.indexOf(':');
                if (colon > 0)
                    request.headers.insert(line.left(colon).trimmed().toLower(),
                                           line.mid(colon + 1).trimmed());
            }
            // A missing length reads as 0, that is, no body.
            const int length = request.headers.value("content-length").toInt();
            // With the blank line at 50 and a length of 10, 64 bytes are needed; at 60 the request
            // stays buffered and is parsed afresh on the next read.
            if (buffer.size() < headerEnd + 4 + length)
                return;
            request.body = buffer.mid(headerEnd + 4, length);
            buffer.remove(0, headerEnd + 4 + length);

            // Recorded before it is answered, so a client that has its reply can rely on finding
            // the request in requests().
            m_owner->record(request);
            answer(socket, m_owner->replyFor(request));
        }
    }

    void answer(QSslSocket *socket, const FakeReply &reply)
    {
        if (reply.kind == FakeReply::NeverAnswer)
            return;
        if (reply.kind == FakeReply::DropConnection) {
            // abort() leads to deleteLater(), which defers the deletion, so readFrom() can still
            // finish its loop with this socket.
            socket->abort();
            return;
        }
        QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
                              + reasonPhrase(reply.status) + "\r\n";
        for (const auto &header : reply.headers)
            response += header.first + ": " + header.second + "\r\n";
        // The connection stays open, so the client needs the length to find the end of the body.
        response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        response += "Connection: keep-alive\r\n\r\n";
        response += reply.body;
        // The client may disconnect before a delayed or held reply is due; the guarded pointer
        // then turns null and nothing is written.
        QPointer<QSslSocket> target(socket);
        auto send = [target, response] {
            if (target)
                target->write(response);
        };
        // Holding takes precedence over a delay: a reply with both waits for the release and its
        // delayMs is ignored.
        if (reply.held)
            m_held.append({target, response});
        else if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, socket, send);
        else
            send();
    }

    FakeHttpServer *m_owner;
    bool m_tls;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QHash<QSslSocket *, QByteArray> m_buffers;
    QList<QPair<QPointer<QSslSocket>, QByteArray>> m_held;
};

FakeHttpServer::FakeHttpServer(Mode mode) : m_mode(mode)
{
    if (mode == Https)
        start(TestEnvironment::testCaDir() + QStringLiteral("/server.crt"),
              TestEnvironment::testCaDir() + QStringLiteral("/server.key"));
    else
        start(QString(), QString());
}

FakeHttpServer::FakeHttpServer(const QString &certificateFile, const QString &keyFile)
    : m_mode(Https)
{
    start(certificateFile, keyFile);
}

// The worker moves to the server thread before it listens, so its socket events are handled there.
// The blocking call makes m_port valid by the time the constructor returns.
void FakeHttpServer::start(const QString &certificateFile, const QString &keyFile)
{
    m_defaultReply = FakeReply::ok(QByteArray());
    m_thread = new QThread;
    m_worker = new FakeHttpServerWorker(this, certificateFile, keyFile);
    m_worker->moveToThread(m_thread);
    {
        const FixtureThreadStart fixtures;
        m_thread->start();
    }
    QMetaObject::invokeMethod(
        m_worker, [this] { m_port = m_worker->startListening(); },
        Qt::BlockingQueuedConnection);
}

FakeHttpServer::~FakeHttpServer()
{
    // The worker and its sockets must be deleted on their own thread while its event loop still
    // runs, hence before quit(). Destroying the server from a handler would deadlock, as that
    // thread would wait for itself.
    QMetaObject::invokeMethod(
        m_worker, [this] { delete m_worker; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

QString FakeHttpServer::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("%1://%2")
        .arg(m_mode == Https ? QStringLiteral("https") : QStringLiteral("http"), hostAndPort());
}

// The path needs its leading slash, as it is joined directly to the port.
QUrl FakeHttpServer::url(const QString &pathAndQuery) const
{
    return QUrl(baseUrl() + pathAndQuery);
}

void FakeHttpServer::queueReply(const FakeReply &reply)
{
    QMutexLocker lock(&m_mutex);
    m_queue.append(reply);
}

// The key is the decoded path without the query. A route is not used up by answering, and setting
// it again replaces its reply.
void FakeHttpServer::setRoute(const QString &path, const FakeReply &reply)
{
    QMutexLocker lock(&m_mutex);
    m_routes.insert(path, reply);
}

void FakeHttpServer::setHandler(std::function<FakeReply(const FakeRequest &)> handler)
{
    QMutexLocker lock(&m_mutex);
    m_handler = std::move(handler);
}

void FakeHttpServer::setDefaultReply(const FakeReply &reply)
{
    QMutexLocker lock(&m_mutex);
    m_defaultReply = reply;
}

QList<FakeRequest> FakeHttpServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

FakeRequest FakeHttpServer::lastRequest() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests.isEmpty() ? FakeRequest() : m_requests.last();
}

int FakeHttpServer::requestCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests.size();
}

// Counts all requests since the last reset(), not just those arriving during the call. Events are
// processed so that clients living on this thread can progress.
bool FakeHttpServer::waitForRequests(int count, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    while (requestCount() < count) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void FakeHttpServer::releaseHeldReplies()
{
    // Returns before anything is sent; a reply held after the queued call has run waits for the
    // next release.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { worker->releaseHeld(); },
                              Qt::QueuedConnection);
}

// Replies already held by the worker are not discarded; they still wait for releaseHeldReplies().
void FakeHttpServer::reset()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
    m_queue.clear();
    m_routes.clear();
    m_handler = nullptr;
    m_defaultReply = FakeReply::ok(QByteArray());
}

void FakeHttpServer::record(const FakeRequest &request)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
}

FakeReply FakeHttpServer::replyFor(const FakeRequest &request)
{
    // The handler is copied under the lock but called outside it, so it may itself call requests()
    // or setRoute(); the mutex is not recursive and would deadlock.
    std::function<FakeReply(const FakeRequest &)> handler;
    {
        QMutexLocker lock(&m_mutex);
        handler = m_handler;
        if (!handler) {
            if (m_routes.contains(request.path))
                return m_routes.value(request.path);
            // Each queued reply serves one request: with two queued, the third request gets the
            // default reply.
            if (!m_queue.isEmpty())
                return m_queue.takeFirst();
            return m_defaultReply;
        }
    }
    return handler(request);
}
