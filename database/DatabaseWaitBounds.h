#pragma once

#include <QSqlDatabase>
#include <QString>

// How long a statement of the program may wait on the database server, from the deployment
// values. The server gives up waiting for another session's lock (a row's, or a table's that
// LOCK TABLES or a change of the table holds) after database/lockWaitSeconds (default 20): no
// statement of the program rightly waits longer for someone else's lock, however long it
// runs itself. The client gives up on a server that sends nothing for
// database/readTimeoutSeconds (default 300) while it answers, or that takes nothing for as
// long while a statement goes out: long enough for the longest report, a year's sales over
// every venue, to be worked out. Set on every connection of the program as it opens, and
// again on a session the client library opened silently after a lost connection.
class DatabaseWaitBounds
{
public:
    // The connect options for the client's bounds, "MYSQL_OPT_READ_TIMEOUT=n;..."; empty,
    // with errorText naming the key, when a value is not a number of seconds above 0.
    static QString clientOptions(QString *errorText);
    // Sets the server's lock waits on the connection's session. False, with the reason in
    // errorText, when they could not be set.
    [[nodiscard]] static bool applyTo(QSqlDatabase &connection, QString *errorText);
    // Asks the open connection for its session's lock wait; 1 when it carries the bound,
    // 0 when it does not (a session the client library opened anew), -1 when the connection
    // does not answer.
    static int sessionState(QSqlDatabase &connection);
    // Before a statement on a connection that nothing else checks: sets the lock waits again
    // on a session that the client library opened silently after a lost connection. The
    // probe is what lets the library notice the loss, so that the statement itself does not
    // run on a new session without them; a probe that fails once (the loss found) is made
    // again on the new session. A connection that cannot be probed is left to the
    // statement, which fails on its own.
    static void keepOn(QSqlDatabase &connection);

    static int lockWaitSeconds();
    static int readTimeoutSeconds();
    // How long a statement whose answer the client gave up on may still run on the server:
    // it waits for another session's lock at most the lock wait, and then its work must
    // answer within the read time-out. A read-back of a write whose answer was lost waits for
    // the write's session that long at most before it reads anything. Both values count:
    // the client gives up after the read time-out, which may be shorter than the lock wait,
    // and the write still runs after that (a read time-out below the lock wait is taken,
    // as it only makes the client give up sooner: the read-back waits for the server).
    static int lostAnswerWaitSeconds();

private:
    static int seconds(const char *key, int fallback, QString *errorText);
};
