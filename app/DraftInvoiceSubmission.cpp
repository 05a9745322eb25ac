#include "DraftInvoiceSubmission.h"

#include "APICall.h"
#include "DeploymentConfig.h"
#include "HttpRequestRunner.h"
#include "InvoicingRegion.h"
#include "ReplyReader.h"
#include "UrlMaker.h"
#include "WholeText.h"

#include <QDebug>
#include <QJsonArray>

const char *const DraftInvoiceSubmission::UserNameKey = "invoicing/userName";
const char *const DraftInvoiceSubmission::SigningKeyKey = "invoicing/signingKey";

namespace {
const QString SchemeWord = QStringLiteral("xapi");
const char *const InvoicesPath = "api/Invoices/createNewDraftCustomerInvoices";
} // namespace

DraftInvoiceSubmission::DraftInvoiceSubmission(const QString &endpointHost)
    : endpoint(endpointHost)
{
}

QUrl DraftInvoiceSubmission::urlFor(const QString &endpointHost, QString *errorText)
{
    return Kalvex::UrlMaker(InvoicesPath).onHost(endpointHost, errorText);
}

QString DraftInvoiceSubmission::configurationError(const QString &endpointHost)
{
    if (endpointHost.trimmed().isEmpty())
        return tr("No invoicing endpoint is set for this run. Check the deployment values %1, "
                  "%2 and %3.")
            .arg(QLatin1String(InvoicingRegion::AustraliaHostKey),
                 QLatin1String(InvoicingRegion::NewZealandHostKey),
                 QLatin1String(InvoicingRegion::SandboxHostKey));
    QString error;
    DeploymentConfig::instance().requireValue(QLatin1String(UserNameKey), &error);
    if (error.isEmpty())
        DeploymentConfig::instance().requireSecureValue(QLatin1String(SigningKeyKey), &error);
    return error;
}

void DraftInvoiceSubmission::setSigningInputs(const QString &nonce, qint64 utcSeconds)
{
    fixedSigningInputs = true;
    fixedNonce = nonce;
    fixedUtcSeconds = utcSeconds;
}

QByteArray DraftInvoiceSubmission::authorizationFor(const QByteArray &body) const
{
    const DeploymentConfig &config = DeploymentConfig::instance();
    const QString userName = config.value(QLatin1String(UserNameKey));
    const QByteArray key = config.secureValue(QLatin1String(SigningKeyKey)).toByteArray();
    if (fixedSigningInputs)
        return Kalvex::APICall::makeAuthorizationHeader(body, SchemeWord, userName, key,
                                                        fixedNonce, fixedUtcSeconds);
    return Kalvex::APICall::makeAuthorizationHeader(body, SchemeWord, userName, key);
}

void DraftInvoiceSubmission::appendError(QString *runErrorText, const QString &detail)
{
    if (!runErrorText->isEmpty())
        runErrorText->append(QLatin1Char('\n'));
    runErrorText->append(QStringLiteral("Error sending full create Invoice String.\n%1").arg(detail));
}

bool DraftInvoiceSubmission::submit(const QJsonObject &request, QString *runErrorText)
{
    const int invoicesSent = request.value(QStringLiteral("invoices")).toArray().size(); // own JSON: the request it builds
    lastUnconfirmed = false;
    QString configError = configurationError(endpoint);
    const QUrl url = configError.isEmpty() ? urlFor(endpoint, &configError) : QUrl();
    if (!configError.isEmpty()) {
        appendError(runErrorText, configError);
        return false;
    }

    // The signature covers exactly the bytes that are posted.
    const QByteArray body = Kalvex::APICall::jsonToBytes(request);
    Kalvex::HttpHeaders headers;
    headers.insert(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    Kalvex::HttpRawHeaders rawHeaders;
    rawHeaders.insert("Authorization", authorizationFor(body));

    // Sent at most once: a repeat could raise every invoice twice.
    const Kalvex::SingleDeliveryReply delivery =
        Kalvex::sendOnce(url, Kalvex::APICall::jsonToPostQuery(request),
                         Kalvex::HttpPost, timeoutMs, headers, rawHeaders);
    if (delivery.unconfirmed()) {
        lastUnconfirmed = true;
        // The invoicing interface's own words, where it answered, say what went wrong.
        QString cause = delivery.failureText();
        const QString answer = Kalvex::wholeUtf8Text(delivery.body).trimmed();
        if (!delivery.timedOut && !answer.isEmpty())
            cause += tr("\nThe invoicing interface answered: %1").arg(answer);
        appendError(runErrorText,
                    Kalvex::unconfirmedChangeText(
                        tr("Sending the %n draft invoice(s)", nullptr, invoicesSent),
                        tr("the invoicing system's draft invoices"), cause));
        return false;
    }
    const QString transportError = delivery.errorText;
    const QByteArray reply = delivery.body;

    bool accepted = transportError.isEmpty();
    if (accepted) {
        qDebug().noquote() << "response from createInvoiceFromXML is...";
        qDebug().noquote() << reply;
        qDebug().noquote() << "That was it";
    } else {
        appendError(runErrorText, transportError);
    }

    // Only a reply that confirms every invoice counts: anything else may mean some of them
    // were not created, and a reply of the interface that does not confirm them leaves open
    // which were.
    lastUnconfirmed = accepted;
    if (reply.trimmed().isEmpty()) {
        if (accepted)
            appendError(runErrorText, tr("The invoicing interface sent an empty reply, which "
                                         "does not confirm the invoices."));
        return false;
    }
    const Kalvex::ReplyReader reader(reply);
    const QVector<Kalvex::ReplyValue> invoicesConfirmed = reader.root()[QStringLiteral("invoices")].list();
    if (reader.failed() || invoicesConfirmed.size() != invoicesSent) {
        // Shown as the text it is (UTF-8), though it was parsed byte for byte.
        appendError(runErrorText, Kalvex::wholeUtf8Text(reply));
        return false;
    }
    // An invoice is confirmed by the record the interface made of it, which carries its
    // number: an element that is null, no record or without its number confirms nothing, and
    // the invoice it stands for may not have been made.
    for (const Kalvex::ReplyValue &invoice : invoicesConfirmed) {
        invoice.object()[QStringLiteral("invoiceNumber")].idText();
        if (reader.failed())
            break;
    }
    if (reader.failed()) {
        appendError(runErrorText,
                    tr("The invoicing interface's answer does not confirm every draft invoice sent.  Check the "
                       "invoicing system's draft invoices before you try again.\n%1\nThe invoicing interface "
                       "answered: %2")
                        .arg(reader.failure(), Kalvex::wholeUtf8Text(reply)));
        return false;
    }
    lastUnconfirmed = false;
    return accepted;
}
