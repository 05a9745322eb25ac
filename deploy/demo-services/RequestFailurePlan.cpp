/*
 * Decides for each request whether the plan file singles it out, and fills in either a failure or
 * a change to the healthy answer. The count of matching requests lasts between calls and is
 * guarded by the mutex, since servers answer on several threads.
 */
#include "RequestFailurePlan.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

bool RequestFailurePlan::failsNow(const QString &service, const QString &description, FakeReply *failure,
                                  ReplyMutation *mutation)
{
    QFile file(m_file);
    const QByteArray contents = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QMutexLocker lock(&m_mutex);
    // A missing or unreadable file counts as empty contents, so it too resets the count when a
    // request sees it.
    if (contents != m_contents) {
        m_contents = contents;
        m_seen = 0;
    }
    const QJsonObject plan = QJsonDocument::fromJson(contents).object();
    // Taken before the plan is matched, so a request the plan does not name updates it too.
    m_recordReplies = plan.value(QStringLiteral("recordReplies")).toBool();
    if (plan.isEmpty() || plan.value(QStringLiteral("service")).toString() != service
        || plan.value(QStringLiteral("request")).toString() != description)
        return false;
    const int occurrence = plan.value(QStringLiteral("occurrence")).toInt(1);
    // The count goes up first: with occurrence 2, the first match gives 1 and passes, the second
    // fails, the third passes again.
    if (++m_seen != occurrence && occurrence != 0)
        return false;
    const ReplyMutation changed = ReplyMutation::fromPlan(plan);
    if (mutation && !changed.isEmpty()) {
        *mutation = changed;
        return true;
    }
    if (plan.value(QStringLiteral("dropAnswer")).toBool()) {
        *failure = FakeReply::drop();
        return true;
    }
    *failure = FakeReply::withStatus(plan.value(QStringLiteral("status")).toInt(500),
                                     plan.value(QStringLiteral("text")).toString().toUtf8());
    const QString contentType = plan.value(QStringLiteral("contentType")).toString();
    // This replaces the headers, so it must come before the further ones are added.
    if (!contentType.isEmpty())
        failure->headers = {{"Content-Type", contentType.toUtf8()}};
    const QJsonObject headers = plan.value(QStringLiteral("headers")).toObject();
    for (auto header = headers.begin(); header != headers.end(); ++header)
        failure->withHeader(header.key().toLatin1(), header.value().toString().toLatin1());
    return true;
}

bool RequestFailurePlan::recordsReplies()
{
    QMutexLocker lock(&m_mutex);
    return m_recordReplies;
}
