#include "QDreamhostConnection.h"

#include "CommandInputGuard.h"
#include "DeploymentConfig.h"
#include "HmacSHA.h"
#include "HttpRequestRunner.h"
#include "UrlMaker.h"

#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrlQuery>
#include <QXmlStreamReader>

const char *const QDreamhostConnection::DefaultEndpointKey = "storage/defaultEndpoint";
const char *const QDreamhostConnection::TimeoutKey = "storage/timeoutMs";

namespace {

// A signed URL is valid for this many seconds.
const qint64 SignatureLifetimeSeconds = 200;
// What a counted body keeps of its start: enough for the service's <Error> document.
const int KeptHeadBytes = 4096;

// The URL as it may appear in a log line or an error text: no host, no signed query.
QString redactedUrlText(const QUrl &url)
{
    return QStringLiteral("%1://(hidden)%2").arg(url.scheme(), url.path());
}

} // namespace

QDreamhostConnection::QDreamhostConnection(const QByteArray &endpointHost,
                                           const QByteArray &accessKeyId,
                                           const QByteArray &secretKey)
    : QCloudConnection(nullptr)
    , m_accessKeyId(accessKeyId)
    , m_secretKey(secretKey)
{
    const DeploymentConfig &config = DeploymentConfig::instance();
    const QByteArray defaultEndpoint = config.value(QLatin1String(DefaultEndpointKey)).toUtf8();
    m_endpointHost = endpointHost.isEmpty() ? defaultEndpoint : endpointHost;
    m_virtualHostAddressing = !defaultEndpoint.isEmpty() && m_endpointHost == defaultEndpoint;

    bool valid = false;
    const int configuredTimeout = config.value(QLatin1String(TimeoutKey)).toInt(&valid);
    if (valid && configuredTimeout > 0)
        m_timeoutMs = configuredTimeout;

    m_manager = new QNetworkAccessManager(this);
}

QDreamhostConnection::~QDreamhostConnection()
{
    if (m_waitLoop) {
        m_waitLoop->quit();
        m_waitLoop->deleteLater();
        m_waitLoop = nullptr;
    }
    m_manager->deleteLater();
}

QNetworkRequest QDreamhostConnection::prepareRequest(const CloudRequestParameters &parameters)
{
    return prepareRequestAt(parameters, QDateTime::currentMSecsSinceEpoch() / 1000);
}

bool QDreamhostConnection::prepareOrTell(const CloudRequestParameters &parameters, QNetworkRequest *request)
{
    QString refusal;
    *request = prepareRequestAt(parameters, QDateTime::currentMSecsSinceEpoch() / 1000, &refusal);
    if (refusal.isEmpty())
        return true;
    emit cloudError(refusal);
    return false;
}

