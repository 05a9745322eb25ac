#include "RequestDescription.h"

#include "StatementSummary.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>

RequestDescription::RequestDescription(const FakeRequest &request, const QJsonObject &route)
{
    static const QRegularExpression number(QStringLiteral("\\d+"));
    QString path = request.path;
    path.replace(number, QStringLiteral("#"));
    QStringList parts{QString::fromLatin1(request.method), path};
    for (const char *matcher : {"form", "query"}) {
        const QJsonObject fixed = route.value(QLatin1String(matcher)).toObject();
        for (auto value = fixed.begin(); value != fixed.end(); ++value)
            parts << QStringLiteral("%1=%2").arg(value.key(), value.value().toString());
    }
    m_reads = request.method == "GET" || request.method == "HEAD" || route.value(QStringLiteral("reads")).toBool();

    // A remote query carries its statement in its signed form data.
    const QJsonObject data =
        QJsonDocument::fromJson(request.form().queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded).toUtf8())
            .object();
    const QString statement = data.value(QStringLiteral("queryString")).toString();
    if (!statement.isEmpty()) {
        const StatementSummary summary(statement);
        parts << summary.text();
        m_reads = summary.isQuery();
    }
    m_text = parts.join(QLatin1Char(' '));
}
