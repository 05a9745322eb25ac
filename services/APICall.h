#pragma once

#include "HttpRequestRunner.h"
#include "ReplyReader.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

namespace Kalvex {

// Base of clients of HTTPS JSON APIs that take signed requests: the signed
// Authorization header, GET/POST/DELETE with their waits, the client clock check, and the
// reading of the reply envelope {"success", "message", "resource"}.
class APICall : public QObject
{
    Q_OBJECT
public:
    APICall();

    // Signs the body with a fresh nonce and the current UTC time.
    static QByteArray makeAuthorizationHeader(const QByteArray &body, const QString &schemeWord,
                                              const QString &userName, const QByteArray &key);
    // The same with a given nonce and time, for callers that need a reproducible value.
    static QByteArray makeAuthorizationHeader(const QByteArray &body, const QString &schemeWord,
                                              const QString &userName, const QByteArray &key,
                                              const QString &nonce, qint64 utcSeconds);
    static QUrlQuery jsonToPostQuery(const QJsonObject &object);
    static QByteArray jsonToBytes(const QJsonObject &object);
    static QJsonObject stringToJsonObject(const QString &text);

    // Current UTC seconds since 1970; tests may replace the clock (an empty function
    // restores the real one).
    static qint64 currentUtcSeconds();
    static void setClockForTesting(std::function<qint64()> clock);

    QString scheme() const;

    QByteArray makeHttpApiGetCall(const QUrl &url, const QUrlQuery &query,
                                  const HttpRawHeaders &rawHeaders, const HttpHeaders &headers,
                                  QString *errorText, int timeoutMs);
    // POST and DELETE change something at the server: each reaches it at most once, and
    // unconfirmed, when given, tells whether the call failed in a way that leaves open
    // whether the server did it (a time-out, a lost connection, a server or gateway error, a
    // success status with a reply that cannot be read).
    QByteArray makeHttpApiPostCall(const QUrl &url, const QUrlQuery &query,
                                   const HttpRawHeaders &rawHeaders, const HttpHeaders &headers,
                                   QString *errorText, int timeoutMs, QObject *receiver,
                                   bool *unconfirmed = nullptr);
    QByteArray makeHttpApiDeleteCall(const QUrl &url, const QUrlQuery &query,
                                     const HttpRawHeaders &rawHeaders,
                                     const HttpHeaders &headers, QString *errorText,
                                     int timeoutMs, bool *unconfirmed = nullptr);

    // Empty when the reply reports success; a failure's message of another form than a text
    // is told as not read.
    static QString getErrorMessage(const QByteArray &reply);
    // The same for a finished call. A failed call (no connection, a time-out, an HTTP error
    // status) is a failure whatever the body says: where no reply came, the call's own error
    // text, said to be that; otherwise the server's own message where the body gives one,
    // then the call's error text (which names the status). Never empty when callError is not.
    static QString getErrorMessage(const QByteArray &reply, const QString &callError);
    // The same for a read of a list: a healthy reply whose "resource" is no list (an object, a
    // text, a number), or that does not carry it (missing, or null), is not the list asked for,
    // and would pass for an empty one.
    static QString getListErrorMessage(const QByteArray &reply, const QString &callError);
    // Why a healthy reply is no answer to a list read.
    static QString notAListText();
    // The server's own words in a JSON reply: its "message", else its "error" (a text, or an
    // object with a "message"); empty when it gives none, or none as a text.
    static QString serverMessage(const QByteArray &reply);
    // The reply's part of a box that shows the call's error beside it: where no reply came,
    // the call error says it all, and this says only that there was no reply.
    static QString replyErrorBeside(const QByteArray &reply, const QString &callError);
    // The text of a box that tells a failed call: "Post Error: <the call's error>" and "Error
    // from server: <the reply's>", each only where it says something.
    static QString postErrorText(const QString &callError, const QString &serverError);
    // The reply's "message" whatever "success" says; empty where it gives none (or null). A
    // message of another form than a text, or a reply that is no JSON object, fails the
    // reader's read, naming the member: the empty text then stands for nothing.
    static QString getMessage(const ReplyReader &reader);
    // The reply's "resource" as a text; one missing, null or of another form fails the
    // reader's read, naming the member, never an empty text standing for it.
    static QString getResourceString(const ReplyReader &reader);

    // The error text a reply gets when it reports failure without saying why.
    static QString noMessageText();
    // The fixed first sentence of the wrong-clock error text.
    static QString wrongClockText();

private:
    QByteArray runWaitedCall(const QUrl &url, const QUrlQuery &query,
                             const HttpRawHeaders &rawHeaders, const HttpHeaders &headers,
                             QString *errorText, int timeoutMs, int method,
                             bool *unconfirmed = nullptr);
};

} // namespace Kalvex
