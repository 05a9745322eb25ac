#pragma once

#include "MySQLDreamhostBackupProcess.h"

// The venues' backup process, over the backup bucket of the deployment's object storage.
class TARNBackupProcess : public Kalvex::MySQLDreamhostBackupProcess
{
    Q_OBJECT

public:
    // Configuration keys of the storage settings.
    static const char *const EndpointKey;
    static const char *const BucketKey;
    static const char *const AccessKeyIdKey;
    static const char *const SecretKeyKey;

    TARNBackupProcess(const QCA::SecureArray &databaseHost, QObject *parent = nullptr);

    [[nodiscard]] QStringList listBackups() override;
    [[nodiscard]] qint64 backupFileSize(const QString &objectName) override;

private:
    // False, after finished() with a text naming the key, when a storage setting is missing.
    [[nodiscard]] bool checkConfiguration();

    QCA::SecureArray m_databaseHost;
};
