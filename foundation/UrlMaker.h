#pragma once

#include "ReadId.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace Kalvex {

// The program's one way to make a URL from values: its own fixed path steps, each value one
// percent-encoded path segment, values of a query as encoded items, a configured host set as
// a host. A value that would be a path step instead of a name ("." or "..", or nothing) refuses
// the URL, so a request never reaches another endpoint than the one it names.
class UrlMaker
{
public:
    // No path: a host's root.
    UrlMaker() = default;
    // Starts with the program's own fixed steps ("api/Notes"): text of the program, never a value.
    UrlMaker(const char *fixedSteps);

    // The program's own fixed steps, separated by "/"; a final "/" ends the path with one, and
    // an empty text adds none.
    UrlMaker &steps(const char *fixedSteps);
    // A value as one path segment: "/", "?", "#", "%", blanks and characters beyond ASCII in it
    // are percent-encoded, never separators. Refused when empty, "." or "..".
    UrlMaker &segment(const QString &value);
    UrlMaker &segment(ReadId number);
    // A key of an object in a storage bucket, as the storage's rules encode it: every
    // character outside A-Za-z0-9-_.~ percent-encoded. Refused when empty, "." or "..".
    UrlMaker &objectKey(const QString &key);
    // Ends the path with a "/" (a bucket's listing).
    UrlMaker &endWithSlash();
    // The path and query items of another maker after this one's; its refusal too.
    UrlMaker &append(const UrlMaker &rest);
    // A value as an encoded query item: "&", "=", "#", "+" and "%" in it are data, as a server
    // reads them.
    UrlMaker &query(const QString &name, const QString &value);
    UrlMaker &query(const QString &name, ReadId number);

    [[nodiscard]] bool refused() const { return !m_refusal.isEmpty(); }
    // Why the URL cannot be made; empty when it can.
    QString refusal() const { return m_refusal; }
    // The encoded path as it is sent ("/api/Notes/12"), the text a signature covers; empty for a
    // host's root.
    QString encodedPath() const;
    QUrlQuery queryItems() const { return m_query; }

    // The URL on a configured host ("host" or "host:port"), with the given scheme. An empty URL,
    // with the reason in refusalText, when a value was refused or the host is no host name.
    [[nodiscard]] QUrl onHost(const QString &hostAndPort, QString *refusalText = nullptr,
                              const QString &scheme = QStringLiteral("https")) const;
    // The URL below a configured web address (http or https, a host, maybe a path of its own).
    // An empty URL, with the reason in refusalText, as onHost.
    [[nodiscard]] QUrl below(const QString &address, QString *refusalText = nullptr) const;

    // Adds a value to a query or a form as onHost's query items are added: "%" and "+" in it
    // reach the server as written (QUrlQuery would take "%41" for an escape and leave "+",
    // which a form decoder reads as a blank); "&", "=" and "#" QUrlQuery encodes itself.
    static void addQueryItem(QUrlQuery &query, const QString &name, const QString &value);

    // URLs that are not made from values, read whole as they are:
    // a URL that a server sent, opened as it came (where it is opened, its scheme is checked);
    static QUrl received(const QString &text);
    // a URL that the user typed, with a scheme put before it where the caller found none;
    static QUrl typed(const QString &text, const QString &schemeToAdd = QString());
    // a resource of a rich-text document, by the name the document gives it.
    static QUrl documentResource(const QString &name);

private:
    void refuse(const QString &reason);
    void addSegment(const QString &value, const QByteArray &kept);
    // The URL's path and query on a URL that has its scheme and authority.
    QUrl withPathAndQuery(QUrl url, const QString &basePath, QString *refusalText) const;

    QStringList m_segments;
    QUrlQuery m_query;
    QString m_refusal;
};

} // namespace Kalvex
