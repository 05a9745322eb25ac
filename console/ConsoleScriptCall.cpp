#include "ConsoleScriptCall.h"

#include "APICall.h"
#include "ClockHelpers.h"
#include "FittedMessageBox.h"
#include "HttpRequestRunner.h"
#include "ReadFailure.h"
#include "ReplyReader.h"
#include "SignedScriptCalls.h"
#include "TARNCommonFolders.h"
#include "UnconfirmedChange.h"
#include "WholeText.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
const char *const LogFileName = "logfile.txt";
}

QString formatJsonErrorDetail(const QJsonObject &reply, const QString &key)
{
    if (!reply.contains(key))
        return QString();
    // Read for the debug stream alone: the texts as they came, any other element as nothing.
    const Kalvex::ReplyReader reader = Kalvex::ReplyReader::ofValue(reply, QString());
    const Kalvex::ReplyValue member = reader.root()[key];
    const QJsonValue value = reply.value(key);
    if (value.isArray()) {
        QString text = QStringLiteral("Array:");
        const QVector<Kalvex::ReplyValue> elements = member.list();
        for (int index = 0; index < elements.size(); ++index)
            text += QStringLiteral("\n  ") + (value[index].isString() ? elements.at(index).text() : QString());
        return text;
    }
    if (value.isString())
        return member.text();
    return QStringLiteral("COULDN'T DEBUG - NOT AN ARRAY OR STRING");
}

ConsoleScriptCall::ConsoleScriptCall(const QString &scriptName, const QString &callerName,
                                     int callerLine)
    : m_scriptName(scriptName)
    , m_callerName(callerName)
    , m_callerLine(callerLine)
{
}

ConsoleScriptCall &ConsoleScriptCall::withData(const QJsonObject &data)
{
    m_hasData = true;
    m_data = data;
    return *this;
}

ConsoleScriptCall &ConsoleScriptCall::withTimeoutMs(int timeoutMs)
{
    m_timeoutMs = timeoutMs;
    return *this;
}

ConsoleScriptCall &ConsoleScriptCall::withoutLogLine()
{
    m_writeLogLine = false;
    return *this;
}

ConsoleScriptCall &ConsoleScriptCall::readsOnly()
{
    m_changes = false;
    return *this;
}

namespace {

// The member a path of names ("inventory.Blower") leads to; undefined where a step is not
// there. A step that is there but no object is what the path leads to: it is no list either.
QJsonValue memberAt(const QJsonObject &reply, const QString &path)
{
    const QStringList names = path.split(QLatin1Char('.'));
    QJsonValue value = reply;
    for (const QString &name : names) {
        if (!value.isObject())
            return value;
        value = value[name];
        if (value.isUndefined() || value.isNull())
            return value;
    }
    return value;
}

} // namespace

ConsoleScriptCall &ConsoleScriptCall::readsLists(const QStringList &members)
{
    m_lists = members;
    return *this;
}

QUrlQuery ConsoleScriptCall::form(const QJsonObject *data)
{
    QUrlQuery form;
    if (data) {
        // Added in its encoded form: every byte but the unreserved ones travels as "%xx", so
        // a blank is "%20" and never a "+" that a script could read otherwise.
        const QByteArray json = QJsonDocument(*data).toJson(QJsonDocument::Indented);
        form.addQueryItem(QStringLiteral("data"), QString::fromLatin1(QUrl::toPercentEncoding(json)));
    }
    form.addQueryItem(QStringLiteral("sandbox"), QStringLiteral("0"));
    return form;
}

