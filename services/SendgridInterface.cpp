/*
 * Builds e-mails as JSON documents, posts them to the gateway's send script and turns the reply
 * into a SendResult. Messages with a waiting caller go through sendEmailMessage and postMessage;
 * automatic ones and failure reports go through postInBackground, which returns at once. Replies
 * that are waited for, and those of background posts, are judged by resultOf. When the gateway
 * reports errors, resultOf may send a report built from the "debugEmailContent" text that
 * buildMessageJson stored in the failed document, so a document must keep that entry until its
 * reply has been judged.
 */
#include "SendgridInterface.h"

#include "BackgroundSend.h"
#include "DeploymentConfig.h"
#include "ReplyReader.h"
#include "SendgridCampaignCall.h"
#include "WholeText.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

namespace Kalvex {

namespace {
const char *const SendScriptPath = "Gateway_Utils/sendgrid/email_send_support.php";
// Stands where the error text belongs in the "debugEmailContent" of a message, because the errors
// are unknown when the message is built. sendFailureReport searches for the same text to fill them
// in.
const char *const ErrorMessageMarker = "<<ERROR MESSAGE>>";
const int SendTimeoutMs = 30000;
const int TimeoutPerAttachmentMs = 10000;

QJsonObject contactJson(const SendgridInterface::ContactData &contact)
{
    QJsonObject object;
    object.insert(QStringLiteral("email"), contact.emailAddress);
    // The gateway expects a name that equals the address to be quoted.
    object.insert(QStringLiteral("name"),
                  contact.name == contact.emailAddress
                      ? QStringLiteral("\"%1\"").arg(contact.name)
                      : contact.name);
    return object;
}

// The gateway's messages, one a line; a message of blanks alone says nothing and is left out.
// A failure always says why, even where no message says anything.
QString joinedErrorMessages(const ReplyValue &errors)
{
    QStringList messages;
    for (const QString &message : SendgridCampaignCall::Reply::messagesOf(errors)) {
        if (!message.trimmed().isEmpty())
            messages << message;
    }
    // A list that is empty, or whose messages are all blank, gives the fixed text, so a caller
    // that shows the message has something to show.
    return messages.isEmpty() ? SendgridInterface::noReasonText() : messages.join(QLatin1Char('\n'));
}
} // namespace

QString SendgridInterface::noReasonText()
{
    return QStringLiteral("The e-mail gateway reported a failure without a reason.");
}

// A name that merely repeats the address is stored as empty, so the display text does not show the
// address twice.
SendgridInterface::ContactData::ContactData(const QString &emailAddress, const QString &name)
    : emailAddress(emailAddress), name(name == emailAddress ? QString() : name)
{
}

QString SendgridInterface::ContactData::toDisplayText() const
{
    // Both values go into one arg call, which replaces the places in a single pass: a name that
    // contains "%2" is not filled with the address.
    return QStringLiteral("{%1:%2}").arg(name, emailAddress);
}

QString SendgridInterface::ContactDataList::toDisplayText() const
{
    QStringList texts;
    for (const ContactData &contact : *this)
        texts.append(contact.toDisplayText());
    return texts.join(QLatin1Char(','));
}

SendgridInterface::SendgridInterface(const QCA::SecureArray &apiKey,
                                     const QString &applicationName,
                                     const QString &senderAddress, const QString &senderName,
                                     const QString &logAddress, const QString &logName,
                                     const QString &tag1, const QString &tag2)
    : QObject(nullptr),
      m_apiKey(apiKey),
      m_senderAddress(senderAddress),
      m_senderName(senderName),
      m_logAddress(logAddress),
      m_logName(logName),
      m_applicationName(applicationName),
      m_tag1(tag1),
      m_tag2(tag2)
{
}

// Appends the parts that are set. With application "App", tag 1 "T1" and tag 2 "T2", the subject
// "Hi" becomes "Hi - App - T1 (T2)" and an empty subject becomes "App - T1 (T2)". The separators
// and brackets are added only when there is text before them, so a lone tag 2 stands bare.
QString SendgridInterface::taggedSubject(const QString &subject) const
{
    QString text = subject;
    if (!m_applicationName.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral(" - ");
        text += m_applicationName;
    }
    if (!m_tag1.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral(" - ");
        text += m_tag1;
    }
    if (!m_tag2.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral(" (%1)").arg(m_tag2);
        else
            text = m_tag2;
    }
    return text;
}

// The main recipient is the log address given to the constructor; the people the message is meant
// for come in through additionalTo, cc and bcc.
SendgridInterface::SendResult
SendgridInterface::sendEmail(const QString &subject, const QString &htmlBody,
                             const QStringList &attachmentPaths,
                             const ContactDataList &additionalTo, const ContactDataList &cc,
                             const ContactDataList &bcc, bool blocking)
{
    const ContactData from(m_senderAddress, m_senderName);
    const ContactData to(m_logAddress, m_logName);
    return sendEmailMessage(m_apiKey, from, to, subjectOnceTagged(subject), htmlBody,
                            attachmentPaths, additionalTo, cc, bcc, blocking);
}

QString SendgridInterface::subjectOnceTagged(const QString &subject) const
{
    // Tagging an empty subject yields just the tags, "App - T1 (T2)" for instance, so a subject
    // that already ends so is left as it is. When no tag is set the suffix is empty, every subject
    // ends with it, and nothing is added.
    const QString suffix = taggedSubject(QString());
    return subject.endsWith(suffix) ? subject : taggedSubject(subject);
}

void SendgridInterface::sendAutomaticEmail(const QString &subject, const QString &htmlBody)
{
    const QJsonObject document =
        buildMessageJson(ContactData(m_senderAddress, m_senderName),
                         ContactData(m_logAddress, m_logName), subjectOnceTagged(subject), htmlBody,
                         ContactDataList(), ContactDataList(), ContactDataList());
    // The document is complete before the post starts, and nothing is returned: the outcome shows
    // only in the debug output and, where the gateway reports errors, in a failure report.
    postInBackground(m_apiKey, document, true);
}

void SendgridInterface::sendDebugEmail(const QString &subject, const QString &content)
{
    sendAutomaticEmail(subject, content);
}

// Sorts the contacts into to, cc and bcc so that an address appears once in the whole message. The
// comparison is exact, so two spellings that differ in case count as two addresses.
void SendgridInterface::buildRecipientsJson(QJsonObject &document, const ContactData &from,
                                            const ContactData &to,
                                            const ContactDataList &additionalTo,
                                            const ContactDataList &cc,
                                            const ContactDataList &bcc)
{
    // Starts with the main recipient, who is listed without any check, so later lists cannot name
    // that address again.
    QSet<QString> usedAddresses{to.emailAddress};
    QJsonArray toArray{contactJson(to)};
    QJsonArray ccArray;
    QJsonArray bccArray;

    // The set is shared by the three calls below and grows as they run, which also removes
    // duplicates within one list. Contacts without an address are passed over.
    const auto addUnused = [&usedAddresses](const ContactDataList &contacts, QJsonArray &target) {
        for (const ContactData &contact : contacts) {
            if (contact.emailAddress.isEmpty() || usedAddresses.contains(contact.emailAddress))
                continue;
            target.append(contactJson(contact));
            usedAddresses.insert(contact.emailAddress);
        }
    };
    // The order decides who wins: an address given in both cc and bcc is used up by cc and
    // therefore left out of bcc. Changing the order would change how such a person is addressed.
    addUnused(additionalTo, toArray);
    addUnused(cc, ccArray);
    addUnused(bcc, bccArray);

    QJsonObject personalization;
    personalization.insert(QStringLiteral("to"), toArray);
    // An empty list is left out of the document altogether instead of being sent as an empty
    // array.
    if (!ccArray.isEmpty())
        personalization.insert(QStringLiteral("cc"), ccArray);
    if (!bccArray.isEmpty())
        personalization.insert(QStringLiteral("bcc"), bccArray);

    document.insert(QStringLiteral("personalizations"), QJsonArray{personalization});
    document.insert(QStringLiteral("from"), contactJson(from));
}

QJsonObject SendgridInterface::buildMessageJson(const ContactData &from, const ContactData &to,
                                                const QString &subject, const QString &htmlBody,
                                                const ContactDataList &additionalTo,
                                                const ContactDataList &cc,
                                                const ContactDataList &bcc)
{
    QJsonObject document;
    buildRecipientsJson(document, from, to, additionalTo, cc, bcc);
    document.insert(QStringLiteral("subject"), subject);

    QString htmlValue = htmlBody;
    // Line feeds mean nothing in HTML, so plain text keeps its lines only through this step. It
    // works on a copy, because the failure text below takes the body as it was given.
    htmlValue.replace(QLatin1Char('\n'), QStringLiteral("<BR/>"));
    QJsonObject content;
    content.insert(QStringLiteral("type"), QStringLiteral("text/html"));
    content.insert(QStringLiteral("value"), htmlValue);
    document.insert(QStringLiteral("content"), QJsonArray{content});

    // Written in advance from the message's own data, so a report can be made later from the
    // document alone. All eight values are filled in one arg call, so a "%1" inside the subject or
    // body stays as written. The line feeds stay too, and become breaks when the report is itself
    // built as a message.
    const QString failureText =
        QStringLiteral("I have just tried sending a message, but there was an error.\n\n"
                       "<b>Subject:</b> %1\n\n<b>From:</b> %2\n\n<b>To:</b> %3\n\n"
                       "<b>Additional To:</b> %4\n\n<b>Additional CC:</b> %5\n\n"
                       "<b>Additional BCC:</b> %6\n\n<b>Error:</b>\n%7\n\n<b>Message:</b>\n%8")
            .arg(subject, from.toDisplayText(), to.toDisplayText(), additionalTo.toDisplayText(),
                 cc.toDisplayText(), bcc.toDisplayText(), QLatin1String(ErrorMessageMarker),
                 htmlBody);
    document.insert(QStringLiteral("debugEmailContent"), failureText);
    return document;
}

// Each file is read whole into memory and carried as Base64, since JSON text cannot hold raw
// bytes; that makes it about a third larger.
QJsonArray SendgridInterface::buildAttachmentsJson(const QStringList &attachmentPaths)
{
    QJsonArray attachments;
    for (const QString &path : attachmentPaths) {
        QByteArray contents;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            contents = file.readAll();
        else
            qDebug().noquote() << "Could not read attachment " + path;
        QJsonObject attachment;
        attachment.insert(QStringLiteral("content"), QString::fromLatin1(contents.toBase64()));
        // Only the last part of the path is sent, so the recipient does not see the folders of the
        // local machine.
        attachment.insert(QStringLiteral("filename"), QFileInfo(path).fileName());
        attachment.insert(QStringLiteral("disposition"), QStringLiteral("attachment"));
        attachments.append(attachment);
    }
    return attachments;
}

SendgridInterface::SendResult SendgridInterface::sendEmailMessage(
    const QCA::SecureArray &apiKey, const ContactData &from, const ContactData &to,
    const QString &subject, const QString &htmlBody, const QStringList &attachmentPaths,
    const ContactDataList &additionalTo, const ContactDataList &cc, const ContactDataList &bcc,
    bool blocking)
{
    // The attachments are added before sending because sendTimeoutMs counts them in the finished
    // document to set the time allowed.
    QJsonObject document = buildMessageJson(from, to, subject, htmlBody, additionalTo, cc, bcc);
    if (!attachmentPaths.isEmpty())
        document.insert(QStringLiteral("attachments"), buildAttachmentsJson(attachmentPaths));
    return sendMessage(apiKey, document, blocking);
}

// An empty URL is the sign of failure, with the reason in errorText, so callers must test
// isEmpty() before posting. An empty path gives the address of the host itself, which postMessage
// uses for its reachability test.
QUrl SendgridInterface::gatewayUrl(const Kalvex::UrlMaker &path, QString *errorText)
{
    const QString host =
        DeploymentConfig::instance().requireValue(QStringLiteral("sendgrid/gatewayHost"), errorText);
    if (host.isEmpty())
        return QUrl();
    return path.onHost(host, errorText);
}

QString SendgridInterface::encodedKeyField(const QCA::SecureArray &apiKey)
{
    // Percent-encoding leaves pure ASCII, so the Latin-1 conversion loses nothing. A key "a+b" is
    // sent as "a%2Bb"; a bare "+" could be read as a blank in a form.
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(apiKey.toByteArray())));
}

