/*
 * Posts campaign-script forms to the e-mail gateway, reads the JSON that comes back and tells the
 * caller's user about failures. A caller fills a form with the key and data fields, sends it
 * through post or postOnce and then examines the returned Reply, first for a transport failure and
 * then for the errors in its "response". Failure texts go to the error list, the log file and a
 * box, with the account key masked by hidden() on the way. A flag kept per thread suppresses the
 * boxes, while the error list and the log are still written.
 */
#include "SendgridCampaignCall.h"

#include "FittedMessageBox.h"
#include "GuiThread.h"
#include "HttpRequestRunner.h"
#include "ReadFailure.h"
#include "SendgridInterface.h"
#include "WholeText.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace Kalvex {

namespace {
const char *const CampaignScriptPath = "Gateway_Utils/sendgrid/email_campaign_support.php";
// Each thread has its own copy, which starts as false, so a silent worker leaves the boxes of
// other threads alone. It has to be tested on the calling thread, before runOnGuiThread, because
// the GUI thread would read its own copy.
thread_local bool silentThread = false;
} // namespace

// The earlier value is kept so that guards can be nested: an inner guard saves true and puts true
// back, and silence ends when the outermost one goes. A guard must be destroyed on the thread that
// created it.
SendgridInterface::SilentOnThisThread::SilentOnThisThread() : m_previous(silentThread)
{
    silentThread = true;
}

SendgridInterface::SilentOnThisThread::~SilentOnThisThread()
{
    silentThread = m_previous;
}

bool SendgridInterface::SilentOnThisThread::isActive()
{
    return silentThread;
}

namespace {
// A value of a reply as the JSON text it came as, for an error that the gateway told in a shape
// of its own.
QString compactJsonText(const QJsonValue &value)
{
    // A bare value is wrapped in an array of one, so that text, numbers and objects can all be
    // written by QJsonDocument: {"a":1} becomes [{"a":1}], and the next step cuts off the two
    // brackets.
    const QString text = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    return text.mid(1, text.size() - 2);
}
} // namespace

ReplyValue SendgridCampaignCall::Reply::response() const
{
    return reader().root()[QStringLiteral("response")];
}

// A body without "response", or one that is not a JSON object, gives an undefined value here,
// which is not null, so neither is taken as word that the change was done.
bool SendgridCampaignCall::Reply::responseIsNull() const
{
    // Only whether it is null is asked: no value of it is taken.
    return QJsonDocument::fromJson(body).object().value(QStringLiteral("response")).isNull();
}

QVector<ReplyValue> SendgridCampaignCall::Reply::errors() const
{
    return errorsIn(response()[QStringLiteral("errors")]);
}

// Asks whether the key is there, not whether it says anything: for "errors": [] this is true while
// errors() is empty.
bool SendgridCampaignCall::Reply::hasErrors() const
{
    return !response()[QStringLiteral("errors")].raw().isUndefined();
}

QStringList SendgridCampaignCall::Reply::errorMessages() const
{
    return messagesOf(response()[QStringLiteral("errors")]);
}

QVector<ReplyValue> SendgridCampaignCall::Reply::errorsIn(const ReplyValue &errors)
{
    // A value that is no array is handled as a list of one. A missing "errors" also passes through
    // here and is dropped below, because its text is empty.
    const QVector<ReplyValue> list = errors.raw().isArray() ? errors.list() : QVector<ReplyValue>{errors};
    QVector<ReplyValue> told;
    for (const ReplyValue &error : list) {
        if (!errorTextOf(error).isEmpty())
            told.append(error);
    }
    return told;
}

QStringList SendgridCampaignCall::Reply::messagesOf(const ReplyValue &errors)
{
    QStringList messages;
    for (const ReplyValue &error : errorsIn(errors))
        messages << errorTextOf(error);
    return messages;
}

