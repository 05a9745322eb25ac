/*
 * Turns deployment values into the single "name=value;name=value" text that the database driver
 * takes, checking them on the way. The options gather in a list and are joined only at a
 * successful return. The first unusable value ends the work with an empty string, and since a good
 * result starts with the reconnect option, empty can only mean failure. errorText is written
 * without a null check, so it must point to a string.
 */
#include "DatabaseConnectOptions.h"

#include "DatabaseWaitBounds.h"
#include "DeploymentConfig.h"

#include <QFileInfo>
#include <QStringList>

namespace TARNCommon {

namespace {
const int DefaultConnectTimeoutSeconds = 20;
} // namespace

QString databaseConnectOptions(QString *errorText)
{
    const DeploymentConfig &config = DeploymentConfig::instance();
    QStringList options{QStringLiteral("MYSQL_OPT_RECONNECT=1")};

    const QString timeoutKey = QStringLiteral("database/connectTimeoutSeconds");
    int timeoutSeconds = DefaultConnectTimeoutSeconds;
    const QString timeoutText = config.value(timeoutKey).trimmed();
    if (!timeoutText.isEmpty()) {
        bool isNumber = false;
        // Only whole numbers from 1 up pass: "30" is taken, while "0", "2.5" and "20s" are
        // refused. A missing or blank value keeps the default.
        timeoutSeconds = timeoutText.toInt(&isNumber);
        if (!isNumber || timeoutSeconds < 1) {
            *errorText = QStringLiteral("The deployment value %1 is not a number of seconds above 0.")
                             .arg(timeoutKey);
            return QString();
        }
    }
    options << QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(timeoutSeconds);
    // A server that stops answering in the middle of a statement ends it too.
    const QString waitOptions = DatabaseWaitBounds::clientOptions(errorText);
    // errorText was handed to clientOptions, so nothing is added to it here.
    if (waitOptions.isEmpty())
        return QString();
    options << waitOptions;

    const QString caKey = QStringLiteral("database/sslCa");
    const QString certKey = QStringLiteral("database/sslCert");
    const QString keyKey = QStringLiteral("database/sslKey");
    const QString ca = config.value(caKey).trimmed();
    const QString cert = config.value(certKey).trimmed();
    const QString key = config.value(keyKey).trimmed();
    if (ca.isEmpty()) {
        // A client certificate without a CA to check the server by would give TLS that a
        // stranger in the middle could still answer; say so rather than pretend.
        if (!cert.isEmpty() || !key.isEmpty()) {
            *errorText = QStringLiteral("The deployment values %1 and %2 need %3 as well.")
                             .arg(certKey, keyKey, caKey);
            return QString();
        }
        return options.join(QLatin1Char(';'));
    }
    // True when exactly one of the two is empty; a CA alone passes.
    if (cert.isEmpty() != key.isEmpty()) {
        *errorText = QStringLiteral("The deployment values %1 and %2 go together: set both or neither.")
                         .arg(certKey, keyKey);
        return QString();
    }

    // Runs in step with optionNames, so both lists must keep the same order. The key is kept
    // beside its path so that messages can name the setting.
    const QList<QPair<QString, QString>> files{{caKey, ca}, {certKey, cert}, {keyKey, key}};
    const QStringList optionNames{QStringLiteral("SSL_CA"), QStringLiteral("SSL_CERT"),
                                  QStringLiteral("SSL_KEY")};
    for (int i = 0; i < files.size(); ++i) {
        const QString &path = files.at(i).second;
        if (path.isEmpty())
            continue;
        // The driver reads the options as "name=value" separated by ";".
        if (path.contains(QLatin1Char(';'))) {
            *errorText = QStringLiteral("The file named by the deployment value %1 has a \";\" in its path; "
                                        "the database driver cannot take it.")
                             .arg(files.at(i).first);
            return QString();
        }
        // Checked here so that a wrong path is reported by its setting before a connection is
        // tried.
        const QFileInfo file(path);
        if (!file.isFile() || !file.isReadable()) {
            *errorText = QStringLiteral("The file named by the deployment value %1 cannot be read.")
                             .arg(files.at(i).first);
            return QString();
        }
        options << QStringLiteral("%1=%2").arg(optionNames.at(i), file.absoluteFilePath());
    }
    return options.join(QLatin1Char(';'));
}

} // namespace TARNCommon
