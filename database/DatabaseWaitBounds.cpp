/*
 * Turns the two configured waits into connect options for the client and session variables for the
 * server. Both readings go through seconds(), where -1 marks an unusable value, and each call asks
 * DeploymentConfig again. clientOptions only builds text, while applyTo runs a statement and so
 * needs an open connection. keepOn probes with sessionState first and calls applyTo only when the
 * session answers with a different wait.
 */
#include "DatabaseWaitBounds.h"

#include "DatabaseWaitWords.h"
#include "DeploymentConfig.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const char *const LockWaitKey = "database/lockWaitSeconds";
const char *const ReadTimeoutKey = "database/readTimeoutSeconds";
const int DefaultLockWaitSeconds = 20;
const int DefaultReadTimeoutSeconds = 300;

} // namespace

// Blank text takes the fallback; 0, -5, 20s or a number too large for int gives -1, which no
// accepted value can equal.
int DatabaseWaitBounds::seconds(const char *key, int fallback, QString *errorText)
{
    const QString text = DeploymentConfig::instance().value(QLatin1String(key)).trimmed();
    if (text.isEmpty())
        return fallback;
    bool isNumber = false;
    const int value = text.toInt(&isNumber);
    if (isNumber && value >= 1)
        return value;
    if (errorText)
        *errorText = QStringLiteral("The deployment value %1 is not a number of seconds above 0.")
                         .arg(QLatin1String(key));
    return -1;
}

int DatabaseWaitBounds::lockWaitSeconds()
{
    return seconds(LockWaitKey, DefaultLockWaitSeconds, nullptr);
}

int DatabaseWaitBounds::readTimeoutSeconds()
{
    return seconds(ReadTimeoutKey, DefaultReadTimeoutSeconds, nullptr);
}

int DatabaseWaitBounds::lostAnswerWaitSeconds()
{
    // An unusable value counts as 0, so its -1 does not shorten the sum; the defaults give 20 +
    // 300 = 320.
    return qMax(0, lockWaitSeconds()) + qMax(0, readTimeoutSeconds());
}

QString DatabaseWaitBounds::clientOptions(QString *errorText)
{
    // The lock wait is not part of the options, but a bad one also leaves them empty. If both are
    // bad, errorText keeps the read time-out's message, written second.
    const int lockWait = seconds(LockWaitKey, DefaultLockWaitSeconds, errorText);
    const int readTimeout = seconds(ReadTimeoutKey, DefaultReadTimeoutSeconds, errorText);
    if (lockWait < 0 || readTimeout < 0)
        return QString();
    return QStringLiteral("MYSQL_OPT_READ_TIMEOUT=%1;MYSQL_OPT_WRITE_TIMEOUT=%1").arg(readTimeout);
}

bool DatabaseWaitBounds::applyTo(QSqlDatabase &connection, QString *errorText)
{
    const int lockWait = lockWaitSeconds();
    if (lockWait < 0) {
        // lockWaitSeconds() passes no errorText, so the value is read again to get the message.
        if (errorText)
            seconds(LockWaitKey, DefaultLockWaitSeconds, errorText);
        return false;
    }
    // The boxes that tell a statement ended by a wait name the bound it met.
    Kalvex::DatabaseWaitWords::setBounds(lockWait, qMax(0, readTimeoutSeconds()));
    // InnoDB's wait for a row lock, and the server's wait for a table's (metadata) lock.
    QSqlQuery set(connection);
    if (set.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout=%1, lock_wait_timeout=%1")
                     .arg(lockWait)))
        return true;
    if (errorText)
        *errorText = QStringLiteral("The database's lock wait could not be set: %1")
                         .arg(set.lastError().text());
    return false;
}

int DatabaseWaitBounds::sessionState(QSqlDatabase &connection)
{
    if (!connection.isOpen())
        return -1;
    QSqlQuery probe(connection);
    if (!probe.exec(QStringLiteral("SELECT @@SESSION.lock_wait_timeout")) || !probe.next())
        return -1;
    return probe.value(0).toLongLong() == lockWaitSeconds() ? 1 : 0;
}

void DatabaseWaitBounds::keepOn(QSqlDatabase &connection)
{
    if (!connection.isOpen())
        return;
    int state = sessionState(connection);
    if (state < 0)
        state = sessionState(connection);
    if (state == 0)
        (void)applyTo(connection, nullptr);
}
