#include "MysqlDropProxy.h"

#include "FixtureThreadStart.h"

#include <QByteArray>
#include <QHash>
#include <QMutexLocker>
#include <QVector>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <list>

namespace {

// Every forwarded packet goes out at once: held back for a delayed acknowledgement, each of a
// transaction's many small round trips would wait tens of milliseconds.
void sendWithoutDelay(int fd)
{
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Writes all of data; false when the peer is gone.
bool sendAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

// Reads what is there; empty when the peer closed or failed.
QByteArray receiveSome(int fd)
{
    char buffer[16384];
    const ssize_t received = ::recv(fd, buffer, sizeof buffer, 0);
    if (received <= 0)
        return QByteArray();
    return QByteArray(buffer, int(received));
}

// A packet's payload length, from its 4-byte header.
int payloadLength(const QByteArray &packets)
{
    const uchar *header = reinterpret_cast<const uchar *>(packets.constData());
    return header[0] | (header[1] << 8) | (header[2] << 16);
}

quint32 littleEndian32(const QByteArray &bytes, int at)
{
    const uchar *data = reinterpret_cast<const uchar *>(bytes.constData()) + at;
    return quint32(data[0]) | (quint32(data[1]) << 8) | (quint32(data[2]) << 16) | (quint32(data[3]) << 24);
}

// The server's answer to a command that failed: an ERR packet, the first of its answer.
QByteArray errorPacket(const MysqlDropProxy::ServerError &error)
{
    QByteArray payload;
    payload.append(char(0xff));
    payload.append(char(error.code & 0xff));
    payload.append(char((error.code >> 8) & 0xff));
    payload.append('#');
    payload.append(error.sqlState.leftJustified(5, '0', true));
    payload.append(error.message.toUtf8());
    QByteArray packet;
    packet.append(char(payload.size() & 0xff));
    packet.append(char((payload.size() >> 8) & 0xff));
    packet.append(char((payload.size() >> 16) & 0xff));
    packet.append(char(1));
    return packet + payload;
}

// The server's OK to a command that changed no row, in autocommit.
QByteArray okPacket()
{
    const QByteArray payload("\x00\x00\x00\x02\x00\x00\x00", 7);
    QByteArray packet;
    packet.append(char(payload.size()));
    packet.append(char(0));
    packet.append(char(0));
    packet.append(char(1));
    return packet + payload;
}

// Takes the offer of session tracking (CLIENT_SESSION_TRACK, bit 23 of the capabilities) out of
// the server's greeting: after the protocol version, the server's version up to its NUL, the
// connection id (4 bytes), the first part of the scramble (8), a filler (1), the lower
// capabilities (2), the character set (1) and the status (2) come the upper capabilities.
void withoutSessionTracking(QByteArray &greeting)
{
    const int versionEnd = greeting.indexOf('\0', 5);
    const int upperCapabilities = versionEnd + 1 + 4 + 8 + 1 + 2 + 1 + 2;
    if (versionEnd > 0 && upperCapabilities < greeting.size())
        greeting[upperCapabilities] = char(uchar(greeting.at(upperCapabilities)) & ~0x80);
}

// A length-encoded integer at the start of a payload, and its size in bytes.
quint64 lengthEncoded(const QByteArray &payload, int *size)
{
    const uchar *data = reinterpret_cast<const uchar *>(payload.constData());
    const int bytes = data[0] < 0xfb ? 0 : data[0] == 0xfc ? 2 : data[0] == 0xfd ? 3 : 8;
    *size = 1 + bytes;
    if (bytes == 0)
        return data[0];
    quint64 value = 0;
    for (int i = bytes; i > 0 && i < payload.size(); --i)
        value = (value << 8) | data[i];
    return value;
}

// The steady clock, in milliseconds.
qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Commands that the server does not answer.
bool hasNoAnswer(char command)
{
    return command == 0x01 /* quit */ || command == 0x18 /* long data */
        || command == 0x19 /* close statement */;
}

} // namespace

// One client connection and its connection to the server.
struct MysqlDropProxy::Link
{
    int clientFd = -1;
    int serverFd = -1;
    int number = 0;             // the connection's number, from 1 in the order they came
    QByteArray fromClient;      // bytes of an incomplete client packet
    bool greeted = false;       // the server's greeting has been passed on
    bool dropOnAnswer = false;  // the next server bytes are the answer to drop at
    bool silent = false;        // nothing of the server's reaches the client any more
    qint64 silentUntil = -1;    // when the proxy closes a silent link (steadyMs); -1: never
    QString preparing;          // the statement whose preparation the server answers next
    QByteArray fromServer;      // that answer, until its first packet is whole
    QHash<quint32, QString> prepared; // the statements prepared, by the server's id
    // The answer to a command whose rows are left out: where in it the server is, the column
    // definitions still to come, and the number the next packet passed on takes.
    enum class Rows { None, ColumnCount, Columns, AfterColumns };
    Rows leavingOut = Rows::None;
    quint64 columnsLeft = 0;
    int nextSequence = 0;
    void close()
    {
        if (clientFd >= 0)
            ::close(clientFd);
        if (serverFd >= 0)
            ::close(serverFd);
        clientFd = serverFd = -1;
    }
};

MysqlDropProxy::MysqlDropProxy(const QString &serverHost, int serverPort)
    : m_serverHost(serverHost), m_serverPort(serverPort)
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<sockaddr *>(&address), length) != 0
        || ::listen(m_listenFd, 16) != 0
        || ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&address), &length) != 0
        || ::pipe(m_wakeFds) != 0) {
        if (m_listenFd >= 0)
            ::close(m_listenFd);
        m_listenFd = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    const FixtureThreadStart fixtures;
    m_thread = std::thread([this] { run(); });
}

