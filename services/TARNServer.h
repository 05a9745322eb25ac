#pragma once

#include "APICall.h"
#include "UrlMaker.h"

// The program's one client of the franchise's API server: the configured host, requests
// signed with the "ta" scheme, and the end of the program on a wrong client clock.
class TARNServer : public Kalvex::APICall
{
    Q_OBJECT
public:
    static TARNServer *instance();

    // The host from the setting "api-server" (even when empty), else the configured default host.
    static QString apiServer();
    // The user's choice of host. One equal to the configured default host is no choice of
    // the user's: the setting is removed, so the deployment's host (also a later one) counts.
    static void setApiServer(const QString &host);

    // Empty, with errorText naming the missing key, when no signing key is configured.
    QByteArray authorizationHeader(const QByteArray &body, QString *errorText = nullptr) const;

    // Each call names its resource and, below it, what it asks for with its values and query
    // items (call). A call whose values the URL maker refuses is not sent: errorText says why.
    virtual QByteArray getCall(const QString &resource, const Kalvex::UrlMaker &call,
                               QString *errorText, int timeoutMs);
    // Every POST and DELETE changes something at the server: it is sent at most once, and
    // unconfirmed, when given, says whether its outcome is unknown (see APICall).
    virtual QByteArray postCall(const QString &resource, const Kalvex::UrlMaker &endpoint,
                                const QJsonObject &body, QString *errorText, QObject *receiver,
                                int timeoutMs, bool *unconfirmed = nullptr);
    QByteArray deleteCall(const QString &resource, const Kalvex::UrlMaker &call, QString *errorText,
                          int timeoutMs, bool *unconfirmed = nullptr);

protected:
    TARNServer() = default;

private:
    // The host, or empty with errorText naming the missing key.
    static QString hostOrError(QString *errorText);
    QByteArray signedGetOrDelete(const Kalvex::UrlMaker &call, QString *errorText, int timeoutMs,
                                 bool isDelete, bool *unconfirmed = nullptr);
};
