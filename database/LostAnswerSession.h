#pragma once

#include <QSqlDatabase>
#include <QString>

// The server's session that sent a write whose answer was lost. The server may still be running
// that write (waiting for another session's lock, say) after the client gave up on it, so
// nothing read back can tell its outcome until the session runs no statement any more: the
// server's process list, read on the connection's new session, says whether it is still there
// and busy.
class LostAnswerSession
{
public:
    // The connection's session on the server, noted before the write; empty when it cannot be
    // asked.
    static QString idOf(const QSqlDatabase &connection);

    // Waits, asking the process list on connection, until the session sessionId runs no
    // statement (it ended, or sits idle), for as long as a statement of the program can still
    // run after its answer was lost (DatabaseWaitBounds::lostAnswerWaitSeconds). False, with
    // the reason in why, when it still runs then, or the list cannot be read.
    [[nodiscard]] static bool waitUntilEnded(const QSqlDatabase &connection,
                                             const QString &sessionId, QString *why);
};
