#pragma once

#include <QHash>
#include <QString>
#include <QtCrypto>

// The deployment's configuration values (hosts, keys, database accounts, contacts...),
// read once from one INI file: $TARNADMIN_CONFIG, else deployment.ini in the program's
// configuration folder. Nothing of it is written in the source or shown in logs.
class DeploymentConfig
{
public:
    static DeploymentConfig &instance();

    // Replaces all values with those of the INI file at path; false when it cannot be read.
    [[nodiscard]] bool load(const QString &path);
    // The path that instance() reads at first use.
    static QString defaultPath();

    bool contains(const QString &key) const;
    QString value(const QString &key, const QString &fallback = QString()) const;
    QCA::SecureArray secureValue(const QString &key) const;

    // Like value(), but an empty result sets errorText to a message naming the key.
    QString requireValue(const QString &key, QString *errorText) const;
    QCA::SecureArray requireSecureValue(const QString &key, QString *errorText) const;

    // Overrides one value in memory (tests, and run-time settings the program derives).
    void setValue(const QString &key, const QString &value);
    void clear();

    static QString missingValueText(const QString &key);

private:
    DeploymentConfig() = default;
    QHash<QString, QString> m_values;
};
