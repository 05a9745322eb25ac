/*
 * Turns a resource and a call into one signed HTTP request. GET and DELETE share one path and POST
 * has its own, but both take the same steps in order: host, URL, signature, headers, send. A step
 * that yields nothing ends the call with an empty result before anything is sent. The host and the
 * signing key are asked for again at each call, so a host set through setApiServer() counts from
 * the next call on.
 */
#include "TARNServer.h"

#include "DeploymentConfig.h"
#include "FittedMessageBox.h"
#include "ProgramExit.h"
#include "UserChoice.h"

#include <QSettings>

namespace {
const char *const ApiServerSetting = "api-server";
const char *const DefaultHostKey = "api/defaultHost";
const char *const SigningKeyKey = "api/signingKey";
const char *const SchemeWord = "ta";

void setError(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
}
} // namespace

// Created at the first call and kept from then on; nothing here deletes it.
TARNServer *TARNServer::instance()
{
    static TARNServer *server = nullptr;
    if (!server)
        server = new TARNServer;
    return server;
}

QString TARNServer::apiServer()
{
    // A stored host counts even when empty: the user chose it, and calls then fail openly
    // instead of going to the live server unasked.
    const QSettings settings;
    if (settings.contains(QLatin1String(ApiServerSetting)))
        return settings.value(QLatin1String(ApiServerSetting)).toString();
    return DeploymentConfig::instance().value(QLatin1String(DefaultHostKey));
}

void TARNServer::setApiServer(const QString &host)
{
    QSettings settings;
    Kalvex::UserChoice::keep(settings, QLatin1String(ApiServerSetting), host,
                             DeploymentConfig::instance().value(QLatin1String(DefaultHostKey)));
}

// Tells two empty cases apart: a stored but empty setting sends the user to the options, while no
// stored setting at all means that the configured default host is missing. With a host at hand,
// errorText is left as it was.
QString TARNServer::hostOrError(QString *errorText)
{
    const QString host = apiServer();
    if (host.isEmpty()) {
        if (QSettings().contains(QLatin1String(ApiServerSetting)))
            setError(errorText, QStringLiteral("No API server is set: enter one under Tools > Options."));
        else
            setError(errorText, DeploymentConfig::missingValueText(QLatin1String(DefaultHostKey)));
    }
    return host;
}

QByteArray TARNServer::authorizationHeader(const QByteArray &body, QString *errorText) const
{
    // Collected in a local text, so that the test below also works when errorText is null and is
    // not misled by a text that errorText already held.
    QString missing;
    const QCA::SecureArray key =
        DeploymentConfig::instance().requireSecureValue(QLatin1String(SigningKeyKey), &missing);
    if (!missing.isEmpty()) {
        setError(errorText, missing);
        return QByteArray();
    }
    return makeAuthorizationHeader(body, QLatin1String(SchemeWord), QString(),
                                   key.toByteArray());
}

// The signature covers an empty body, since these requests carry their values in the URL. An empty
// host, URL or signature returns early.
QByteArray TARNServer::signedGetOrDelete(const Kalvex::UrlMaker &call, QString *errorText,
                                         int timeoutMs, bool isDelete, bool *unconfirmed)
{
    // Cleared before the first early return, so that a request that was never sent is not reported
    // as one with an unknown outcome.
    if (unconfirmed)
        *unconfirmed = false;
    const QString host = hostOrError(errorText);
    if (host.isEmpty())
        return QByteArray();
    const QUrl url = call.onHost(host, errorText, scheme());
    if (url.isEmpty())
        return QByteArray();
    const QByteArray authorization = authorizationHeader(QByteArray(), errorText);
    if (authorization.isEmpty())
        return QByteArray();

    Kalvex::HttpRawHeaders rawHeaders;
    rawHeaders.insert(QByteArrayLiteral("Authorization"), authorization);
    Kalvex::HttpHeaders headers;
    headers.insert(QNetworkRequest::ContentTypeHeader,
                   QStringLiteral("application/x-www-form-urlencoded"));
    // The call's query items go with the request (which puts them in its URL).
    const QUrlQuery query = call.queryItems();
    // A GET changes nothing at the server, so it has no outcome to leave in doubt: unconfirmed is
    // passed on for a DELETE only.
    return isDelete ? makeHttpApiDeleteCall(url, query, rawHeaders, headers, errorText, timeoutMs, unconfirmed)
                    : makeHttpApiGetCall(url, query, rawHeaders, headers, errorText, timeoutMs);
}

QByteArray TARNServer::getCall(const QString &resource, const Kalvex::UrlMaker &call, QString *errorText,
                               int timeoutMs)
{
    const QByteArray body = signedGetOrDelete(Kalvex::UrlMaker("api").segment(resource).append(call),
                                              errorText, timeoutMs, false);
    // A wrong client clock is recognised by how the error text begins, which takes an errorText
    // from the caller. The box comes before the exit, so that the user learns why the program
    // ends.
    if (errorText && errorText->startsWith(wrongClockText())) {
        Kalvex::FittedMessageBox::critical(nullptr, tr("Invalid Time"), *errorText, QMessageBox::Ok);
        Kalvex::ProgramExit::exitNow(-1);
    }
    return body;
}

QByteArray TARNServer::postCall(const QString &resource, const Kalvex::UrlMaker &endpoint,
                                const QJsonObject &body, QString *errorText, QObject *receiver,
                                int timeoutMs, bool *unconfirmed)
{
    if (unconfirmed)
        *unconfirmed = false;
    const QString host = hostOrError(errorText);
    if (host.isEmpty())
        return QByteArray();
    const QUrl url = Kalvex::UrlMaker("api").segment(resource).append(endpoint).onHost(host, errorText, scheme());
    if (url.isEmpty())
        return QByteArray();
    // The signature is made from jsonToBytes(body), while the request below carries
    // jsonToPostQuery(body). Both must come from the same, unchanged body for the signature to fit
    // what is sent.
    const QByteArray authorization = authorizationHeader(jsonToBytes(body), errorText);
    if (authorization.isEmpty())
        return QByteArray();

    Kalvex::HttpRawHeaders rawHeaders;
    rawHeaders.insert(QByteArrayLiteral("Authorization"), authorization);
    Kalvex::HttpHeaders headers;
    headers.insert(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return makeHttpApiPostCall(url, jsonToPostQuery(body), rawHeaders, headers, errorText,
                               timeoutMs, receiver, unconfirmed);
}

QByteArray TARNServer::deleteCall(const QString &resource, const Kalvex::UrlMaker &call, QString *errorText,
                                  int timeoutMs, bool *unconfirmed)
{
    return signedGetOrDelete(Kalvex::UrlMaker().segment(resource).append(call), errorText, timeoutMs, true,
                             unconfirmed);
}
