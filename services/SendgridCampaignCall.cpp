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
thread_local bool silentThread = false;
} // namespace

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

QJsonObject SendgridCampaignCall::Reply::response() const
{
    return object.value(QStringLiteral("response")).toObject();
}

QJsonArray SendgridCampaignCall::Reply::errors() const
{
    return errorsIn(response().value(QStringLiteral("errors")));
}

bool SendgridCampaignCall::Reply::hasErrors() const
{
    return response().contains(QStringLiteral("errors"));
}

QStringList SendgridCampaignCall::Reply::errorMessages() const
{
    return messagesOf(response().value(QStringLiteral("errors")));
}

QJsonArray SendgridCampaignCall::Reply::errorsIn(const QJsonValue &errors)
{
    const QJsonArray list = errors.isArray() ? errors.toArray() : QJsonArray{errors};
    QJsonArray told;
    for (const QJsonValue &error : list) {
        if (!errorTextOf(error).isEmpty())
            told.append(error);
    }
    return told;
}

QStringList SendgridCampaignCall::Reply::messagesOf(const QJsonValue &errors)
{
    QStringList messages;
    for (const QJsonValue &error : errorsIn(errors))
        messages << errorTextOf(error);
    return messages;
}

QString SendgridCampaignCall::Reply::errorTextOf(const QJsonValue &error)
{
    QString text;
    if (error.isString()) {
        text = error.toString();
    } else if (error.isObject()) {
        const QJsonValue message = error.toObject().value(QStringLiteral("message"));
        text = message.isString() && !message.toString().isEmpty()
                   ? message.toString()
                   : QString::fromUtf8(QJsonDocument(error.toObject()).toJson(QJsonDocument::Compact));
    } else if (error.isArray()) {
        text = QString::fromUtf8(QJsonDocument(error.toArray()).toJson(QJsonDocument::Compact));
    } else if (!error.isNull() && !error.isUndefined() && error != QJsonValue(false)) {
        text = error.toVariant().toString();
    }
    if (text == QLatin1String("{}") || text == QLatin1String("[]"))
        return QString();
    return text;
}

QString SendgridCampaignCall::Reply::unusableText() const
{
    if (unconfirmed && !errorText.isEmpty())
        return errorText;
    if (text.startsWith(QLatin1String("Specified timeout reached")))
        return text;
    return QStringLiteral("The e-mail gateway's reply could not be used: %1").arg(text);
}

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
    const QString baseAddress = SendgridInterface::gatewayBaseAddress(&reply->errorText);
    if (baseAddress.isEmpty()) {
        reply->transportFailed = true;
        return false;
    }
    *url = QUrl(baseAddress + QLatin1Char('/') + QLatin1String(CampaignScriptPath));
    return true;
}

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
    reply.unconfirmed = delivery.unconfirmed();
    if (!reply.errorText.isEmpty()) {
        reply.transportFailed = true;
        return reply;
    }
    reply.readBody(delivery.body);
    return reply;
}

void SendgridCampaignCall::Reply::readBody(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    isJson = parseError.error == QJsonParseError::NoError && document.isObject();
    object = document.object();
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
