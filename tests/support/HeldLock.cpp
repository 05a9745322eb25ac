/*
 * Holds a database lock through a separate mariadb client process. take() starts it with the lock
 * statements, a query for its connection id and a sleep, and reads its output until the id shows
 * that the lock is held. release() uses that id to end the session on the server, then stops the
 * client.
 */
#include "HeldLock.h"

#include "TestDatabase.h"

#include <QDebug>
#include <QProcessEnvironment>
#include <QRegularExpression>

HeldLock::HeldLock(TestDatabase &database, int holdSeconds)
    : m_database(database), m_holdSeconds(holdSeconds)
{
}

HeldLock::~HeldLock()
{
    release();
}

bool HeldLock::take(const QString &lockStatements)
{
    // One object holds one lock at a time, and the process must be idle before it can start again.
    release();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The environment keeps the password off the command line.
    environment.insert(QStringLiteral("MYSQL_PWD"), m_database.password());
    m_locker.setProcessEnvironment(environment);
    // The client's error messages then land in the text that the warning prints.
    m_locker.setProcessChannelMode(QProcess::MergedChannels);
    m_locker.start(QStringLiteral("mariadb"),
                   {QStringLiteral("--no-defaults"), QStringLiteral("--unbuffered"),
                    QStringLiteral("--skip-column-names"), QStringLiteral("--default-character-set=utf8mb4"),
                    QStringLiteral("--host=%1").arg(m_database.host()),
                    QStringLiteral("--port=%1").arg(m_database.port()),
                    QStringLiteral("--user=%1").arg(m_database.user()),
                    m_database.databaseName(), QStringLiteral("-e"),
                    QStringLiteral("%1; SELECT 'locked', CONNECTION_ID(); SELECT SLEEP(%2);")
                        .arg(lockStatements)
                        .arg(m_holdSeconds)});
    // The wait bounds a hang of the client; it says so rather than pass.
    QByteArray said;
    // The whitespace after the digits proves the id complete: "locked 12" could be the start of
    // "locked 123". The loop also ends when the client exits or stays silent for 20 seconds.
    while (!QString::fromUtf8(said).contains(QRegularExpression(QStringLiteral("locked\\s+\\d+\\s")))
           && m_locker.waitForReadyRead(20000))
        said += m_locker.readAll();
    const QRegularExpressionMatch locked =
        QRegularExpression(QStringLiteral("locked\\s+(\\d+)")).match(QString::fromUtf8(said));
    if (locked.hasMatch()) {
        m_sessionId = locked.captured(1);
        return true;
    }
    qWarning().noquote() << "The lock was not taken:" << said << m_locker.errorString();
    return false;
}

void HeldLock::release()
{
    // An empty id means that no lock was confirmed, so there is no known session to end.
    if (!m_sessionId.isEmpty()) {
        QString error;
        if (!m_database.execute(QStringLiteral("KILL %1").arg(m_sessionId), &error))
            qWarning().noquote() << "The lock's session could not be ended:" << error;
        m_sessionId.clear();
    }
    if (m_locker.state() != QProcess::NotRunning) {
        m_locker.kill();
        m_locker.waitForFinished(20000);
    }
}