QString SendgridInterface::withKeyHidden(const QString &text, const QCA::SecureArray &apiKey)
{
    const QString key = QString::fromUtf8(apiKey.toByteArray());
    // Without this test an empty key would match between all characters, and the replacement would
    // be inserted throughout the text.
    if (key.isEmpty())
        return text;
    QString shown = text;
    shown.replace(key, QStringLiteral("(hidden)"));
    // An echoed request holds the key in its encoded form, which differs once the key has reserved
    // characters: "a+b" is missed by the first replacement where it stands as "a%2Bb".
    shown.replace(encodedKeyField(apiKey), QStringLiteral("(hidden)"));
    return shown;
}

QString SendgridInterface::encodedDataField(const QJsonDocument &document)
{
    // Every byte but the unreserved ones is percent-encoded, so "+" and "&" in the JSON
    // reach the gateway unaltered.
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(document.toJson())));
}

SendgridInterface::SendResult SendgridInterface::sendMessage(const QCA::SecureArray &apiKey,
                                                             const QJsonObject &document,
                                                             bool blocking)
{
    return postMessage(apiKey, document, blocking);
}

QUrlQuery SendgridInterface::sendForm(const QCA::SecureArray &apiKey, const QJsonObject &document)
{
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("apikey"), encodedKeyField(apiKey));
    form.addQueryItem(QStringLiteral("action"), QStringLiteral("sendEmail"));
    form.addQueryItem(QStringLiteral("data"), encodedDataField(QJsonDocument(document)));
    return form;
}

