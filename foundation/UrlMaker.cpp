/*
 * Collects encoded path segments, query items and at most one refusal through chained calls, then
 * turns them into a QUrl. Values are encoded as they are added, so the segments can be joined with
 * "/" without further escaping. A refused value does not break the chain: onHost and below first
 * check their host or address, then withPathAndQuery gives an empty URL with the reason.
 */
#include "UrlMaker.h"

#include "IdOut.h"

#include <QRegularExpression>

namespace Kalvex {

namespace {

// The characters a segment keeps as they are besides the unreserved ones: a time such as
// "2024-03-04 23:00:00" is sent as it always was. The sub-delimiters ("+", "=", "&"...) are
// encoded, as the ids that could hold them always were; the server reads them alike.
const char *const PathCharacters = ":@";

QString escapedQueryText(const QString &text)
{
    QString escaped = text;
    // The percent sign goes first: "50%+a" becomes "50%25+a", then "50%25%2Ba". The other way
    // round, the "%" of "%2B" would be escaped again.
    escaped.replace(QLatin1Char('%'), QLatin1String("%25"));
    escaped.replace(QLatin1Char('+'), QLatin1String("%2B"));
    return escaped;
}

// "host" or "host:port", an IPv6 address in brackets; false for anything else (a scheme, a
// path, a user, a port that is no port).
bool splitHost(const QString &text, QString *host, int *port)
{
    *port = -1;
    // What follows the host, with its colon: "[::1]:8080" gives the host "[::1]" and the rest
    // ":8080". The colons inside the brackets are not searched.
    QString rest;
    if (text.startsWith(QLatin1Char('['))) {
        const int close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        *host = text.left(close + 1);
        rest = text.mid(close + 1);
    } else {
        const int colon = text.indexOf(QLatin1Char(':'));
        *host = colon < 0 ? text : text.left(colon);
        rest = colon < 0 ? QString() : text.mid(colon);
    }
    if (rest.isEmpty())
        return !host->isEmpty();
    // Five digits at most keep toInt from overflowing; the range check below then drops 0 and
    // 65536 to 99999.
    static const QRegularExpression portPattern(QStringLiteral("^:([0-9]{1,5})$"));
    const QRegularExpressionMatch match = portPattern.match(rest);
    if (!match.hasMatch())
        return false;
    *port = match.captured(1).toInt();
    return !host->isEmpty() && *port > 0 && *port <= 65535;
}

void setRefusal(QString *refusalText, const QString &text)
{
    if (refusalText)
        *refusalText = text;
}

} // namespace

UrlMaker::UrlMaker(const char *fixedSteps)
{
    steps(fixedSteps);
}

UrlMaker &UrlMaker::steps(const char *fixedSteps)
{
    if (!fixedSteps)
        return *this;
    QString text = QString::fromUtf8(fixedSteps);
    if (text.startsWith(QLatin1Char('/')))
        text.remove(0, 1);
    if (text.isEmpty())
        return *this;
    // A final "/" leaves an empty last part: "api/Notes/" gives "api", "Notes" and "", joined
    // again as "/api/Notes/".
    for (const QString &step : text.split(QLatin1Char('/')))
        m_segments.append(QString::fromLatin1(QUrl::toPercentEncoding(step, PathCharacters)));
    return *this;
}

void UrlMaker::refuse(const QString &reason)
{
    // The first reason stands; later ones in the chain are dropped.
    if (!refused())
        m_refusal = reason;
}

void UrlMaker::addSegment(const QString &value, const QByteArray &kept)
{
    // An empty segment would turn "/api/Notes/12" into "/api/Notes/", another address.
    if (value.isEmpty()) {
        refuse(QStringLiteral("An id is missing: nothing was asked for."));
        return;
    }
    // Percent-encoded, a dot is still a dot to the server: the segment would be a step up or
    // a step nowhere, and the request would name another endpoint.
    if (value == QLatin1String(".") || value == QLatin1String("..")) {
        refuse(QStringLiteral("\"%1\" is not an id: nothing was asked for.").arg(value));
        return;
    }
    m_segments.append(QString::fromLatin1(QUrl::toPercentEncoding(value, kept)));
}

UrlMaker &UrlMaker::segment(const QString &value)
{
    addSegment(value, PathCharacters);
    return *this;
}

UrlMaker &UrlMaker::segment(ReadId number)
{
    addSegment(IdOut::text(number), QByteArray());
    return *this;
}

UrlMaker &UrlMaker::objectKey(const QString &key)
{
    addSegment(key, QByteArray());
    return *this;
}

UrlMaker &UrlMaker::endWithSlash()
{
    // Appended directly, because addSegment refuses an empty value. It belongs last: a segment
    // added after it would follow a double slash.
    m_segments.append(QString());
    return *this;
}

UrlMaker &UrlMaker::append(const UrlMaker &rest)
{
    m_segments += rest.m_segments;
    // The items as they are encoded: QUrlQuery takes their escapes as escapes again.
    const auto items = rest.m_query.queryItems(QUrl::FullyEncoded);
    for (const auto &item : items)
        m_query.addQueryItem(item.first, item.second);
    if (rest.refused())
        refuse(rest.m_refusal);
    return *this;
}

UrlMaker &UrlMaker::query(const QString &name, const QString &value)
{
    addQueryItem(m_query, name, value);
    return *this;
}

UrlMaker &UrlMaker::query(const QString &name, ReadId number)
{
    return query(name, IdOut::text(number));
}

// Does not look at the refusal: a refused value is simply absent from this path, so a caller that
// uses the path alone asks refused() first.
QString UrlMaker::encodedPath() const
{
    if (m_segments.isEmpty())
        return QString();
    return QLatin1Char('/') + m_segments.join(QLatin1Char('/'));
}

QUrl UrlMaker::withPathAndQuery(QUrl url, const QString &basePath, QString *refusalText) const
{
    if (refused()) {
        setRefusal(refusalText, m_refusal);
        return QUrl();
    }
    const QString path = encodedPath();
    if (!path.isEmpty()) {
        QString base = basePath;
        // The path brings its own leading slash: "/svc/" and "/api" make "/svc/api".
        if (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        // Both parts are encoded already. The default mode would take "%" literally and turn "%2F"
        // into "%252F".
        url.setPath(base + path, QUrl::StrictMode);
    }
    if (!m_query.isEmpty())
        url.setQuery(m_query);
    return url;
}

QUrl UrlMaker::onHost(const QString &hostAndPort, QString *refusalText, const QString &scheme) const
{
    QString host;
    int port = -1;
    QUrl url;
    url.setScheme(scheme);
    if (splitHost(hostAndPort, &host, &port)) {
        url.setHost(host, QUrl::StrictMode);
        url.setPort(port);
    }
    // Catches a failed split, which leaves the host unset, and a host that setHost rejects, such
    // as "h/path".
    if (!url.isValid() || url.host().isEmpty()) {
        setRefusal(refusalText, QStringLiteral("The host \"%1\" is no host name (with its port).").arg(hostAndPort));
        return QUrl();
    }
    return withPathAndQuery(url, QString(), refusalText);
}

QUrl UrlMaker::below(const QString &address, QString *refusalText) const
{
    QUrl base(address, QUrl::StrictMode);
    const QString scheme = base.scheme().toLower();
    // A query here would be replaced by the maker's own items, and a fragment would end up behind
    // the added path.
    if (!base.isValid() || base.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) || base.hasQuery()
        || base.hasFragment()) {
        setRefusal(refusalText, QStringLiteral("The address \"%1\" is no web address.").arg(address));
        return QUrl();
    }
    return withPathAndQuery(base, base.path(QUrl::FullyEncoded), refusalText);
}

void UrlMaker::addQueryItem(QUrlQuery &query, const QString &name, const QString &value)
{
    query.addQueryItem(escapedQueryText(name), escapedQueryText(value));
}

QUrl UrlMaker::received(const QString &text)
{
    return QUrl(text, QUrl::TolerantMode);
}

QUrl UrlMaker::typed(const QString &text, const QString &schemeToAdd)
{
    return QUrl(schemeToAdd.isEmpty() ? text : schemeToAdd + QStringLiteral("://") + text, QUrl::TolerantMode);
}

QUrl UrlMaker::documentResource(const QString &name)
{
    return QUrl(name);
}

} // namespace Kalvex
