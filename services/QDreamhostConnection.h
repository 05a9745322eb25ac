#pragma once

#include "QCloudConnection.h"

#include <QByteArray>

class QEventLoop;
class QNetworkReply;
class QXmlStreamReader;
class QNetworkAccessManager;
class QUrl;

// S3-compatible storage (DreamObjects) over HTTPS with query-string authentication, signature
// version 2: every request URL carries the access key id, an expiry time and the signature.
class QDreamhostConnection : public QCloudConnection
{
    Q_OBJECT

public:
    // Configuration keys: the provider's default endpoint and the storage time-out.
    static const char *const DefaultEndpointKey;
    static const char *const TimeoutKey;
    static const int DefaultTimeoutMs = 30000;

    // An empty endpoint host ("host" or "host:port") means the provider's default endpoint,
    // with which the bucket becomes part of the host name.
    QDreamhostConnection(const QByteArray &endpointHost, const QByteArray &accessKeyId,
                         const QByteArray &secretKey);
    ~QDreamhostConnection() override;

    // One listing request: at most the one reply's keys (the service sends up to 1000).
    [[nodiscard]] QStringList getCloudDirContents(const QString &bucket) override;
    // Every key of the bucket: the listing is continued after the last key of each reply
    // that says it is cut short, up to maxListingPages replies. Empty on error, a reply that
    // cannot be read whole among them.
    [[nodiscard]] QStringList getCompleteCloudDirContents(const QString &bucket);
    QNetworkReply *sendGet(const QNetworkRequest &request) override;
    QNetworkRequest prepareRequest(const CloudRequestParameters &parameters) override;
    // The object's size in bytes (it is downloaded and counted), or -1 on error.
    [[nodiscard]] virtual qint64 cloudFileSize(const QString &bucket, const QString &objectKey);

    // prepareRequest for a given current time in seconds since 1970-01-01 UTC. An object key
    // that cannot name an object ("." or "..") makes an empty request, with refusal saying why.
    QNetworkRequest prepareRequestAt(const CloudRequestParameters &parameters, qint64 nowSeconds,
                                     QString *refusal = nullptr) const;

    // A request that delivers no data for this long is given up.
    void setTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }
    int timeoutMs() const { return m_timeoutMs; }
    // No real bucket needs this many listing replies; a service that keeps saying "more"
    // is stopped here instead of being asked for ever.
    static const int DefaultMaxListingPages = 1000;
    void setMaxListingPages(int pages) { m_maxListingPages = pages; }
    bool usesVirtualHostAddressing() const { return m_virtualHostAddressing; }

private:
    // The request signed now; false, after cloudError, when it cannot be made.
    [[nodiscard]] bool prepareOrTell(const CloudRequestParameters &parameters, QNetworkRequest *request);
    // One reply of a listing.
    struct ListingPage
    {
        QStringList keys;
        bool truncated = false;
        QString nextMarker;
        // Why the reply could not be read whole; empty when it could.
        QString readError;
    };
    // Lists the keys after marker (all when empty); false after cloudError.
    [[nodiscard]] bool readListingPage(const QString &bucket, const QString &marker, ListingPage *page);
    // Waits for the reply; with byteCount the body is counted and dropped as it arrives, but
    // for its first bytes, kept in head where given.
    QNetworkReply *waitForReply(QNetworkReply *reply, qint64 *byteCount, QByteArray *head = nullptr);
    // Why a reply whose document is rooted at root is no listing; the <Error> document's code
    // and message where it is one.
    static QString notAListingText(const QString &root, const QString &errorCode,
                                   const QString &errorMessage);
    // What the service's <Error> document says, by its code and message.
    static QString errorDocumentText(const QString &errorCode, const QString &errorMessage);
    // Reads the code and message of an <Error> document, from just inside its root.
    static void readErrorDocument(QXmlStreamReader *xml, QString *errorCode, QString *errorMessage);
    // Why a reply that came without an error is not the object asked for (the service's
    // <Error> document, a web page), from its start; empty where it may be the object.
    static QString notAnObjectText(const QNetworkReply *reply, const QByteArray &head);
    // The reply's error text without the signed URL or the storage host.
    QString errorTextOf(QNetworkReply *reply) const;

    QNetworkAccessManager *m_manager = nullptr;
    QByteArray m_endpointHost;
    QByteArray m_accessKeyId;
    QByteArray m_secretKey;
    bool m_virtualHostAddressing = false;
    QEventLoop *m_waitLoop = nullptr;
    int m_timeoutMs = DefaultTimeoutMs;
    bool m_lastRequestTimedOut = false;
    int m_maxListingPages = DefaultMaxListingPages;
};