QNetworkRequest QDreamhostConnection::prepareRequestAt(const CloudRequestParameters &parameters,
                                                       qint64 nowSeconds, QString *refusal) const
{
    const QByteArray expires = QByteArray::number(nowSeconds + SignatureLifetimeSeconds);
    // The object's key, encoded as the storage's rules say, is the path that is sent and, after
    // the bucket, the resource that is signed.
    Kalvex::UrlMaker path;
    Kalvex::UrlMaker resource;
    QString host = QString::fromUtf8(m_endpointHost);
    const QString bucket = parameters.value(QStringLiteral("bucket"));
    if (!bucket.isEmpty()) {
        resource.objectKey(bucket);
        if (m_virtualHostAddressing)
            host = bucket + QLatin1Char('.') + host;
    }
    if (!bucket.isEmpty() && parameters.contains(QStringLiteral("filename"))) {
        const QString objectKey = parameters.value(QStringLiteral("filename"));
        path.objectKey(objectKey);
        resource.objectKey(objectKey);
    } else {
        path.endWithSlash();
        resource.endWithSlash();
    }

    // Verb, empty Content-MD5 and Content-Type, Expires, then the resource.
    const QByteArray stringToSign = parameters.value(QStringLiteral("verb")).toLatin1() + "\n"
                                    + "\n\n" + expires + "\n" + resource.encodedPath().toLatin1();
    QByteArray signature = HmacSHA::hash(stringToSign, m_secretKey);
    signature.replace("/", "%2F");
    signature.replace("+", "%2B");

    // QUrlQuery keeps the escapes of the signature as they are instead of encoding them again.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("AWSAccessKeyId"), QString::fromLatin1(m_accessKeyId));
    query.addQueryItem(QStringLiteral("Signature"), QString::fromLatin1(signature));
    query.addQueryItem(QStringLiteral("Expires"), QString::fromLatin1(expires));
    // Where a listing goes on; not part of the signed resource.
    if (parameters.contains(QStringLiteral("marker")))
        Kalvex::UrlMaker::addQueryItem(query, QStringLiteral("marker"), parameters.value(QStringLiteral("marker")));

    QString refused;
    QUrl url = path.onHost(host, &refused);
    if (url.isEmpty()) {
        if (refusal)
            *refusal = refused;
        return QNetworkRequest();
    }
    url.setQuery(query);
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);

    qDebug().noquote() << QStringLiteral("request url is ") + redactedUrlText(url);
    return request;
}

QNetworkReply *QDreamhostConnection::sendGet(const QNetworkRequest &request)
{
    return waitForReply(m_manager->get(request), nullptr);
}

