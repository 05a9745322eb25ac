/*
 * Builds the HTML signature by picking a site key from the country, reading the logo and site
 * addresses from the configuration and filling them into fixed markup. Both addresses appear
 * twice: in the encoded image settings and in the visible link and image.
 */
#include "EmailSignatures.h"

#include "DeploymentConfig.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace TARNCommon {

namespace {
// A missing value is only logged; the empty text is still returned, so the signature is then built
// with an empty address.
QString configuredValue(const QString &key)
{
    QString missing;
    const QString value = DeploymentConfig::instance().requireValue(key, &missing);
    if (!missing.isEmpty())
        qDebug().noquote() << missing;
    return value;
}

QString signatureFor(const QString &siteKey)
{
    const QString logo = configuredValue(QStringLiteral("signature/logoAddress"));
    const QString site = configuredValue(siteKey);

    // The gateway's image-library markup carries the image settings as encoded JSON.
    QJsonObject imageSettings;
    imageSettings.insert(QStringLiteral("width"), QStringLiteral("160"));
    imageSettings.insert(QStringLiteral("height"), QStringLiteral("160"));
    imageSettings.insert(QStringLiteral("alt_text"), QString());
    imageSettings.insert(QStringLiteral("alignment"), QString());
    imageSettings.insert(QStringLiteral("border"), 0);
    imageSettings.insert(QStringLiteral("src"), logo);
    imageSettings.insert(QStringLiteral("link"), site);
    imageSettings.insert(QStringLiteral("classes"), QJsonObject{{QStringLiteral("sg-image"), 1}});
    // Percent-encoding leaves plain ASCII without quotes, so the JSON cannot end the attribute
    // that holds it: {"alignment" becomes %7B%22alignment%22.
    const QString encodedSettings = QString::fromLatin1(
        QUrl::toPercentEncoding(QString::fromUtf8(
            QJsonDocument(imageSettings).toJson(QJsonDocument::Compact))));

    // One arg() call fills all three places in a single pass. Chained calls would search the
    // encoded settings too and take the %2 of an encoded comma, %2C, for a place marker.
    return QStringLiteral("<span style=\"font-family:comic sans ms,cursive;\">"
                          "<span class=\"sg-image\" data-imagelibrary=\"%1\">"
                          "<a href=\"%2\"><img alt=\"\" height=\"160\" width=\"160\" src=\"%3\" "
                          "style=\"width: 160px; height: 160px;\" /></a></span></span>")
        .arg(encodedSettings, site.toHtmlEscaped(), logo.toHtmlEscaped());
}
} // namespace

QString emailSignatureForCountry(const QString &country)
{
    const QString lowerCountry = country.toLower();
    if (lowerCountry == QLatin1String("australia"))
        return signatureFor(QStringLiteral("signature/australiaSite"));
    if (lowerCountry == QLatin1String("new zealand"))
        return signatureFor(QStringLiteral("signature/newZealandSite"));
    // Other countries get this plain text, without reading the configuration.
    return QStringLiteral("No signature for test stadiums");
}

} // namespace TARNCommon