// Each attachment adds ten seconds to the base of thirty: a message with three gets 30000 + 3 *
// 10000 = 60000 ms, and one without the entry gets 30000 ms, as a missing array has size 0.
int SendgridInterface::sendTimeoutMs(const QJsonObject &document)
{
    const int attachmentCount = document.value(QStringLiteral("attachments")).toArray().size(); // own JSON: the message it builds
    return SendTimeoutMs + TimeoutPerAttachmentMs * attachmentCount;
}

std::function<void(const QString &)> SendgridInterface::retryNote(const QCA::SecureArray &apiKey)
{
    // The key is captured by value because a background post can call this after the function that
    // asked for the note has returned.
    return [apiKey](const QString &error) {
        qDebug().noquote() << "Call error:" << withKeyHidden(error, apiKey);
        qDebug().noquote() << "Trying again.";
    };
}

// Returns before the outcome is known, so problems are written to the debug output, a missing
// gateway setting included. The callback owns copies of the key and the document, which it needs
// after this call has ended.
void SendgridInterface::postInBackground(const QCA::SecureArray &apiKey,
                                         const QJsonObject &document, bool reportFailures)
{
    QString configError;
    const QUrl url = gatewayUrl(SendScriptPath, &configError);
    if (url.isEmpty()) {
        qDebug().noquote() << configError;
        return;
    }
    // No reachability test first: that would be a wait of its own. A gateway that cannot be
    // reached fails the post before it leaves, and the second post tells the same.
    BackgroundSend::start(
        url, sendForm(apiKey, document), HttpPost, sendTimeoutMs(document),
        retryNote(apiKey), [apiKey, document, reportFailures](const SingleDeliveryReply &delivery) {
            // Judging the reply may itself start a failure report, when reportFailures is set and
            // the gateway told errors. The line below is written for any result that is not a
            // success.
            const SendResult result = resultOf(delivery, apiKey, document, reportFailures);
            if (!result.success)
                qDebug().noquote()
                    << "An automatic e-mail may not have been sent: "
                           + withKeyHidden(result.callError.isEmpty() ? result.message
                                                                     : result.callError,
                                           apiKey);
        });
}

