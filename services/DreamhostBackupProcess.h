#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtCrypto>

#include <functional>

class QDreamhostConnection;

namespace Kalvex {

// A backup process over S3-style storage: lists the backup bucket and tells an object's size,
// each question over a storage connection of its own; storage errors come out as finished().
class DreamhostBackupProcess : public QObject
{
    Q_OBJECT

public:
    DreamhostBackupProcess(const QString &bucket, const QCA::SecureArray &endpointHost,
                           const QCA::SecureArray &accessKeyId,
                           const QCA::SecureArray &secretKey, QObject *parent = nullptr);
    ~DreamhostBackupProcess() override;

    // Every object name of the bucket in listing order; empty on a storage error.
    [[nodiscard]] virtual QStringList listBackups();
    // The object's size in bytes; -1 on a storage error.
    [[nodiscard]] virtual qint64 backupFileSize(const QString &objectName);

signals:
    void finished(const QString &resultText);

public slots:
    void cloudError(const QString &errorText);

private:
    // Runs one question on a fresh connection and releases the connection afterwards.
    template <typename Result>
    Result askStorage(const std::function<Result(QDreamhostConnection *)> &question);
    void releaseConnection();

    QDreamhostConnection *m_connection = nullptr;
    QString m_bucket;
    QCA::SecureArray m_endpointHost;
    QCA::SecureArray m_accessKeyId;
    QCA::SecureArray m_secretKey;
};

} // namespace Kalvex