QNetworkReply *QDreamhostConnection::waitForReply(QNetworkReply *reply, qint64 *byteCount,
                                                  QByteArray *head)
{
    m_lastRequestTimedOut = false;
    m_waitLoop = new QEventLoop;
    connect(reply, &QNetworkReply::finished, m_waitLoop, &QEventLoop::quit);

    // The time-out counts from the last data received, so a large object that keeps arriving
    // is not cut off, while a silent service is.
    QTimer idleTimer;
    idleTimer.setSingleShot(true);
    connect(&idleTimer, &QTimer::timeout, reply, [this, reply]() {
        m_lastRequestTimedOut = true;
        reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, &idleTimer,
            [&idleTimer]() { idleTimer.start(); });

    // Counting as the data arrives keeps a backup of several GiB out of memory.
    QMetaObject::Connection counting;
    const auto count = [byteCount, head](const QByteArray &data) {
        *byteCount += data.size();
        if (head && head->size() < KeptHeadBytes)
            head->append(data.left(KeptHeadBytes - head->size()));
    };
    if (byteCount) {
        *byteCount = 0;
        counting = connect(reply, &QIODevice::readyRead, reply,
                           [reply, count]() { count(reply->readAll()); });
    }

    idleTimer.start(m_timeoutMs);
    if (!reply->isFinished()) {
        // The wait lets events through; user input must not start a second command in it.
        const Kalvex::CommandInputGuard oneCommandAtATime;
        m_waitLoop->exec();
    }
    idleTimer.stop();

    if (byteCount) {
        disconnect(counting);
        if (reply->isOpen())
            count(reply->readAll());
    }
    if (m_waitLoop) {
        m_waitLoop->deleteLater();
        m_waitLoop = nullptr;
    }
    return reply;
}

QString QDreamhostConnection::errorTextOf(QNetworkReply *reply) const
{
    if (m_lastRequestTimedOut)
        return QStringLiteral("The storage service sent nothing for %1 ms; the request was "
                              "given up.")
            .arg(m_timeoutMs);
    // Qt takes a redirect for a success; the storage's answer to a request is never one. Where
    // it was sent stays out: the address carries the signature.
    if (reply->error() == QNetworkReply::NoError)
        return Kalvex::httpStatusText(reply) + QLatin1Char('\n')
               + tr("The storage service sent the request on to another address instead of answering it.");
    // Qt's text names the whole URL, which carries the access key id and the signature.
    static const QRegularExpression urlPattern(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://\\S+"));
    QString text = reply->errorString();
    text.replace(urlPattern, redactedUrlText(reply->url()));
    const QString host = reply->url().host();
    if (!host.isEmpty())
        text.replace(host, QStringLiteral("(hidden)"));
    // Qt's text gives the reason phrase at most; the status says what the storage answered.
    const QString status = Kalvex::httpStatusText(reply);
    return status.isEmpty() ? text : status + QLatin1Char('\n') + text;
}

bool QDreamhostConnection::readListingPage(const QString &bucket, const QString &marker,
                                           ListingPage *page)
{
    CloudRequestParameters parameters{{QStringLiteral("verb"), QStringLiteral("GET")},
                                      {QStringLiteral("bucket"), bucket}};
    if (!marker.isEmpty())
        parameters.insert(QStringLiteral("marker"), marker);
    QNetworkRequest request;
    if (!prepareOrTell(parameters, &request))
        return false;
    QNetworkReply *reply = sendGet(request);
    if (reply->error() != QNetworkReply::NoError || !Kalvex::notSuccessText(reply).isEmpty()) {
        const QString text = errorTextOf(reply);
        reply->deleteLater();
        emit cloudError(text);
        return false;
    }

    const QByteArray body = reply->readAll();
    reply->deleteLater();

    // A malformed listing ends the parse with the keys read so far; the caller decides what
    // a reply that was not read whole is worth.
    QXmlStreamReader xml(body);
    QString root;
    QString errorCode;
    QString errorMessage;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QStringRef name = xml.name();
        if (root.isEmpty()) {
            root = name.toString();
            // Anything but a listing (the service's <Error> page, a sign-in page) holds no
            // keys: read as a listing it would pass for an empty bucket.
            if (root != QLatin1String("ListBucketResult") && root != QLatin1String("Error"))
                break;
            if (root == QLatin1String("ListBucketResult"))
                continue;
        }
        if (root == QLatin1String("Error")) {
            readErrorDocument(&xml, &errorCode, &errorMessage);
            break;
        }
        if (name == QLatin1String("Key")) {
            const QString key = xml.readElementText();
            // A key element cut off by the error is only the start of a name.
            if (!xml.hasError())
                page->keys.append(key);
        } else if (name == QLatin1String("IsTruncated")) {
            const QString flag = xml.readElementText();
            page->truncated = !xml.hasError() && flag == QLatin1String("true");
        } else if (name == QLatin1String("NextMarker")) {
            const QString next = xml.readElementText();
            if (!xml.hasError())
                page->nextMarker = next;
        }
    }
    // A reply that breaks off before its first element is one that could not be read whole.
    const bool brokeOffBeforeRoot = root.isEmpty() && xml.hasError();
    if (root != QLatin1String("ListBucketResult") && !brokeOffBeforeRoot) {
        emit cloudError(notAListingText(root, errorCode, errorMessage));
        return false;
    }
    if (xml.hasError())
        page->readError = xml.errorString();
    return true;
}

QString QDreamhostConnection::notAListingText(const QString &root, const QString &errorCode,
                                              const QString &errorMessage)
{
    if (root == QLatin1String("Error"))
        return errorDocumentText(errorCode, errorMessage);
    return tr("The storage service answered with something that is not a listing of the "
              "backups.");
}

QString QDreamhostConnection::errorDocumentText(const QString &errorCode, const QString &errorMessage)
{
    const QStringList parts = QStringList{errorCode.trimmed(), errorMessage.trimmed()};
    QStringList given;
    for (const QString &part : parts)
        if (!part.isEmpty())
            given << part;
    return given.isEmpty()
               ? tr("The storage service answered with an error, without saying which.")
               : tr("The storage service answered with an error: %1").arg(given.join(QStringLiteral(": ")));
}

void QDreamhostConnection::readErrorDocument(QXmlStreamReader *xml, QString *errorCode,
                                             QString *errorMessage)
{
    while (!xml->atEnd()) {
        xml->readNext();
        if (!xml->isStartElement())
            continue;
        if (xml->name() == QLatin1String("Code"))
            *errorCode = xml->readElementText();
        else if (xml->name() == QLatin1String("Message"))
            *errorMessage = xml->readElementText();
    }
}

QString QDreamhostConnection::notAnObjectText(const QNetworkReply *reply, const QByteArray &head)
{
    QXmlStreamReader xml(head);
    while (!xml.atEnd() && !xml.isStartElement())
        xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("Error")) {
        QString errorCode;
        QString errorMessage;
        readErrorDocument(&xml, &errorCode, &errorMessage);
        return errorDocumentText(errorCode, errorMessage);
    }
    // A backup is never a web page: a page in its place is one of a sign-in or a proxy.
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    if (type.section(QLatin1Char(';'), 0, 0).trimmed().compare(QLatin1String("text/html"), Qt::CaseInsensitive) == 0)
        return tr("The storage service answered with a web page, not the backup.");
    return QString();
}

