#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

// A TCP proxy between a MySQL client and the test server that drops the connection at a
// chosen client command, to show what a write does when its connection goes away. It runs
// on a thread of its own (the client blocks in the driver on the test thread), passes every
// connection through unchanged, and numbers the client's commands from the last reset on,
// over every connection. The traffic must be plain (no TLS): commands are read from it.
class MysqlDropProxy
{
public:
    // Where a drop happens: the command never reaches the server, or the server runs it and
    // its answer never reaches the client.
    enum class Drop { BeforeCommand, AfterAnswer };

    MysqlDropProxy(const QString &serverHost, int serverPort);
    ~MysqlDropProxy();

    MysqlDropProxy(const MysqlDropProxy &) = delete;
    MysqlDropProxy &operator=(const MysqlDropProxy &) = delete;

    bool isListening() const { return m_listenFd >= 0; }
    int port() const { return m_port; }

    // Numbers the commands from 1 again, forgets those seen and any drop still pending.
    void reset();
    // Drops the connection that sends the command described so (as commands() gives it) for
    // the occurrence-th time since reset (from 1), once. Named by its text rather than its
    // number, a drop point stays put when a reconnect adds a command of its own before it.
    void dropAt(const QString &command, int occurrence, Drop when);
    // True once the chosen drop has happened.
    bool hasDropped() const { return m_dropped; }
    // The commands since reset, each as its kind and, for statements, their text
    // ("query: START TRANSACTION", "prepare: INSERT ...", "execute", "close statement").
    QStringList commands() const;

private:
    struct Link;
    void run();
    void acceptClient();
    // Passes on what one side sent; false when the link is over.
    bool forwardFromClient(Link &link);
    bool forwardFromServer(Link &link);
    static QString describe(const QByteArray &payload);
    int connectToServer() const;

    QString m_serverHost;
    int m_serverPort;
    int m_listenFd = -1;
    int m_port = 0;
    int m_wakeFds[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_dropped{false};
    std::thread m_thread;

    mutable QMutex m_mutex;
    QStringList m_commands;
    QString m_dropCommand;
    int m_dropOccurrence = 0;
    int m_seenOccurrences = 0;
    Drop m_dropWhen = Drop::BeforeCommand;
};