// Decides both what an error says and whether it counts, since errorsIn drops each value for which
// this returns an empty text.
QString SendgridCampaignCall::Reply::errorTextOf(const ReplyValue &error)
{
    // Whatever its shape, an error is the gateway's complaint: each shape is read as what it
    // is, and one that says nothing (null, false, an empty object or list) is none.
    const QJsonValue value = error.raw();
    QString text;
    if (value.isString()) {
        text = error.text();
    } else if (value.isObject()) {
        const ReplyValue message = error[QStringLiteral("message")];
        if (message.raw().isString())
            text = message.text();
        // A "message" that is empty, missing or no string makes the whole object the text, so
        // {"message":"","code":5} is still told with its code.
        if (text.isEmpty())
            text = compactJsonText(value);
    } else if (value.isArray()) {
        text = compactJsonText(value);
    } else if (value.isDouble() || value == QJsonValue(true)) {
        text = error.shownText();
    }
    // Compact JSON writes an empty object or list as exactly these two characters, so comparing
    // the text covers both shapes at once.
    if (text == QLatin1String("{}") || text == QLatin1String("[]"))
        return QString();
    return text;
}

// For an unconfirmed post the delivery's own error comes first, since the body may be empty then.
// A time-out text is passed on as it stands, and other bodies are quoted after a lead.
QString SendgridCampaignCall::Reply::unusableText() const
{
    if (unconfirmed && !errorText.isEmpty())
        return errorText;
    if (text.startsWith(QLatin1String("Specified timeout reached")))
        return text;
    return QStringLiteral("The e-mail gateway's reply could not be used: %1").arg(text);
}

// The list is held as a plain pointer and not owned: it must outlive this object, and null means
// that no errors are collected.
SendgridCampaignCall::SendgridCampaignCall(const QCA::SecureArray &apiKey, QStringList *errors,
                                           const QString &logFilePath)
    : m_apiKey(apiKey), m_errors(errors), m_logFilePath(logFilePath)
{
}

void SendgridCampaignCall::addKeyField(QUrlQuery &form) const
{
    form.addQueryItem(QStringLiteral("apikey"), SendgridInterface::encodedKeyField(m_apiKey));
}

void SendgridCampaignCall::addDataField(QUrlQuery &form, const QJsonDocument &document)
{
    form.addQueryItem(QStringLiteral("data"), SendgridInterface::encodedDataField(document));
}

bool SendgridCampaignCall::scriptUrl(QUrl *url, Reply *reply)
{
    *url = SendgridInterface::gatewayUrl(CampaignScriptPath, &reply->errorText);
    if (url->isEmpty()) {
        reply->transportFailed = true;
        return false;
    }
    return true;
}

// Any error of the first post leads to a second one, even if the first may have arrived, so this
// suits actions that can be repeated without harm; others go through postOnce.
SendgridCampaignCall::Reply SendgridCampaignCall::post(const QUrlQuery &form, int firstTimeoutMs,
                                                       int secondTimeoutMs,
                                                       bool retryFirstOnTimeout) const
{
    Reply reply;
    QUrl url;
    if (!scriptUrl(&url, &reply))
        return reply;

    QByteArray body = runQNetworkRequest(url, form, true, &reply.errorText, nullptr,
                                         firstTimeoutMs, retryFirstOnTimeout, HttpPost);
    if (!reply.errorText.isEmpty()) {
        debug(QStringLiteral("Call error: ") + reply.errorText);
        debug(QStringLiteral("Trying again."));
        body = runQNetworkRequest(url, form, true, &reply.errorText, nullptr, secondTimeoutMs,
                                  false, HttpPost);
    }
    // Set before the error test, so a failed reply still carries whatever text came. Its isJson
    // stays false and its body empty, because readBody is not reached.
    reply.text = Kalvex::wholeUtf8Text(body);
    if (!reply.errorText.isEmpty()) {
        reply.transportFailed = true;
        return reply;
    }
    reply.readBody(body);
    return reply;
}