QStringList QDreamhostConnection::getCloudDirContents(const QString &bucket)
{
    ListingPage page;
    if (!readListingPage(bucket, QString(), &page))
        return QStringList();
    emit finished();
    return page.keys;
}

QStringList QDreamhostConnection::getCompleteCloudDirContents(const QString &bucket)
{
    QStringList keys;
    QString marker;
    for (int pages = 0;; ++pages) {
        if (pages == m_maxListingPages) {
            emit cloudError(tr("The storage listing still went on after %1 replies (%2 names); "
                               "it was stopped.")
                                .arg(QString::number(m_maxListingPages),
                                     QString::number(keys.size())));
            return QStringList();
        }
        ListingPage page;
        if (!readListingPage(bucket, marker, &page))
            return QStringList();
        // A reply that breaks off says nothing reliable about what follows it: taking it as
        // the last one would pass a part of the bucket off as the whole.
        if (!page.readError.isEmpty()) {
            emit cloudError(tr("A storage listing reply could not be read whole (%1); the "
                               "listing was stopped after %2 names.")
                                .arg(page.readError,
                                     QString::number(keys.size() + page.keys.size())));
            return QStringList();
        }
        keys += page.keys;
        if (!page.truncated)
            break;
        // The service names where to go on only for some listings; else the last key does.
        const QString next = page.nextMarker.isEmpty() && !page.keys.isEmpty()
                                 ? page.keys.constLast()
                                 : page.nextMarker;
        // A cut-short reply that does not move on would be asked for again and again.
        if (next.isEmpty() || next == marker) {
            emit cloudError(tr("The storage listing was cut short without saying where it "
                               "goes on; %1 names were read.")
                                .arg(keys.size()));
            return QStringList();
        }
        marker = next;
    }
    emit finished();
    return keys;
}

qint64 QDreamhostConnection::cloudFileSize(const QString &bucket, const QString &objectKey)
{
    QNetworkRequest request;
    if (!prepareOrTell({{QStringLiteral("verb"), QStringLiteral("GET")},
                        {QStringLiteral("bucket"), bucket},
                        {QStringLiteral("filename"), objectKey}},
                       &request))
        return -1;
    qint64 size = 0;
    QByteArray head;
    QNetworkReply *reply = waitForReply(m_manager->get(request), &size, &head);
    // A reply with status 200 may still hold the service's <Error> document or a sign-in
    // page: its length is no size of the backup.
    const QString text = reply->error() != QNetworkReply::NoError || !Kalvex::notSuccessText(reply).isEmpty()
                             ? errorTextOf(reply)
                             : notAnObjectText(reply, head);
    reply->deleteLater();
    if (!text.isEmpty()) {
        emit cloudError(text);
        return -1;
    }
    return size;
}
