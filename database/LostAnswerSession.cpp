/*
 * Finds out when a server session has stopped running its statement, by polling the process list
 * from another session. idOf must be called before the write, since after a reconnect the same
 * connection would report a new id.
 */
#include "LostAnswerSession.h"

#include "DatabaseStatement.h"
#include "DatabaseWaitBounds.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

QString LostAnswerSession::idOf(const QSqlDatabase &connection)
{
    QSqlQuery query = DatabaseStatement::on(connection);
    if (!query.exec(QStringLiteral("SELECT CONNECTION_ID()")) || !query.next())
        return QString();
    return query.value(0).toString();
}

bool LostAnswerSession::waitUntilEnded(const QSqlDatabase &connection, const QString &sessionId,
                                       QString *why)
{
    if (sessionId.isEmpty()) {
        *why = QStringLiteral("the session that sent the change is not known");
        return false;
    }
    // Widened to qint64 before the conversion to milliseconds, so a large wait does not overflow
    // int; 320 seconds becomes 320000.
    const QDeadlineTimer deadline(qint64(DatabaseWaitBounds::lostAnswerWaitSeconds()) * 1000);
    for (;;) {
        // A session that runs nothing shows as "Sleep"; one that is gone has no row.
        QSqlQuery session = DatabaseStatement::on(connection);
        session.prepare(QStringLiteral(
            "SELECT COMMAND FROM information_schema.PROCESSLIST WHERE ID=?"));
        session.addBindValue(sessionId);
        if (!session.exec()) {
            *why = QStringLiteral("whether the session that sent the change still runs could "
                                  "not be read: %1")
                       .arg(session.lastError().text());
            return false;
        }
        if (!session.next() || session.value(0).toString() == QLatin1String("Sleep"))
            return true;
        // Checked after the read, so the list is asked at least once, and a session that ended
        // during the last pause still counts as ended.
        if (deadline.hasExpired()) {
            *why = QStringLiteral("the session that sent the change still runs it after %1 "
                                  "seconds")
                       .arg(DatabaseWaitBounds::lostAnswerWaitSeconds());
            return false;
        }
        // Blocks the calling thread between rounds, which keeps the polling to about ten queries a
        // second at most.
        QThread::msleep(100);
    }
}