SendgridInterface::SendResult SendgridInterface::postMessage(const QCA::SecureArray &apiKey,
                                                             const QJsonObject &document,
                                                             bool blocking)
{
    SendResult result;
    QString configError;
    const QUrl url = gatewayUrl(SendScriptPath, &configError);
    if (url.isEmpty()) {
        qDebug().noquote() << configError;
        result.message = configError;
        return result;
    }
    // Asked after the settings check, as it needs the same host. The caller learns at once that
    // there is no connection instead of waiting for the post to time out.
    if (!isUrlReachable(gatewayUrl(Kalvex::UrlMaker()))) {
        result.message = QStringLiteral("No Internet");
        return result;
    }

    const QUrlQuery form = sendForm(apiKey, document);
    const int timeoutMs = sendTimeoutMs(document);

    // No place for a reply or an error is handed over, so the result goes back as it was
    // constructed and says nothing about the outcome. A caller who needs to know must ask for a
    // blocking send.
    if (!blocking) {
        QSsl::SslProtocol protocol = defaultSslProtocol();
        runQNetworkRequest(url, form, false, nullptr, nullptr, timeoutMs, false, HttpPost,
                           HttpHeaders(), HttpRawHeaders(), protocol, nullptr,
                           RequestEffect::Changes);
        return result;
    }

    // A message the user sends goes a second time only when the first post never left: one
    // that may have reached the gateway could send the message twice.
    const SingleDeliveryReply delivery =
        sendOnceRetryingUnsent(url, form, HttpPost, timeoutMs, timeoutMs, retryNote(apiKey));
    return resultOf(delivery, apiKey, document, true);
}