MysqlDropProxy::~MysqlDropProxy()
{
    if (m_listenFd < 0)
        return;
    m_stop = true;
    const char wake = 0;
    (void)::write(m_wakeFds[1], &wake, 1);
    m_thread.join();
    ::close(m_listenFd);
    ::close(m_wakeFds[0]);
    ::close(m_wakeFds[1]);
}

void MysqlDropProxy::reset()
{
    QMutexLocker lock(&m_mutex);
    m_commands.clear();
    m_dropCommand.clear();
    m_dropMatches = nullptr;
    m_dropOccurrence = 0;
    m_seenOccurrences = 0;
    m_dropped = false;
    m_failMatches = nullptr;
    m_failOccurrence = 0;
    m_failSeen = 0;
    m_failed = false;
    m_emptyMatches = nullptr;
    m_emptyOccurrence = 0;
    m_emptySeen = 0;
    m_emptied = false;
    m_silenceMatches = nullptr;
    m_silenceOccurrence = 0;
    m_silenceSeen = 0;
    m_silenceEndAfterMs = -1;
    m_silenced = false;
    m_stopMatches = nullptr;
    m_stopOccurrence = 0;
    m_stopSeen = 0;
    m_stopEndAfterMs = -1;
    m_notTaking = false;
    m_notTakingUntil = -1;
    m_endedAtBound = false;
}

void MysqlDropProxy::dropAt(const QString &command, int occurrence, Drop when)
{
    QMutexLocker lock(&m_mutex);
    m_dropCommand = command;
    m_dropMatches = nullptr;
    m_dropOccurrence = occurrence;
    m_seenOccurrences = 0;
    m_dropWhen = when;
    m_dropped = false;
}

void MysqlDropProxy::dropWhere(std::function<bool(const Command &)> matches, int occurrence,
                               Drop when)
{
    QMutexLocker lock(&m_mutex);
    m_dropCommand.clear();
    m_dropMatches = std::move(matches);
    m_dropOccurrence = occurrence;
    m_seenOccurrences = 0;
    m_dropWhen = when;
    m_dropped = false;
}

bool MysqlDropProxy::runs(const Command &command, const QString &statementStart)
{
    return !command.description.startsWith(QLatin1String("prepare"))
        && command.statement.trimmed().startsWith(statementStart, Qt::CaseInsensitive);
}

void MysqlDropProxy::failAt(std::function<bool(const Command &)> matches, int occurrence, const ServerError &error)
{
    answerInPlaceAt(std::move(matches), occurrence, errorPacket(error));
}

void MysqlDropProxy::answerOkAt(std::function<bool(const Command &)> matches, int occurrence)
{
    answerInPlaceAt(std::move(matches), occurrence, okPacket());
}

void MysqlDropProxy::answerInPlaceAt(std::function<bool(const Command &)> matches, int occurrence,
                                     const QByteArray &answer)
{
    QMutexLocker lock(&m_mutex);
    m_failMatches = std::move(matches);
    m_failOccurrence = occurrence;
    m_failSeen = 0;
    m_failAnswer = answer;
    m_failed = false;
}

void MysqlDropProxy::answerEmptyAt(std::function<bool(const Command &)> matches, int occurrence)
{
    QMutexLocker lock(&m_mutex);
    m_emptyMatches = std::move(matches);
    m_emptyOccurrence = occurrence;
    m_emptySeen = 0;
    m_emptied = false;
}

