/*
 * Builds a request's stable name, its read or change mark and its printable target, all in the
 * constructor. The name joins method, path, the route's fixed values and any statement summary
 * with spaces; RequestFailurePlan compares it as exact text, so a change of format here stops
 * existing plans from matching.
 */
#include "RequestDescription.h"

#include "SentRecorder.h"
#include "StatementSummary.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

RequestDescription::RequestDescription(const FakeRequest &request, const QJsonObject &route)
{
    static const QRegularExpression number(QStringLiteral("\\d+"));
    QString path = request.path;
    // Each run of digits becomes one "#": "/venue/12/day7" is named "/venue/#/day#".
    path.replace(number, QStringLiteral("#"));
    QStringList parts{QString::fromLatin1(request.method), path};
    for (const char *matcher : {"form", "query"}) {
        const QJsonObject fixed = route.value(QLatin1String(matcher)).toObject();
        for (auto value = fixed.begin(); value != fixed.end(); ++value)
            parts << QStringLiteral("%1=%2").arg(value.key(), value.value().toString());
    }
    // A first judgement by method and route; a statement found below overrides it, even where the
    // route is marked "reads".
    m_reads = request.method == "GET" || request.method == "HEAD" || route.value(QStringLiteral("reads")).toBool();

    // A remote query carries its statement in its signed form data.
    const QJsonObject data =
        QJsonDocument::fromJson(request.form().queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded).toUtf8())
            .object();
    // Without form data that parses as a JSON object this is empty, and the name and mark stay as
    // they are.
    const QString statement = data.value(QStringLiteral("queryString")).toString();
    if (!statement.isEmpty()) {
        const StatementSummary summary(statement);
        parts << summary.text();
        m_reads = summary.isQuery();
    }
    m_text = parts.join(QLatin1Char(' '));

    QUrlQuery shown;
    for (const auto &item : request.query.queryItems(QUrl::FullyDecoded))
        shown.addQueryItem(item.first, SentRecorder::carriesSecret(item.first) ? QStringLiteral("(hidden)") : item.second);
    // Encoded, so that the target is one field of a line (a tab in the path is data).
    m_target = QString::fromLatin1(QUrl::toPercentEncoding(request.path, "/"));
    if (!shown.isEmpty())
        m_target += QLatin1Char('?') + shown.toString(QUrl::FullyEncoded);
}
