#include "MysqlDropProxy.h"

#include <QByteArray>
#include <QMutexLocker>
#include <QVector>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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
    QByteArray fromClient;      // bytes of an incomplete client packet
    bool dropOnAnswer = false;  // the next server bytes are the answer to drop at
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
    m_dropOccurrence = 0;
    m_seenOccurrences = 0;
    m_dropped = false;
}

void MysqlDropProxy::dropAt(const QString &command, int occurrence, Drop when)
{
    QMutexLocker lock(&m_mutex);
    m_dropCommand = command;
    m_dropOccurrence = occurrence;
    m_seenOccurrences = 0;
    m_dropWhen = when;
    m_dropped = false;
}

QStringList MysqlDropProxy::commands() const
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

void MysqlDropProxy::run()
{
    std::list<Link> links;
    while (!m_stop) {
        QVector<pollfd> watched{{m_wakeFds[0], POLLIN, 0}, {m_listenFd, POLLIN, 0}};
        for (const Link &link : links) {
            watched.append({link.clientFd, POLLIN, 0});
            watched.append({link.serverFd, POLLIN, 0});
        }
        if (::poll(watched.data(), nfds_t(watched.size()), -1) < 0)
            continue;
        if (watched.at(0).revents)
            break;
        if (watched.at(1).revents & POLLIN) {
            Link link;
            link.clientFd = ::accept(m_listenFd, nullptr, nullptr);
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
                if (watched.at(index).revents)
                    alive = forwardFromClient(*it);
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
    }
    for (Link &link : links)
        link.close();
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
        const uchar *header = reinterpret_cast<const uchar *>(link.fromClient.constData());
        const int length = header[0] | (header[1] << 8) | (header[2] << 16);
        if (link.fromClient.size() < 4 + length)
            break;
        const QByteArray packet = link.fromClient.left(4 + length);
        link.fromClient.remove(0, 4 + length);
        bool dropBefore = false;
        bool dropAfter = false;
        if (header[3] == 0) {
            QMutexLocker lock(&m_mutex);
            const QString command = describe(packet.mid(4));
            m_commands.append(command);
            if (!m_dropped && command == m_dropCommand
                && ++m_seenOccurrences == m_dropOccurrence) {
                dropBefore = m_dropWhen == Drop::BeforeCommand;
                dropAfter = !dropBefore;
            }
        }
        if (dropBefore) {
            m_dropped = true;
            return false;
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
    }
    return true;
}

bool MysqlDropProxy::forwardFromServer(Link &link)
{
    const QByteArray received = receiveSome(link.serverFd);
    if (received.isEmpty())
        return false;
    if (link.dropOnAnswer) {
        // The server has answered, so it ran the command; the client never hears of it.
        m_dropped = true;
        return false;
    }
    return sendAll(link.clientFd, received.constData(), received.size());
}
