#pragma once

#include <QHash>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QStringList>

class QNetworkReply;

// Parameters of one storage request: "verb", "bucket" and, for one object, "filename"; a
// listing that goes on after a key has that key as "marker".
using CloudRequestParameters = QHash<QString, QString>;

// An object-storage connection: lists a bucket and sends signed requests, one at a time,
// reporting failures through cloudError.
class QCloudConnection : public QObject
{
    Q_OBJECT

public:
    explicit QCloudConnection(QObject *parent = nullptr);

    // The object keys of a bucket in listing order; empty on error.
    [[nodiscard]] virtual QStringList getCloudDirContents(const QString &bucket) = 0;
    // Sends a prepared GET and waits until it has finished; the caller releases the reply.
    virtual QNetworkReply *sendGet(const QNetworkRequest &request) = 0;
    virtual QNetworkRequest prepareRequest(const CloudRequestParameters &parameters) = 0;

signals:
    void cloudError(const QString &errorText);
    void finished();
};
