#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <list>
#include <thread>

// A TCP proxy between a MySQL client and the test server that drops the connection at a
// chosen client command, to show what a write does when its connection goes away, or answers
// a chosen command with an error of the server's protocol, or with its result less its rows,
// to show what a failed read does, or lets the server fall silent from a chosen command on,
// to show what a wait for a server that does not answer does; or answers a chosen command with
// the server's OK, or plays a server that tracks no session settings, to show what a session
// whose settings do not hold does.
// It runs on a thread of its own (the client blocks in the driver on the test thread), passes
// every connection through unchanged, and numbers the client's commands from the last reset
// on, over every connection. The traffic must be plain (no TLS): commands are read from it.
class MysqlDropProxy
{
public:
    // A client command as the proxy saw it: its description (as commands() gives it), the
    // statement it carries or runs, whole (for an execute, the text its statement was
    // prepared from) and an execute's values as sent; failed when the proxy answered it with
    // an error; when it came, on the steady clock (nanoseconds, the system's monotonic clock,
    // which other processes share); and the client's connection it came on (numbered from 1
    // in the order the connections came, over the proxy's life), so that the statements of one
    // session, a transaction's, can be told from those of others.
    struct Command
    {
        QString description;
        QString statement;
        QByteArray values;
        bool failed = false;
        qint64 at = 0;
        int connection = 0;
    };

    // An error as the server sends it (an ERR packet).
    struct ServerError
    {
        int code = 0;
        QByteArray sqlState; // five characters
        QString message;
    };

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
    // The same for the occurrence-th command since reset (from 1) for which matches holds;
    // matches runs on the proxy's thread.
    void dropWhere(std::function<bool(const Command &)> matches, int occurrence, Drop when);
    // Whether command runs a statement that begins so (a query, or the execute of a prepared
    // statement; not its preparation), for the choices of failAt and dropWhere.
    static bool runs(const Command &command, const QString &statementStart);
    // True once the chosen drop has happened.
    bool hasDropped() const { return m_dropped; }
    // The commands since reset, each as its kind and, for statements, their text
    // ("query: START TRANSACTION", "prepare: INSERT ...", "execute", "close statement").
    QStringList commands() const;
    // The same commands with their whole statements.
    QList<Command> commandLog() const;

    // Answers the occurrence-th command since reset (from 1) for which matches holds with
    // error, once, instead of passing it on: the server never sees it, and the connection
    // stays. matches runs on the proxy's thread.
    void failAt(std::function<bool(const Command &)> matches, int occurrence, const ServerError &error);
    // The same with the server's OK in place of an error: the client takes the command as
    // done, which the server never saw (a setting of the session's that does not hold). In
    // place of a failAt; the command is noted as failed.
    void answerOkAt(std::function<bool(const Command &)> matches, int occurrence);
    // True once the chosen command has been answered with the error (or the OK).
    bool hasFailed() const { return m_failed; }
    // Passes the occurrence-th command since reset (from 1) for which matches holds on to the
    // server, once, and gives its client the answer without its rows: a read that finds
    // nothing, as for a record that is not there. It is noted as failed. matches runs on the
    // proxy's thread.
    void answerEmptyAt(std::function<bool(const Command &)> matches, int occurrence);
    // The server falls silent on the connection of the occurrence-th command since reset (from
    // 1) for which matches holds: the command reaches the server, but nothing the server sends
    // on that connection reaches the client any more, while the connection stays open until
    // the client closes it, or, where endAfterMs is 0 or more, until that long after the
    // command came: the proxy then closes it itself, the test's own bound on a client that
    // does not give up. matches runs on the proxy's thread.
    void silenceAt(std::function<bool(const Command &)> matches, int occurrence, int endAfterMs = -1);
    // True once the chosen command has gone unanswered.
    bool hasSilenced() const { return m_silenced; }
    // Once the occurrence-th command since reset (from 1) for which matches holds has been passed
    // on, the server takes nothing more that a client sends, on any connection, new ones too (a
    // server stuck in its reading), while what it sends still reaches the clients: a statement
    // longer than the connection's buffers hold cannot go out, and a new connection gets no
    // further than the server's greeting. Where endAfterMs is 0 or more, the proxy ends this
    // that long after the command came, the test's own bound on a client that does not give
    // up: it closes the connections it held and takes again. matches runs on the proxy's thread.
    void stopTakingAt(std::function<bool(const Command &)> matches, int occurrence, int endAfterMs = -1);
    // True while the server takes nothing.
    bool hasStoppedTaking() const { return m_notTaking; }
    // True once the proxy ended a silence or a stop at its bound: the client had not given up.
    bool hasEndedAtBound() const { return m_endedAtBound; }
    // The connections made from now on meet a server that tracks none of the session's
    // settings (as servers before MySQL 5.7 and MariaDB 10.2 do): its greeting offers no
    // session tracking, so the client is never told what a statement changed in its session.
    void leaveOutSessionTracking() { m_withoutSessionTracking = true; }

private:
    struct Link;
    // Answers the chosen command with answer (whole packets) in the server's place.
    void answerInPlaceAt(std::function<bool(const Command &)> matches, int occurrence, const QByteArray &answer);
    void run();
    void acceptClient();
    // Closes every link when the server has taken nothing for the bound set; true then.
    bool endStopAtBound(std::list<Link> &links);
    // Passes on what one side sent; false when the link is over.
    bool forwardFromClient(Link &link);
    bool forwardFromServer(Link &link);
    // Passes on what the server answers a command whose rows are left out, whole packets
    // only, numbered afresh; false when the link is over.
    bool forwardWithoutRows(Link &link, const QByteArray &received);
    static QString describe(const QByteArray &payload);
    // The statement a command carries or runs, on the link it came on.
    static QString statementOf(const Link &link, const QByteArray &payload);
    // Notes the id the server gave a statement that the link's client prepared, from the
    // first packet of the server's answer; false while that packet is not whole.
    static bool notePreparedId(Link &link);
    int connectToServer() const;

    QString m_serverHost;
    int m_serverPort;
    int m_listenFd = -1;
    int m_port = 0;
    int m_wakeFds[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_dropped{false};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_silenced{false};
    std::atomic<bool> m_endedAtBound{false};
    std::atomic<bool> m_notTaking{false};
    std::atomic<qint64> m_notTakingUntil{-1}; // steady clock, milliseconds; -1: no bound
    std::atomic<bool> m_withoutSessionTracking{false};
    std::thread m_thread;

    mutable QMutex m_mutex;
    QList<Command> m_commands;
    QString m_dropCommand;
    std::function<bool(const Command &)> m_dropMatches;
    int m_dropOccurrence = 0;
    int m_seenOccurrences = 0;
    Drop m_dropWhen = Drop::BeforeCommand;
    std::function<bool(const Command &)> m_failMatches;
    int m_failOccurrence = 0;
    int m_failSeen = 0;
    QByteArray m_failAnswer;
    std::function<bool(const Command &)> m_emptyMatches;
    int m_emptyOccurrence = 0;
    int m_emptySeen = 0;
    bool m_emptied = false;
    std::function<bool(const Command &)> m_silenceMatches;
    int m_silenceOccurrence = 0;
    int m_silenceSeen = 0;
    int m_silenceEndAfterMs = -1;
    std::function<bool(const Command &)> m_stopMatches;
    int m_stopOccurrence = 0;
    int m_stopSeen = 0;
    int m_stopEndAfterMs = -1;
};