// Goes from the outside in: transport error, time-out text, missing response, response of another
// form, and last the errors in it. Success is set at one place only, for a response that is an
// object without an "errors" key; each other way out leaves it unset.
SendgridInterface::SendResult SendgridInterface::resultOf(const SingleDeliveryReply &delivery,
                                                          const QCA::SecureArray &apiKey,
                                                          const QJsonObject &document,
                                                          bool reportFailures)
{
    SendResult result;
    result.unconfirmed = delivery.unconfirmed();
    if (!delivery.errorText.isEmpty()) {
        result.callError = delivery.errorText;
        return result;
    }
    const QByteArray reply = delivery.body;

    const QString replyText = Kalvex::wholeUtf8Text(reply);
    // The gateway may echo the request, key included, in its reply.
    qDebug().noquote() << "sendMessageResponse: " + withKeyHidden(replyText, apiKey);
    // This time-out arrives as the body of a reply, not as a transport error, so it must be caught
    // before the text is read as JSON.
    if (replyText.startsWith(QLatin1String("Specified timeout reached"))) {
        result.message = replyText;
        return result;
    }

    // The gateway took the post but said nothing usable (no "response", or one that is no
    // object): the message may be on its way, and is not taken as sent.
    const ReplyReader reader(reply);
    const ReplyValue response = reader.root()[QStringLiteral("response")];
    if (response.raw().isUndefined()) {
        result.unconfirmed = true;
        return result;
    }
    // The object is taken before failed() is asked, because the reader notes a response of the
    // wrong form while it is being read.
    const QJsonObject responseObject = response.objectAsItCame();
    if (reader.failed()) {
        result.unconfirmed = true;
        result.message = reader.failure();
        return result;
    }
    const ReplyValue errors = response[QStringLiteral("errors")];
    // The mere presence of the key makes the send a failure. For "errors": [] no message is found,
    // and joinedErrorMessages supplies the text about a failure without a reason.
    if (errors.raw().isUndefined()) {
        result.success = true;
        return result;
    }

    result.response = responseObject;
    result.message = joinedErrorMessages(errors);
    if (reportFailures)
        sendFailureReport(document, result.message);
    else
        qDebug().noquote() << "The failure report could not be sent either: " + result.message;
    return result;
}

// Sends the stored text of a failed message to the address from the settings, which is both sender
// and recipient. It uses a key of its own from the settings, not the one the failed message was
// posted with.
void SendgridInterface::sendFailureReport(const QJsonObject &failedDocument,
                                          const QString &errors)
{
    QString configError;
    DeploymentConfig &config = DeploymentConfig::instance();
    const QString reportAddress =
        config.requireValue(QStringLiteral("sendgrid/failureReportAddress"), &configError);
    const QCA::SecureArray reportKey =
        config.requireSecureValue(QStringLiteral("sendgrid/failureReportKey"), &configError);
    // Both settings write to the same error text, so one test covers them: if either is missing,
    // the report is dropped with a debug line and the failed send keeps its own result.
    if (!configError.isEmpty()) {
        qDebug().noquote() << "No failure report sent: " + configError;
        return;
    }

    QString body = failedDocument.value(QStringLiteral("debugEmailContent")).toString(); // own JSON: the message it built
    // Puts the gateway's messages where buildMessageJson left the marker. This has to happen
    // before the report is built, since the text becomes its body there and its line feeds are
    // turned into breaks.
    body.replace(QLatin1String(ErrorMessageMarker), errors);
    const QJsonObject report = buildMessageJson(
        ContactData(reportAddress, QStringLiteral("Sendgrid Interface")),
        ContactData(reportAddress, QStringLiteral("Sendgrid Interface Admin")),
        QStringLiteral("There was a send error"), body, ContactDataList(), ContactDataList(),
        ContactDataList());
    // Nobody waits for it. A report that fails itself is not reported again, so reports never
    // chain.
    postInBackground(reportKey, report, false);
}

} // namespace Kalvex
