/*
 * Appends each recorded request to a file as one line of compact JSON, with the values of
 * secret-looking form fields hidden. The entry is built before the lock is taken, so threads wait
 * for each other only while writing.
 */
#include "SentRecorder.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

bool SentRecorder::carriesSecret(const QString &name)
{
    // Matches any part of the name in any case, so "apiKey" is hidden and "keyword" is as well.
    const QString lower = name.toLower();
    return lower.contains(QLatin1String("key")) || lower.contains(QLatin1String("signature"))
           || lower.contains(QLatin1String("token")) || lower.contains(QLatin1String("password"));
}

SentRecorder::SentRecorder(const QString &filePath) : m_filePath(filePath) {}

void SentRecorder::record(const QString &service, const FakeRequest &request)
{
    QJsonObject entry{{QStringLiteral("time"),
                       QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                      {QStringLiteral("service"), service},
                      {QStringLiteral("method"), QString::fromLatin1(request.method)},
                      {QStringLiteral("path"), request.path}};
    // The path as it came, each segment as encoded: a value sent as one segment with a "/" in it
    // is told from two segments.
    const int query = request.target.indexOf('?');
    // The query is cut off: "/a%2Fb?x=1" is kept as "/a%2Fb".
    entry.insert(QStringLiteral("encodedPath"), QString::fromLatin1(query < 0 ? request.target : request.target.left(query)));
    if (request.header("content-type").startsWith("application/x-www-form-urlencoded")) {
        QJsonObject form;
        const auto items = request.form().queryItems(QUrl::FullyDecoded);
        // A field name sent twice keeps only its last value, as insert overwrites.
        for (const auto &item : items)
            form.insert(item.first, carriesSecret(item.first) ? QStringLiteral("(hidden)") : item.second);
        entry.insert(QStringLiteral("form"), form);
    } else {
        entry.insert(QStringLiteral("body"), QString::fromUtf8(request.body));
    }
    QMutexLocker lock(&m_mutex);
    QFile file(m_filePath);
    if (file.open(QIODevice::Append | QIODevice::Text)) {
        // Set before the write, so a newly created file is limited to its owner before it holds an
        // entry.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
    }
}
