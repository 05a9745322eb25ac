// A source the URL check must judge: every way of making a URL from text outside the URL
// maker, each on a line that ends "// named", which the check must report, beside clean twins
// ending "// passes", which it must let pass. It is compiled by the check only, never built into
// a program.
#include "UrlMaker.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace {

void takesUrl(const QUrl &url)
{
    Q_UNUSED(url)
}

} // namespace

void plantedUrlsFromText(const QString &host, const QString &id, QByteArray encoded, char *buffer)
{
    QUrl url(QStringLiteral("https://%1/api/Notes/%2").arg(host, id)); // named
    QUrl fixedText(QStringLiteral("https://www.example.test/help")); // named
    QUrl copied = host; // named
    takesUrl(host); // named
    url = id; // named
    url.setUrl(host); // named
    url.setScheme(id); // named
    url.setAuthority(host); // named
    url.setUserInfo(id); // named
    url.setUserName(id); // named
    url.setPassword(id); // named
    url.setHost(host); // named
    url.setPath(QStringLiteral("/api/") + id); // named
    url.setQuery(QStringLiteral("id=") + id); // named
    url.setFragment(id); // named
    url = QUrl::fromEncoded(encoded); // named
    url = QUrl::fromUserInput(host); // named
    url = QUrl::fromUserInput(host, id); // named
    const QList<QUrl> listed = QUrl::fromStringList(QStringList{host}); // named
    url = url.resolved(id); // named
    QUrlQuery query(id); // named
    query.setQuery(id); // named
    QUrl fromBuffer(buffer); // named
    char array[] = "https://www.example.test/";
    QUrl fromArray(array); // named
    Q_UNUSED(copied)
    Q_UNUSED(listed)
    Q_UNUSED(fromBuffer)
    Q_UNUSED(fromArray)
    Q_UNUSED(fixedText)
}

void plantedUrlsMadeFromValues(const QString &host, const QString &id, const QString &path)
{
    QUrl fixed("https://www.example.test/help"); // passes
    QUrl made = Kalvex::UrlMaker("api/Notes").segment(id).onHost(host); // passes
    made.setPort(8443); // passes
    made.setQuery(QUrlQuery(made)); // passes
    const QUrl file = QUrl::fromLocalFile(path); // passes
    const QUrl next = made.resolved(Kalvex::UrlMaker().segment(id).onHost(host)); // passes
    const QUrl received = Kalvex::UrlMaker::received(path); // passes
    takesUrl(fixed); // passes
    Q_UNUSED(file)
    Q_UNUSED(next)
    Q_UNUSED(received)
}