SendgridCampaignCall::Reply SendgridCampaignCall::postOnce(const QUrlQuery &form,
                                                           int firstTimeoutMs,
                                                           int secondTimeoutMs) const
{
    Reply reply;
    QUrl url;
    if (!scriptUrl(&url, &reply))
        return reply;

    const SingleDeliveryReply delivery = Kalvex::sendOnceRetryingUnsent(
        url, form, HttpPost, firstTimeoutMs, secondTimeoutMs, [this](const QString &error) {
            debug(QStringLiteral("Call error: ") + error);
            debug(QStringLiteral("Trying again."));
        });
    reply.text = Kalvex::wholeUtf8Text(delivery.body);
    reply.errorText = delivery.errorText;
    // Taken over before the early return below, because failureText needs it to tell a post that
    // may have arrived from one that did not.
    reply.unconfirmed = delivery.unconfirmed();
    if (!reply.errorText.isEmpty()) {
        reply.transportFailed = true;
        return reply;
    }
    reply.readBody(delivery.body);
    return reply;
}

void SendgridCampaignCall::Reply::readBody(const QByteArray &replyBody)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(replyBody, &parseError);
    // A JSON array parses without error but does not count, as "response" is looked up by key in
    // an object.
    isJson = parseError.error == QJsonParseError::NoError && document.isObject();
    body = replyBody;
}

QString SendgridCampaignCall::failureText(const Reply &reply, const QString &plainText,
                                         const QString &whatWasSent, const QString &whatToCheck)
{
    if (!reply.unconfirmed)
        return plainText;
    return unconfirmedChangeText(whatWasSent, whatToCheck, reply.unusableText());
}

void SendgridCampaignCall::fail(const QString &errorText, const QString &logLine,
                                const QString &title, const QString &text) const
{
    // List and log are written before the box opens, so both are complete while it waits for the
    // user, and they are written on a silent thread too.
    addError(errorText);
    log(logLine);
    critical(title, text);
}

void SendgridCampaignCall::failRead(const QString &errorText, const QString &logLine,
                                    const QString &title, const QString &what,
                                    const QString &text) const
{
    addError(errorText);
    log(logLine);
    // This path calls showReadFailure directly and bypasses showBox, so it has to test for silence
    // and mask the key itself.
    if (silentThread)
        return;
    const QString reason = hidden(text + QLatin1Char('\n') + errorText);
    runOnGuiThread([&] { TARNCommon::showReadFailure(nullptr, title, what, reason); });
}

void SendgridCampaignCall::addError(const QString &text) const
{
    if (m_errors)
        m_errors->append(hidden(text));
}

void SendgridCampaignCall::log(const QString &line) const
{
    SendgridInterface::appendToLog(m_logFilePath, hidden(line));
}

void SendgridCampaignCall::debug(const QString &line) const
{
    qDebug().noquote() << hidden(line);
}

void SendgridCampaignCall::critical(const QString &title, const QString &text) const
{
    showBox(QMessageBox::Critical, title, text);
}

void SendgridCampaignCall::information(const QString &title, const QString &text) const
{
    showBox(QMessageBox::Information, title, text);
}

void SendgridCampaignCall::warning(const QString &title, const QString &text) const
{
    showBox(QMessageBox::Warning, title, text);
}

void SendgridCampaignCall::showBox(QMessageBox::Icon icon, const QString &title,
                                   const QString &text) const
{
    if (silentThread)
        return;
    const QString shownText = hidden(text);
    // The lambda holds references to locals of this call, so it relies on runOnGuiThread finishing
    // it before returning.
    runOnGuiThread([&] { FittedMessageBox::showBox(nullptr, icon, title, shownText); });
}

QMessageBox::StandardButton
SendgridCampaignCall::question(const QString &title, const QString &text,
                               QMessageBox::StandardButtons buttons,
                               QMessageBox::StandardButton defaultButton,
                               Qt::TextFormat format) const
{
    // A silent thread asks nobody: the safe answer is the default button.
    if (silentThread)
        return defaultButton;
    const QString shownText = hidden(text);
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    // The answer is written from the GUI thread into a local of this thread, which works because
    // runOnGuiThread returns after the box is closed.
    runOnGuiThread([&] {
        answer = FittedMessageBox::showBox(nullptr, QMessageBox::Question, title, shownText, QString(),
                                           buttons, defaultButton, format);
    });
    return answer;
}

QString SendgridCampaignCall::hidden(const QString &text) const
{
    return SendgridInterface::withKeyHidden(text, m_apiKey);
}

} // namespace Kalvex
