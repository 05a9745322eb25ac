/*
 * Polls the server's process list until no matching statement is left or the time is up. Each
 * round queries the list afresh.
 */
#include "RunningStatements.h"

#include "TestDatabase.h"

#include <QDeadlineTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <QVariant>

bool RunningStatements::waitUntilNone(TestDatabase &database, const QString &naming,
                                      int timeoutMs, QString *still)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        QSqlQuery running(database.connection(QStringLiteral("running-statements")));
        // The polling session leaves itself out, as its own query is running at that moment.
        // Sessions without a statement have a null INFO, which LIKE does not match.
        running.prepare(QStringLiteral(
            "SELECT ID, COMMAND, INFO FROM information_schema.PROCESSLIST WHERE ID<>CONNECTION_ID() "
            "AND DB=DATABASE() AND COMMAND<>'Sleep' AND INFO LIKE CONCAT('%', ?, '%')"));
        running.addBindValue(naming);
        if (!running.exec()) {
            *still = QStringLiteral("the process list could not be read: %1")
                         .arg(running.lastError().text());
            return false;
        }
        QStringList sessions;
        while (running.next()) {
            sessions << QStringLiteral("session %1 (%2): %3")
                            .arg(running.value(0).toString(), running.value(1).toString(),
                                 running.value(2).toString());
        }
        if (sessions.isEmpty())
            return true;
        // Checked after the query, so even a time-out of 0 looks once, and a statement that ends
        // during the last pause still counts as ended. On success still is left untouched.
        if (deadline.hasExpired()) {
            *still = QStringLiteral("still running after %1 ms: %2")
                         .arg(timeoutMs)
                         .arg(sessions.join(QStringLiteral("; ")));
            return false;
        }
        QThread::msleep(50);
    }
}
