#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonObject>
#include <QString>
#include <QUrl>

// Posts all draft commission invoices of a run in one signed HTTPS request to the invoicing
// interface and checks that the reply confirms every one of them by its number.
class DraftInvoiceSubmission
{
    Q_DECLARE_TR_FUNCTIONS(DraftInvoiceSubmission)

public:
    // endpointHost: host (and optional ":port") of the invoicing endpoint, no scheme.
    explicit DraftInvoiceSubmission(const QString &endpointHost);

    // The address of the draft invoices on the endpoint; empty, with errorText saying why, where
    // the endpoint is no host name.
    static QUrl urlFor(const QString &endpointHost, QString *errorText = nullptr);

    // Empty when the endpoint, the invoicing user and the signing key are all set; otherwise a
    // text that names what is missing.
    static QString configurationError(const QString &endpointHost);

    // Posts the request object ({"invoices": [...]}). True only when the call went through and
    // the reply's "invoices" array has one element per invoice sent, each a record carrying the
    // invoice's "invoiceNumber"; otherwise the failure is appended to runErrorText (a line
    // break first when it already holds text).
    [[nodiscard]] bool submit(const QJsonObject &request, QString *runErrorText);
    // Whether the last submit failed in a way that leaves open whether the interface made the
    // invoices (its answer lost).
    bool unconfirmed() const { return lastUnconfirmed; }

    // The Authorization value for a body: scheme "xapi", the invoicing user and the signing key.
    QByteArray authorizationFor(const QByteArray &body) const;

    // Signs with this nonce and time instead of fresh ones, for reproducible requests.
    void setSigningInputs(const QString &nonce, qint64 utcSeconds);
    void setTimeoutMs(int milliseconds) { timeoutMs = milliseconds; }

    static const char *const UserNameKey;
    static const char *const SigningKeyKey;

private:
    static void appendError(QString *runErrorText, const QString &detail);

    QString endpoint;
    int timeoutMs = 60000;
    bool fixedSigningInputs = false;
    QString fixedNonce;
    qint64 fixedUtcSeconds = 0;
    bool lastUnconfirmed = false;
};