void MysqlDropProxy::silenceAt(std::function<bool(const Command &)> matches, int occurrence, int endAfterMs)
{
    QMutexLocker lock(&m_mutex);
    m_silenceMatches = std::move(matches);
    m_silenceOccurrence = occurrence;
    m_silenceSeen = 0;
    m_silenceEndAfterMs = endAfterMs;
    m_silenced = false;
    m_endedAtBound = false;
}

void MysqlDropProxy::stopTakingAt(std::function<bool(const Command &)> matches, int occurrence, int endAfterMs)
{
    QMutexLocker lock(&m_mutex);
    m_stopMatches = std::move(matches);
    m_stopOccurrence = occurrence;
    m_stopSeen = 0;
    m_stopEndAfterMs = endAfterMs;
    m_notTaking = false;
    m_notTakingUntil = -1;
    m_endedAtBound = false;
}

QStringList MysqlDropProxy::commands() const
{
    QMutexLocker lock(&m_mutex);
    QStringList descriptions;
    for (const Command &command : m_commands)
        descriptions << command.description;
    return descriptions;
}

QList<MysqlDropProxy::Command> MysqlDropProxy::commandLog() const
{
    QMutexLocker lock(&m_mutex);
    return m_commands;
}

int MysqlDropProxy::connectToServer() const
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(m_serverHost.toUtf8().constData(),
                      QByteArray::number(m_serverPort).constData(), &hints, &found)
        != 0)
        return -1;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd >= 0 && ::connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
        ::close(fd);
        fd = -1;
    }
    ::freeaddrinfo(found);
    if (fd >= 0)
        sendWithoutDelay(fd);
    return fd;
}

QString MysqlDropProxy::describe(const QByteArray &payload)
{
    if (payload.isEmpty())
        return QStringLiteral("empty");
    const QString text = QString::fromUtf8(payload.mid(1, 70)).simplified();
    switch (payload.at(0)) {
    case 0x01:
        return QStringLiteral("quit");
    case 0x03:
        return QStringLiteral("query: ") + text;
    case 0x0e:
        return QStringLiteral("ping");
    case 0x16:
        return QStringLiteral("prepare: ") + text;
    case 0x17:
        return QStringLiteral("execute");
    case 0x19:
        return QStringLiteral("close statement");
    case 0x1a:
        return QStringLiteral("reset statement");
    default:
        return QStringLiteral("command 0x%1").arg(int(uchar(payload.at(0))), 2, 16,
                                                  QLatin1Char('0'));
    }
}

QString MysqlDropProxy::statementOf(const Link &link, const QByteArray &payload)
{
    if (payload.isEmpty())
        return QString();
    switch (payload.at(0)) {
    case 0x03:
    case 0x16:
        return QString::fromUtf8(payload.mid(1));
    case 0x17:
        return payload.size() >= 5 ? link.prepared.value(littleEndian32(payload, 1)) : QString();
    default:
        return QString();
    }
}

bool MysqlDropProxy::notePreparedId(Link &link)
{
    if (link.fromServer.size() < 4 || link.fromServer.size() < 4 + payloadLength(link.fromServer))
        return false;
    // COM_STMT_PREPARE_OK: a zero, then the statement's id; an error packet prepares nothing.
    if (payloadLength(link.fromServer) >= 5 && link.fromServer.at(4) == 0)
        link.prepared.insert(littleEndian32(link.fromServer, 5), link.preparing);
    link.preparing.clear();
    return true;
}