bool ConsoleScriptCall::run()
{
    m_succeeded = false;
    m_unconfirmed = false;
    m_isJson = false;
    m_reply = QJsonObject();
    m_body.clear();
    m_transportError.clear();
    m_userText.clear();

    const QUrl url = TARNCommon::legacyApiUrl(Kalvex::UrlMaker().segment(m_scriptName), &m_transportError);
    QString unconfirmedCause;
    if (m_transportError.isEmpty() && m_changes) {
        const Kalvex::SingleDeliveryReply delivery =
            TARNCommon::postSignedOnce(url, form(m_hasData ? &m_data : nullptr), m_timeoutMs);
        m_body = delivery.body;
        m_transportError = delivery.errorText;
        m_unconfirmed = delivery.unconfirmed();
        unconfirmedCause = delivery.failureText();
    } else if (m_transportError.isEmpty()) {
        m_body = TARNCommon::makeSignedHttpCall(url, form(m_hasData ? &m_data : nullptr),
                                                &m_transportError, m_timeoutMs,
                                                Kalvex::HttpPost, nullptr);
    }

    if (!m_transportError.isEmpty() && m_writeLogLine) {
        appendToLogFile(TARNCommon::desktopLocation(), QLatin1String(LogFileName),
                        QStringLiteral("%1->%2").arg(m_callerName).arg(m_callerLine),
                        m_callerName, m_transportError);
    }

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(m_body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        // A time-out leaves the error text empty and a notice in the body.
        m_userText = m_transportError;
        // A change the script took but answered unreadably, or with nothing at all, may have
        // been made: an empty answer says nothing of what the script did.
        if (m_changes && m_transportError.isEmpty()) {
            m_unconfirmed = true;
            unconfirmedCause = m_body.isEmpty()
                                   ? tr("The console server's answer was empty.")
                                   : Kalvex::wholeUtf8Text(m_body);
        }
        if (m_unconfirmed)
            m_userText = unconfirmedCause;
        return false;
    }

    m_isJson = true;
    m_reply = document.object();
    // A failed call (an HTTP error status) is a failure whatever the body says.
    if (m_transportError.isEmpty() && m_reply.value(QStringLiteral("success")) == QJsonValue(true)) {
        // A list told as anything else would pass for an empty one.
        for (const QString &member : qAsConst(m_lists)) {
            const QJsonValue value = memberAt(m_reply, member);
            if (!value.isArray() && !value.isUndefined() && !value.isNull()) {
                m_userText = Kalvex::APICall::notAListText();
                return false;
            }
        }
        m_succeeded = true;
        return true;
    }
    // A failed HTTP status is the reason where the reply gives none, and is named beside the
    // reason the reply gives.
    if (errorText(m_reply).isEmpty() && !m_transportError.isEmpty())
        m_userText = m_transportError;
    else if (!m_transportError.isEmpty())
        m_userText = replyReason(m_reply) + QLatin1Char('\n') + m_transportError;
    else
        m_userText = replyReason(m_reply);
    qDebug().noquote() << formatJsonErrorDetail(m_reply, QStringLiteral("sql"));
    return false;
}

QString ConsoleScriptCall::errorText(const QJsonObject &reply)
{
    // An error told in another form than a text is told as such, never as no reason.
    const Kalvex::ReplyReader reader = Kalvex::ReplyReader::ofValue(reply, QString());
    const QString error = reader.root()[QStringLiteral("error")].optionalText().trimmed();
    return reader.failed() ? reader.failure() : error;
}

QString ConsoleScriptCall::replyReason(const QJsonObject &reply)
{
    // A reason of blanks alone says nothing: it counts as none.
    const QString error = errorText(reply);
    if (!error.isEmpty())
        return error;
    // A failure always says why, even where the server said nothing of it.
    return reply.contains(QStringLiteral("success")) ? Kalvex::APICall::noMessageText()
                                                     : tr("The console server's answer named no result.");
}

void ConsoleScriptCall::showChangeFailure(QWidget *parent, const QString &title,
                                          const QString &textTemplate,
                                          QMessageBox::Icon icon,
                                          const QString &doneBefore) const
{
    const QString after = doneBefore.isEmpty() ? QString() : QStringLiteral("\n\n") + doneBefore;
    if (m_unconfirmed) {
        TARNCommon::showUnconfirmedChange(
            tr("%1 - Not Confirmed").arg(title),
            tr("The change sent to the console server (%1)").arg(m_scriptName),
            tr("the consoles' data in this dialog once it has reloaded"), m_userText + after);
        return;
    }
    // Server texts are shown as the words they are, never as markup.
    Kalvex::FittedMessageBox::showBox(parent, icon, title, textTemplate.arg(m_userText) + after,
                                      QString(), QMessageBox::Ok, QMessageBox::NoButton,
                                      Qt::PlainText);
}

QString ConsoleScriptCall::readFailureReason() const
{
    if (m_isJson)
        return m_userText;
    QStringList reasons;
    if (!m_transportError.isEmpty())
        reasons << m_transportError;
    const QString serverText = Kalvex::wholeUtf8Text(m_body).trimmed();
    if (!serverText.isEmpty())
        reasons << serverText;
    return reasons.isEmpty() ? tr("No reply came from the server.") : reasons.join(QLatin1Char('\n'));
}

void ConsoleScriptCall::showReadFailure(QWidget *parent, const QString &what,
                                        const QList<QWidget *> &views) const
{
    TARNCommon::showReadFailure(parent, tr("Error Getting Data"), what, readFailureReason(), views);
}
