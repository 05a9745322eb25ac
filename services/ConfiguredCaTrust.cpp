#include "ConfiguredCaTrust.h"

#include "DeploymentConfig.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

const char *const ConfiguredCaTrust::ExtraCaFileKey = "tls/extraCaFile";

bool ConfiguredCaTrust::apply(QString *errorText)
{
    const QString path = DeploymentConfig::instance().value(QLatin1String(ExtraCaFileKey)).trimmed();
    if (path.isEmpty())
        return true;
    QFile file(path);
    QList<QSslCertificate> found;
    if (file.open(QIODevice::ReadOnly))
        found = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (found.isEmpty()) {
        if (errorText)
            *errorText = QStringLiteral("The CA file \"%1\" named by \"%2\" holds no readable certificate.")
                             .arg(path, QLatin1String(ExtraCaFileKey));
        return false;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> authorities = config.caCertificates();
    // Until a list is set, Qt looks the system's CAs up when a connection needs them, and
    // setting one ends that: the list starts from the system's own.
    if (authorities.isEmpty())
        authorities = QSslConfiguration::systemCaCertificates();
    for (const QSslCertificate &certificate : found)
        if (!authorities.contains(certificate))
            authorities.append(certificate);
    config.setCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(config);
    return true;
}