void MysqlDropProxy::run()
{
    std::list<Link> links;
    int connections = 0;
    while (!m_stop) {
        // A server that takes nothing reads nothing of its clients.
        const bool taking = !m_notTaking;
        QVector<pollfd> watched{{m_wakeFds[0], POLLIN, 0}, {m_listenFd, POLLIN, 0}};
        for (const Link &link : links) {
            watched.append({link.clientFd, short(taking ? POLLIN : 0), 0});
            watched.append({link.serverFd, POLLIN, 0});
        }
        // A bound of the test's wakes the proxy when it comes.
        QList<qint64> bounds;
        for (const Link &link : links)
            if (link.silent && link.silentUntil >= 0)
                bounds << link.silentUntil;
        if (!taking && m_notTakingUntil >= 0)
            bounds << m_notTakingUntil;
        int timeoutMs = -1;
        for (const qint64 bound : qAsConst(bounds)) {
            const int left = int(qBound<qint64>(0, bound - steadyMs(), 60000));
            timeoutMs = timeoutMs < 0 ? left : qMin(timeoutMs, left);
        }
        if (::poll(watched.data(), nfds_t(watched.size()), timeoutMs) < 0)
            continue;
        if (watched.at(0).revents)
            break;
        if (watched.at(1).revents & POLLIN) {
            Link link;
            link.clientFd = ::accept(m_listenFd, nullptr, nullptr);
            link.number = ++connections;
            if (link.clientFd >= 0) {
                sendWithoutDelay(link.clientFd);
                link.serverFd = connectToServer();
                if (link.serverFd < 0)
                    link.close();
                else
                    links.push_back(link);
            }
        }
        int index = 2;
        for (auto it = links.begin(); it != links.end(); index += 2) {
            bool alive = true;
            if (index < watched.size()) {
                const short fromClient = watched.at(index).revents;
                // A command passed on in this round may have ended the taking.
                if (fromClient && !m_notTaking)
                    alive = forwardFromClient(*it);
                else if (fromClient & (POLLERR | POLLHUP))
                    alive = false;
                if (alive && watched.at(index + 1).revents)
                    alive = forwardFromServer(*it);
            }
            if (alive) {
                ++it;
            } else {
                it->close();
                it = links.erase(it);
            }
        }
        endStopAtBound(links);
        for (auto it = links.begin(); it != links.end();) {
            if (it->silent && it->silentUntil >= 0 && steadyMs() >= it->silentUntil) {
                // The client never gave up: the test's bound ends the wait.
                m_endedAtBound = true;
                it->close();
                it = links.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Link &link : links)
        link.close();
}

bool MysqlDropProxy::endStopAtBound(std::list<Link> &links)
{
    if (!m_notTaking || m_notTakingUntil < 0 || steadyMs() < m_notTakingUntil)
        return false;
    // The client never gave up: the test's bound ends the wait, and the server takes again.
    m_endedAtBound = true;
    m_notTaking = false;
    for (Link &link : links)
        link.close();
    links.clear();
    return true;
}

bool MysqlDropProxy::forwardFromClient(Link &link)
{
    const QByteArray received = receiveSome(link.clientFd);
    if (received.isEmpty())
        return false;
    link.fromClient += received;
    // Whole packets only: a 3-byte length, a sequence number, the payload. A packet with
    // sequence number 0 starts a command; the rest belong to the handshake or a command.
    while (link.fromClient.size() >= 4) {
        const int length = payloadLength(link.fromClient);
        if (link.fromClient.size() < 4 + length)
            break;
        const QByteArray packet = link.fromClient.left(4 + length);
        link.fromClient.remove(0, 4 + length);
        bool dropBefore = false;
        bool dropAfter = false;
        bool stopAfter = false;
        QByteArray failure;
        if (packet.at(3) == 0) {
            QMutexLocker lock(&m_mutex);
            const QByteArray payload = packet.mid(4);
            // An execute's id (its first four bytes) is the connection's; what follows it are
            // its flags and values.
            const QByteArray values = !payload.isEmpty() && payload.at(0) == 0x17 ? payload.mid(5) : QByteArray();
            Command command{describe(payload), statementOf(link, payload), values, false,
                            std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count(),
                            link.number};
            if (!m_dropped
                && (m_dropMatches ? m_dropMatches(command) : command.description == m_dropCommand)
                && ++m_seenOccurrences == m_dropOccurrence) {
                dropBefore = m_dropWhen == Drop::BeforeCommand;
                dropAfter = !dropBefore;
            }
            if (!m_failed && m_failMatches && !hasNoAnswer(payload.at(0)) && m_failMatches(command)
                && ++m_failSeen == m_failOccurrence) {
                command.failed = true;
                failure = m_failAnswer;
            }
            link.leavingOut = Link::Rows::None;
            if (failure.isEmpty() && !m_emptied && m_emptyMatches && !hasNoAnswer(payload.at(0))
                && m_emptyMatches(command) && ++m_emptySeen == m_emptyOccurrence) {
                command.failed = true;
                m_emptied = true;
                link.leavingOut = Link::Rows::ColumnCount;
                link.fromServer.clear();
            }
            if (failure.isEmpty() && !m_notTaking && m_stopMatches && m_stopMatches(command)
                && ++m_stopSeen == m_stopOccurrence) {
                stopAfter = true;
                m_stopMatches = nullptr;
            }
            if (failure.isEmpty() && !m_silenced && m_silenceMatches && !hasNoAnswer(payload.at(0))
                && m_silenceMatches(command) && ++m_silenceSeen == m_silenceOccurrence) {
                command.failed = true;
                m_silenced = true;
                link.silent = true;
                link.silentUntil = m_silenceEndAfterMs < 0 ? -1 : steadyMs() + m_silenceEndAfterMs;
            }
            if (!failure.isEmpty() || payload.isEmpty() || payload.at(0) != 0x16)
                link.preparing.clear();
            else
                link.preparing = command.statement;
            if (!payload.isEmpty() && payload.at(0) == 0x19 && payload.size() >= 5)
                link.prepared.remove(littleEndian32(payload, 1));
            m_commands.append(command);
        }
        if (dropBefore) {
            m_dropped = true;
            return false;
        }
        if (!failure.isEmpty()) {
            // The server never sees the command; its client hears the answer as the server's.
            m_failed = true;
            if (!sendAll(link.clientFd, failure.constData(), failure.size()))
                return false;
            continue;
        }
        if (!sendAll(link.serverFd, packet.constData(), packet.size()))
            return false;
        if (dropAfter) {
            if (length == 0 || hasNoAnswer(packet.at(4))) {
                m_dropped = true;
                return false;
            }
            link.dropOnAnswer = true;
        }
        if (stopAfter) {
            // What the client sent after the command stays unread with the rest.
            m_notTakingUntil = m_stopEndAfterMs < 0 ? -1 : steadyMs() + m_stopEndAfterMs;
            m_notTaking = true;
            break;
        }
    }
    return true;
}

bool MysqlDropProxy::forwardFromServer(Link &link)
{
    const QByteArray received = receiveSome(link.serverFd);
    if (received.isEmpty())
        return false;
    if (link.silent)
        // What the server says is never heard.
        return true;
    if (link.dropOnAnswer) {
        // The server has answered, so it ran the command; the client never hears of it.
        m_dropped = true;
        return false;
    }
    if (!link.greeted) {
        // The greeting is passed on whole, as the server it plays offers it.
        link.fromServer += received;
        if (link.fromServer.size() < 4 || link.fromServer.size() < 4 + payloadLength(link.fromServer))
            return true;
        link.greeted = true;
        QByteArray greeting = link.fromServer;
        link.fromServer.clear();
        if (m_withoutSessionTracking)
            withoutSessionTracking(greeting);
        return sendAll(link.clientFd, greeting.constData(), greeting.size());
    }
    if (link.leavingOut != Link::Rows::None)
        return forwardWithoutRows(link, received);
    if (!link.preparing.isEmpty()) {
        // The answer to a preparation is passed on once its first packet, with the id, is whole.
        link.fromServer += received;
        if (!notePreparedId(link))
            return true;
        const QByteArray answer = link.fromServer;
        link.fromServer.clear();
        return sendAll(link.clientFd, answer.constData(), answer.size());
    }
    return sendAll(link.clientFd, received.constData(), received.size());
}

bool MysqlDropProxy::forwardWithoutRows(Link &link, const QByteArray &received)
{
    link.fromServer += received;
    QByteArray passed;
    while (link.leavingOut != Link::Rows::None && link.fromServer.size() >= 4) {
        const int length = payloadLength(link.fromServer);
        if (link.fromServer.size() < 4 + length)
            break;
        QByteArray packet = link.fromServer.left(4 + length);
        link.fromServer.remove(0, 4 + length);
        const uchar first = length > 0 ? uchar(packet.at(4)) : 0;
        bool keep = true;
        switch (link.leavingOut) {
        case Link::Rows::ColumnCount:
            link.nextSequence = uchar(packet.at(3));
            if (first == 0x00 || first == 0xff) {
                // An OK or an error: no rows come.
                link.leavingOut = Link::Rows::None;
            } else {
                int size = 0;
                link.columnsLeft = lengthEncoded(packet.mid(4), &size);
                // A client that keeps the columns of a prepared statement is told whether they
                // follow.
                const bool columnsFollow = length <= size || packet.at(4 + size) != 0;
                link.leavingOut = columnsFollow && link.columnsLeft > 0 ? Link::Rows::Columns : Link::Rows::AfterColumns;
            }
            break;
        case Link::Rows::Columns:
            if (--link.columnsLeft == 0)
                link.leavingOut = Link::Rows::AfterColumns;
            break;
        default:
            // After the columns: an EOF where the client hears of one, the rows, then the EOF or
            // OK that ends them (0xfe, short), or an error.
            keep = (first == 0xfe && length < 0xffffff) || first == 0xff;
            break;
        }
        if (keep) {
            packet[3] = char(link.nextSequence++ & 0xff);
            passed += packet;
        }
    }
    if (link.leavingOut == Link::Rows::None) {
        passed += link.fromServer;
        link.fromServer.clear();
    }
    return sendAll(link.clientFd, passed.constData(), passed.size());
}
