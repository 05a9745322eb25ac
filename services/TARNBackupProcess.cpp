/*
 * Puts a configuration check in front of listing backups and reading a backup's size. The storage
 * settings go to the base class once, at construction, while both calls check the current
 * configuration first and reach the base class only when it is complete. A missing setting ends
 * the call with finished() and an empty list or -1.
 */
#include "TARNBackupProcess.h"

#include "DeploymentConfig.h"
#include "QDreamhostConnection.h"

const char *const TARNBackupProcess::EndpointKey = "storage/endpoint";
const char *const TARNBackupProcess::BucketKey = "storage/bucket";
const char *const TARNBackupProcess::AccessKeyIdKey = "storage/accessKeyId";
const char *const TARNBackupProcess::SecretKeyKey = "storage/secretKey";

TARNBackupProcess::TARNBackupProcess(const QCA::SecureArray &databaseHost, QObject *parent)
    : Kalvex::MySQLDreamhostBackupProcess(
        DeploymentConfig::instance().value(QLatin1String(BucketKey)),
        DeploymentConfig::instance().secureValue(QLatin1String(EndpointKey)),
        DeploymentConfig::instance().secureValue(QLatin1String(AccessKeyIdKey)),
        DeploymentConfig::instance().secureValue(QLatin1String(SecretKeyKey)), parent)
    , m_databaseHost(databaseHost)
{
}

bool TARNBackupProcess::checkConfiguration()
{
    const DeploymentConfig &config = DeploymentConfig::instance();
    QString error;
    // Stops at the first missing key, so finished() reports one problem at a time: with the bucket
    // and the secret key both missing, its text is about the bucket.
    for (const char *key : {BucketKey, AccessKeyIdKey, SecretKeyKey}) {
        if (config.requireValue(QLatin1String(key), &error).isEmpty())
            break;
    }
    // Without an endpoint of its own the storage is reached at the provider's default one.
    if (error.isEmpty() && config.value(QLatin1String(EndpointKey)).isEmpty())
        config.requireValue(QLatin1String(QDreamhostConnection::DefaultEndpointKey), &error);
    if (error.isEmpty())
        return true;
    emit finished(error);
    return false;
}

QStringList TARNBackupProcess::listBackups()
{
    if (!checkConfiguration())
        return QStringList();
    return Kalvex::MySQLDreamhostBackupProcess::listBackups();
}

qint64 TARNBackupProcess::backupFileSize(const QString &objectName)
{
    if (!checkConfiguration())
        return -1;
    return Kalvex::MySQLDreamhostBackupProcess::backupFileSize(objectName);
}
