/*
 * Answers questions about a storage bucket, each over a connection made for that question and held
 * in m_connection while it runs. A storage error arrives through cloudError() before the question
 * returns, so finished() is emitted first and the caller still gets the question's own return
 * value afterwards.
 */
#include "DreamhostBackupProcess.h"

#include "QDreamhostConnection.h"

#include <QDebug>

namespace Kalvex {

DreamhostBackupProcess::DreamhostBackupProcess(const QString &bucket,
                                               const QCA::SecureArray &endpointHost,
                                               const QCA::SecureArray &accessKeyId,
                                               const QCA::SecureArray &secretKey,
                                               QObject *parent)
    : QObject(parent)
    , m_bucket(bucket)
    , m_endpointHost(endpointHost)
    , m_accessKeyId(accessKeyId)
    , m_secretKey(secretKey)
{
}

DreamhostBackupProcess::~DreamhostBackupProcess()
{
    releaseConnection();
}

template <typename Result>
Result DreamhostBackupProcess::askStorage(
    const std::function<Result(QDreamhostConnection *)> &question)
{
    auto *connection = new QDreamhostConnection(m_endpointHost.toByteArray(),
                                                m_accessKeyId.toByteArray(),
                                                m_secretKey.toByteArray());
    // Direct, so that an error reaches finished() before the question returns.
    connect(connection, &QCloudConnection::cloudError, this, &DreamhostBackupProcess::cloudError,
            Qt::DirectConnection);
    // Stored before the question runs, so that cloudError() has a connection to release.
    m_connection = connection;
    const Result answer = question(connection);
    // Does nothing when cloudError() has already released the connection during the question.
    releaseConnection();
    return answer;
}

QStringList DreamhostBackupProcess::listBackups()
{
    return askStorage<QStringList>([this](QDreamhostConnection *connection) {
        return connection->getCompleteCloudDirContents(m_bucket);
    });
}

qint64 DreamhostBackupProcess::backupFileSize(const QString &objectName)
{
    return askStorage<qint64>([this, &objectName](QDreamhostConnection *connection) {
        return connection->cloudFileSize(m_bucket, objectName);
    });
}

void DreamhostBackupProcess::cloudError(const QString &errorText)
{
    qDebug().noquote() << QStringLiteral("Cloud Error - ") + errorText;
    // Released before the signal, so a receiver of finished() that asks a new question starts with
    // m_connection empty.
    releaseConnection();
    emit finished(errorText);
}

void DreamhostBackupProcess::releaseConnection()
{
    if (!m_connection)
        return;
    // Deferred because cloudError() can run inside a signal of this same connection, whose code is
    // still on the call stack.
    m_connection->deleteLater();
    m_connection = nullptr;
}

} // namespace Kalvex
