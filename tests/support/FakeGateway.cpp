/*
 * Answers campaign requests on a fake server from replies scripted per action, and logs the posted
 * forms for tests to read back. One mutex guards both the scripts and the log, so a request and a
 * test's call cannot interleave.
 */
#include "FakeGateway.h"

const QString FakeGateway::CampaignPath =
    QStringLiteral("/Gateway_Utils/sendgrid/email_campaign_support.php");

FakeGateway::FakeGateway(FakeHttpServer *server) : m_server(server)
{
    // The handler captures this object, so it must outlive the requests the server passes to it.
    m_server->setHandler([this](const FakeRequest &request) { return answer(request); });
}

void FakeGateway::script(const QString &action, const QList<FakeReply> &replies)
{
    QMutexLocker lock(&m_mutex);
    // Replaces what is left of an earlier script for the action.
    m_replies[action] = replies;
}

QStringList FakeGateway::actions() const
{
    QMutexLocker lock(&m_mutex);
    QStringList names;
    for (const QUrlQuery &form : m_forms)
        names.append(form.queryItemValue(QStringLiteral("action")));
    return names;
}

QList<QUrlQuery> FakeGateway::forms(const QString &action) const
{
    QMutexLocker lock(&m_mutex);
    QList<QUrlQuery> found;
    for (const QUrlQuery &form : m_forms)
        if (form.queryItemValue(QStringLiteral("action")) == action)
            found.append(form);
    return found;
}

QJsonDocument FakeGateway::data(const QUrlQuery &form)
{
    return QJsonDocument::fromJson(form.queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded).toUtf8());
}

FakeReply FakeGateway::answer(const FakeRequest &request)
{
    QMutexLocker lock(&m_mutex);
    if (request.path != CampaignPath)
        return FakeReply::withStatus(404);
    const QUrlQuery form = request.form();
    m_forms.append(form);
    // An action without a script gets an empty list here, and so the 500 below.
    QList<FakeReply> &replies = m_replies[form.queryItemValue(QStringLiteral("action"))];
    if (replies.isEmpty())
        return FakeReply::withStatus(500, "no reply scripted");
    // The last reply stays and repeats: with A and B scripted, three calls get A, B, B.
    return replies.size() > 1 ? replies.takeFirst() : replies.first();
}
