/*
 * Keeps the deployment's settings as a map from "section/key" to text, filled from an INI file.
 * instance() loads that file once, on first use; later lookups read only the map, so an edited
 * file has no effect until load() runs again. The require functions add an error text to the plain
 * lookups and still return the empty value.
 */
#include "DeploymentConfig.h"

#include <QDebug>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

DeploymentConfig &DeploymentConfig::instance()
{
    // The object is never deleted, so it can still be used while other static objects are being
    // destroyed.
    static DeploymentConfig *config = [] {
        auto *created = new DeploymentConfig;
        const QString path = defaultPath();
        // Without its values the program still starts: each feature that needs one names it.
        if (!QFileInfo::exists(path))
            qWarning().noquote() << "No deployment configuration at" << path;
        else if (!created->load(path))
            qWarning().noquote() << "The deployment configuration at" << path << "could not be read";
        return created;
    }();
    return *config;
}

QString DeploymentConfig::defaultPath()
{
    const QString fromEnvironment = qEnvironmentVariable("TARNADMIN_CONFIG");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
           + QStringLiteral("/deployment.ini");
}

bool DeploymentConfig::load(const QString &path)
{
    // Tested first because QSettings reports no error for a file that does not exist.
    if (!QFileInfo(path).isReadable())
        return false;
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        return false;
    // Cleared only once the file has opened without error, so a failed load keeps the earlier
    // values. A successful one also drops those given through setValue.
    m_values.clear();
    const QStringList keys = file.allKeys();
    // A value containing a comma must be quoted in the file: unquoted, QSettings reads a list, and
    // toString() of several items is empty.
    for (const QString &key : keys)
        m_values.insert(key, file.value(key).toString());
    return true;
}

bool DeploymentConfig::contains(const QString &key) const
{
    return m_values.contains(key);
}

QString DeploymentConfig::value(const QString &key, const QString &fallback) const
{
    return m_values.value(key, fallback);
}

QCA::SecureArray DeploymentConfig::secureValue(const QString &key) const
{
    return QCA::SecureArray(m_values.value(key).toUtf8());
}

QString DeploymentConfig::requireValue(const QString &key, QString *errorText) const
{
    const QString found = value(key);
    // A key that is present with an empty value counts as missing, though contains() says true for
    // it.
    if (found.isEmpty() && errorText)
        *errorText = missingValueText(key);
    return found;
}

QCA::SecureArray DeploymentConfig::requireSecureValue(const QString &key, QString *errorText) const
{
    if (value(key).isEmpty() && errorText)
        *errorText = missingValueText(key);
    return secureValue(key);
}

void DeploymentConfig::setValue(const QString &key, const QString &value)
{
    m_values.insert(key, value);
}

void DeploymentConfig::clear()
{
    m_values.clear();
}

QString DeploymentConfig::missingValueText(const QString &key)
{
    return QStringLiteral("The deployment configuration has no value for \"%1\" (see %2).")
        .arg(key, defaultPath());
}
