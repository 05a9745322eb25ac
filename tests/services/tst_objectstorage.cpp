#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "HmacSHA.h"
#include "QDreamhostConnection.h"
#include "TARNBackupProcess.h"
#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <functional>
#include <QMessageAuthenticationCode>
#include <QtTest>

#include <type_traits>

Q_DECLARE_METATYPE(FakeReply)

namespace {

const char *const AccessKeyId = "AKIAIOSFODNN7EXAMPLE";
const char *const SecretKey = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";
const char *const Bucket = "tarn-backups";

const QByteArray Listing =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<ListBucketResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">"
    "<Name>tarn-backups</Name><Prefix></Prefix><MaxKeys>1000</MaxKeys>"
    "<IsTruncated>false</IsTruncated>"
    "<Contents><Key>tarn_bounceland_202401011200</Key><Size>5000</Size>"
    "<Owner><ID>owner</ID><DisplayName>tarn</DisplayName></Owner></Contents>"
    "<Contents><Key>tarn_bounceland_202401021200</Key><Size>6000</Size></Contents>"
    "<Contents><Key>tarn_jumpzone_202312311200</Key><Size>7000</Size></Contents>"
    "</ListBucketResult>";

const QByteArray EmptyListing =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<ListBucketResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">"
    "<Name>tarn-backups</Name><IsTruncated>false</IsTruncated></ListBucketResult>";

const QByteArray AccessDenied =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Error><Code>SignatureDoesNotMatch</Code><Message>The request signature we calculated "
    "does not match the signature you provided.</Message></Error>";

// One reply of a listing that may be cut short.
QByteArray listingPage(const QStringList &keys, bool truncated, const QString &nextMarker = QString())
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<ListBucketResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">"
                     "<Name>tarn-backups</Name><MaxKeys>1000</MaxKeys><IsTruncated>";
    xml += truncated ? "true" : "false";
    xml += "</IsTruncated>";
    if (!nextMarker.isEmpty())
        xml += "<NextMarker>" + nextMarker.toHtmlEscaped().toUtf8() + "</NextMarker>";
    for (const QString &key : keys)
        xml += "<Contents><Key>" + key.toHtmlEscaped().toUtf8() + "</Key><Size>1</Size></Contents>";
    return xml + "</ListBucketResult>";
}

// A bucket served in replies of pageSize keys, each going on after the marker it is given,
// the way the storage service does.
std::function<FakeReply(const FakeRequest &)> pagedBucket(const QStringList &keys, int pageSize,
                                                          bool namesNextMarker)
{
    return [keys, pageSize, namesNextMarker](const FakeRequest &request) {
        const QString marker = request.query.queryItemValue(QStringLiteral("marker"), QUrl::FullyDecoded);
        int first = 0;
        while (!marker.isEmpty() && first < keys.size() && keys.at(first) <= marker)
            ++first;
        const QStringList page = keys.mid(first, pageSize);
        const bool truncated = first + pageSize < keys.size();
        return FakeReply::ok(listingPage(page, truncated,
                                         truncated && namesNextMarker ? page.last() : QString()),
                             "application/xml");
    };
}

QStringList sortedKeys(int count)
{
    QStringList keys;
    for (int i = 0; i < count; ++i)
        keys.append(QStringLiteral("tarn_venue%1 a+b&c=d_202401011200.sql.gz").arg(i, 4, 10, QLatin1Char('0')));
    return keys;
}

// What the storage service checks: the signature of the string to sign for the received
// Expires value and resource.
QByteArray serviceSignature(const FakeRequest &request, const QByteArray &resource)
{
    const QByteArray expires = request.query.queryItemValue(QStringLiteral("Expires")).toLatin1();
    return QMessageAuthenticationCode::hash("GET\n\n\n" + expires + "\n" + resource, SecretKey,
                                            QCryptographicHash::Sha1)
        .toBase64();
}

} // namespace

// The S3 client (query-string signature version 2) and the backup processes over it.
class TestObjectStorage : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void hmacMatchesReferenceVectors_data();
    void hmacMatchesReferenceVectors();
    void signedUrlOfFixedInputs_data();
    void signedUrlOfFixedInputs();
    void listingReadsTheKeys();
    void emptyListing();
    void malformedListingKeepsKeysReadSoFar();
    void errorReplyEmitsCloudErrorWithoutSecrets();
    void objectSizeCountsTheBody();
    void objectSizeOfUnknownObject();
    void objectKeysAreEncodedAndSigned_data();
    void objectKeysAreEncodedAndSigned();
    void objectSizeOfReplyThatIsNoObject_data();
    void objectSizeOfReplyThatIsNoObject();
    void silentServiceTimesOut();
    void completeListingFollowsTheContinuation_data();
    void completeListingFollowsTheContinuation();
    void singleListingMakesOneRequest();
    void listingThatNeverEnds_data();
    void listingThatNeverEnds();
    void listingIsStoppedAtTheCap();
    void listingReplyThatBreaksOffIsAnError_data();
    void listingReplyThatBreaksOffIsAnError();
    void replyThatIsNoListingIsAnError_data();
    void replyThatIsNoListingIsAnError();

    void backupListing();
    void backupListingIsComplete();
    void backupListingErrorFinishesBeforeReturning();
    void backupSizeOfUnknownObject();
    void missingStorageSettingIsNamed();

private:
    QDreamhostConnection *newConnection(const QByteArray &endpoint);
    // Lists the whole bucket where that must fail: checks that it gave no names, no
    // finished() and one cloudError after the given number of requests; the error's text.
    QString failedCompleteListing(int requests);

    FakeHttpServer m_server;
};

void TestObjectStorage::init()
{
    m_server.reset();
    DeploymentConfig &config = DeploymentConfig::instance();
    config.clear();
    config.setValue(QLatin1String(QDreamhostConnection::DefaultEndpointKey),
                    QStringLiteral("objects.example.test"));
    config.setValue(QLatin1String(TARNBackupProcess::EndpointKey), m_server.hostAndPort());
    config.setValue(QLatin1String(TARNBackupProcess::BucketKey), QLatin1String(Bucket));
    config.setValue(QLatin1String(TARNBackupProcess::AccessKeyIdKey), QLatin1String(AccessKeyId));
    config.setValue(QLatin1String(TARNBackupProcess::SecretKeyKey), QLatin1String(SecretKey));
}

QDreamhostConnection *TestObjectStorage::newConnection(const QByteArray &endpoint)
{
    return new QDreamhostConnection(endpoint, AccessKeyId, SecretKey);
}

QString TestObjectStorage::failedCompleteListing(int requests)
{
    QScopedPointer<QDreamhostConnection> connection(newConnection(m_server.hostAndPort().toUtf8()));
    QSignalSpy finished(connection.data(), &QCloudConnection::finished);
    QSignalSpy errors(connection.data(), &QCloudConnection::cloudError);
    const QStringList names = connection->getCompleteCloudDirContents(QLatin1String(Bucket));
    if (!names.isEmpty())
        return QStringLiteral("(%1 names listed)").arg(names.size());
    if (m_server.requestCount() != requests)
        return QStringLiteral("(%1 requests made)").arg(m_server.requestCount());
    if (finished.count() != 0 || errors.count() != 1)
        return QStringLiteral("(%1 finished, %2 errors)").arg(finished.count()).arg(errors.count());
    return errors.at(0).at(0).toString();
}

void TestObjectStorage::hmacMatchesReferenceVectors_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("expected");
    // RFC 2202 test cases 1, 2 and 6 (the last with a key longer than the block).
    QTest::newRow("short key") << QByteArray(20, '\x0b') << QByteArray("Hi There")
                               << QByteArray("thcxhlUFcmTii8C2+zeMjvFGvgA=");
    QTest::newRow("text key") << QByteArray("Jefe")
                              << QByteArray("what do ya want for nothing?")
                              << QByteArray("7/zfauXrL6LSdBbV8YTfnCWafHk=");
    QTest::newRow("key over 64 bytes")
        << QByteArray(80, '\xaa')
        << QByteArray("Test Using Larger Than Block-Size Key - Hash Key First")
        << QByteArray("qkrl4VJy0A6VcFY3zoo7Ve1AIRI=");
}

void TestObjectStorage::hmacMatchesReferenceVectors()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, expected);
    QCOMPARE(HmacSHA::hash(message, key), expected);
}

void TestObjectStorage::signedUrlOfFixedInputs_data()
{
    QTest::addColumn<QByteArray>("endpoint");
    QTest::addColumn<QString>("objectKey");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<QString>("expectedUrl");
    // Signatures computed outside the program from the S3 version 2 string to sign.
    QTest::newRow("listing, own endpoint")
        << QByteArray("storage.example.test:8443") << QString() << qint64(1700000000)
        << QStringLiteral("https://storage.example.test:8443/?AWSAccessKeyId=AKIAIOSFODNN7EXAMPLE"
                          "&Signature=fJ2g9K3ol1TKUoazO6u1DitilpQ%3D&Expires=1700000200");
    QTest::newRow("object, own endpoint, escapes kept once")
        << QByteArray("storage.example.test:8443") << QStringLiteral("tarn_venue_202401011200")
        << qint64(1700000000)
        << QStringLiteral("https://storage.example.test:8443/tarn_venue_202401011200"
                          "?AWSAccessKeyId=AKIAIOSFODNN7EXAMPLE"
                          "&Signature=TQq%2FJn%2BMh2QMfqOTlrn7i%2Fv4VXM%3D&Expires=1700000200");
    QTest::newRow("listing, default endpoint, bucket in the host name")
        << QByteArray() << QString() << qint64(1700000007)
        << QStringLiteral("https://tarn-backups.objects.example.test/"
                          "?AWSAccessKeyId=AKIAIOSFODNN7EXAMPLE"
                          "&Signature=%2F8IwPb%2BRUekPOmDjrBZGswxeo8Y%3D&Expires=1700000207");
}

void TestObjectStorage::signedUrlOfFixedInputs()
{
    QFETCH(QByteArray, endpoint);
    QFETCH(QString, objectKey);
    QFETCH(qint64, now);
    QFETCH(QString, expectedUrl);

    QScopedPointer<QDreamhostConnection> connection(newConnection(endpoint));
    QCOMPARE(connection->usesVirtualHostAddressing(), endpoint.isEmpty());
    CloudRequestParameters parameters{{QStringLiteral("verb"), QStringLiteral("GET")},
                                      {QStringLiteral("bucket"), QLatin1String(Bucket)}};
    if (!objectKey.isEmpty())
        parameters.insert(QStringLiteral("filename"), objectKey);
    const QNetworkRequest request = connection->prepareRequestAt(parameters, now);
    QCOMPARE(request.url().toString(QUrl::FullyEncoded), expectedUrl);
    QVERIFY(request.rawHeaderList().isEmpty());
}

void TestObjectStorage::listingReadsTheKeys()
{
    m_server.setDefaultReply(FakeReply::ok(Listing, "application/xml"));
    QScopedPointer<QDreamhostConnection> connection(newConnection(m_server.hostAndPort().toUtf8()));
    QSignalSpy finished(connection.data(), &QCloudConnection::finished);
    QSignalSpy errors(connection.data(), &QCloudConnection::cloudError);

    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const QStringList keys = connection->getCloudDirContents(QLatin1String(Bucket));
    QCOMPARE(keys, (QStringList{QStringLiteral("tarn_bounceland_202401011200"),
                                QStringLiteral("tarn_bounceland_202401021200"),
                                QStringLiteral("tarn_jumpzone_202312311200")}));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(errors.count(), 0);

    const FakeRequest request = m_server.lastRequest();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, QStringLiteral("/"));
    QVERIFY(!request.headers.contains("authorization"));
    QCOMPARE(request.query.queryItemValue(QStringLiteral("AWSAccessKeyId")),
             QLatin1String(AccessKeyId));
    const qint64 expires = request.query.queryItemValue(QStringLiteral("Expires")).toLongLong();
    QVERIFY(expires >= before + 200 && expires <= before + 202);
    QCOMPARE(request.query.queryItemValue(QStringLiteral("Signature"), QUrl::FullyDecoded)
                 .toLatin1(),
             serviceSignature(request, "/tarn-backups/"));
}

void TestObjectStorage::emptyListing()
{
    m_server.setDefaultReply(FakeReply::ok(EmptyListing, "application/xml"));
    QScopedPointer<QDreamhostConnection> connection(newConnection(m_server.hostAndPort().toUtf8()));
    QSignalSpy finished(connection.data(), &QCloudConnection::finished);
    QVERIFY(connection->getCloudDirContents(QLatin1String(Bucket)).isEmpty());
    QCOMPARE(finished.count(), 1);
}

void TestObjectStorage::malformedListingKeepsKeysReadSoFar()
{
    m_server.setDefaultReply(FakeReply::ok(
        "<ListBucketResult><Contents><Key>tarn_a_202401011200</Key></Contents>"
        "<Contents><Key>tarn_b_2024</Contents><Contents><Key>tarn_c_2024",
        "application/xml"));
    QScopedPointer<QDreamhostConnection> connection(newConnection(m_server.hostAndPort().toUtf8()));
    QSignalSpy finished(connection.data(), &QCloudConnection::finished);
    QCOMPARE(connection->getCloudDirContents(QLatin1String(Bucket)),
             QStringList{QStringLiteral("tarn_a_202401011200")});
    QCOMPARE(finished.count(), 1);
}

void TestObjectStorage::errorReplyEmitsCloudErrorWithoutSecrets()
{
    m_server.setDefaultReply(FakeReply::withStatus(403, AccessDenied));
    QScopedPointer<QDreamhostConnection> connection(newConnection(m_server.hostAndPort().toUtf8()));
    QSignalSpy finished(connection.data(), &QCloudConnection::finished);
    QSignalSpy errors(connection.data(), &QCloudConnection::cloudError);

    QVERIFY(connection->getCloudDirContents(QLatin1String(Bucket)).isEmpty());
    QCOMPARE(finished.count(), 0);
    QCOMPARE(errors.count(), 1);
    const QString text = errors.at(0).at(0).toString();
    QVERIFY2(text.contains(QStringLiteral("Forbidden")), qPrintable(text));
    const QString signature =
        m_server.lastRequest().query.queryItemValue(QStringLiteral("Signature"));
    QVERIFY(!text.contains(QLatin1String(AccessKeyId)));
    QVERIFY(!text.contains(signature));
    QVERIFY(!text.contains(QStringLiteral("127.0.0.1")));
}

void TestObjectStorage::objectSizeCountsTheBody()
{
    static_assert(std::is_same<decltype(std::declval<QDreamhostConnection>().cloudFileSize(
                                   QString(), QString())),
                               qint64>::value,
                  "object sizes beyond 2 GiB need 64 bits");
    const QByteArray object(300000, 'x');
    m_server.setRoute(QStringLiteral("/tarn_bounceland_202401021200"),
                      FakeReply::ok(object, "application/octet-stream"));
    QScopedPointer<QDreamhostConnection> connection(newConnection(m_server.hostAndPort().toUtf8()));
    QSignalSpy errors(connection.data(), &QCloudConnection::cloudError);

    QCOMPARE(connection->cloudFileSize(QLatin1String(Bucket),
                                       QStringLiteral("tarn_bounceland_202401021200")),
             qint64(object.size()));
    QCOMPARE(errors.count(), 0);
    const FakeRequest request = m_server.lastRequest();
    QCOMPARE(request.query.queryItemValue(QStringLiteral("Signature"), QUrl::FullyDecoded)
                 .toLatin1(),
             serviceSignature(request, "/tarn-backups/tarn_bounceland_202401021200"));
}

// A key is one segment of the path, each character outside A-Za-z0-9-_.~ percent-encoded, and
// the same encoded key after the bucket is what is signed; a key that would be a step of the
// path ("." or "..") or none at all is asked for nowhere.
void TestObjectStorage::objectKeysAreEncodedAndSigned_data()
{
    QTest::addColumn<QString>("key");
    // The path as sent, written out from the storage's rule; empty where the key is refused.
    QTest::addColumn<QByteArray>("sentPath");
    QTest::newRow("two dots") << ".." << QByteArray();
    QTest::newRow("one dot") << "." << QByteArray();
    QTest::newRow("nothing") << "" << QByteArray();
    QTest::newRow("question mark and slash") << "tarn_a_2026?/tarn_a_2099" << QByteArray("/tarn_a_2026%3F%2Ftarn_a_2099");
    QTest::newRow("hash") << "tarn_a#1" << QByteArray("/tarn_a%231");
    QTest::newRow("two dots and a slash") << "../tarn_a_1" << QByteArray("/..%2Ftarn_a_1");
    QTest::newRow("percent") << "tarn_50%41" << QByteArray("/tarn_50%2541");
    QTest::newRow("blank") << "tarn a 1" << QByteArray("/tarn%20a%201");
    QTest::newRow("four-byte character") << QStringLiteral("tarn_\U0001F388") << QByteArray("/tarn_%F0%9F%8E%88");
    QTest::newRow("sub-delimiters, colon and at") << "tarn_a+b=c:d@e!" << QByteArray("/tarn_a%2Bb%3Dc%3Ad%40e%21");
    QTest::newRow("unreserved") << "tarn-a_b.c~1" << QByteArray("/tarn-a_b.c~1");
}

void TestObjectStorage::objectKeysAreEncodedAndSigned()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, sentPath);
    m_server.setDefaultReply(FakeReply::ok(QByteArray(1234, 'x'), "application/octet-stream"));
    QScopedPointer<QDreamhostConnection> connection(newConnection(m_server.hostAndPort().toUtf8()));
    QSignalSpy errors(connection.data(), &QCloudConnection::cloudError);

    const qint64 size = connection->cloudFileSize(QLatin1String(Bucket), key);
    if (sentPath.isEmpty()) {
        QCOMPARE(size, qint64(-1));
        QCOMPARE(errors.count(), 1);
        const QString error = errors.at(0).at(0).toString();
        QVERIFY2(error.contains(QStringLiteral("is not an id")) || error.contains(QStringLiteral("id is missing")),
                 qPrintable(error));
        QCOMPARE(m_server.requestCount(), 0);
        return;
    }
    QCOMPARE(size, qint64(1234));
    QCOMPARE(errors.count(), 0);
    const FakeRequest request = m_server.lastRequest();
    QCOMPARE(request.path, QLatin1Char('/') + key);
    QCOMPARE(request.target.left(request.target.indexOf('?')), sentPath);
    QCOMPARE(request.query.queryItemValue(QStringLiteral("Signature"), QUrl::FullyDecoded).toLatin1(),
             serviceSignature(request, "/tarn-backups" + sentPath));
}

void TestObjectStorage::objectSizeOfUnknownObject()
{
    m_server.setDefaultReply(FakeReply::withStatus(
        404, "<Error><Code>NoSuchKey</Code><Message>The specified key does not exist."
             "</Message></Error>"));
    QScopedPointer<QDreamhostConnection> connection(newConnection(m_server.hostAndPort().toUtf8()));
    QSignalSpy errors(connection.data(), &QCloudConnection::cloudError);
    QCOMPARE(connection->cloudFileSize(QLatin1String(Bucket), QStringLiteral("tarn_none_1")),
             qint64(-1));
    QCOMPARE(errors.count(), 1);
}

void TestObjectStorage::objectSizeOfReplyThatIsNoObject_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("reason"); // empty where the reply is the object
    // Answered with status 200, as a proxy or a misconfigured service does: only the body tells
    // that it is no backup.
    QTest::newRow("the service's error document")
        << FakeReply::ok(AccessDenied, "application/xml") << qint64(-1)
        << "The storage service answered with an error: SignatureDoesNotMatch: The request signature we "
           "calculated does not match the signature you provided.";
    QTest::newRow("an error document that says nothing")
        << FakeReply::ok("<?xml version=\"1.0\"?><Error/>", "text/plain") << qint64(-1)
        << "The storage service answered with an error, without saying which.";
    QTest::newRow("a sign-in page")
        << FakeReply::ok("<html><body><form action=\"/login\">Sign in</form></body></html>", "text/html; charset=utf-8")
        << qint64(-1) << "The storage service answered with a web page, not the backup.";
    // A backup is counted whatever it holds, a document of its own included.
    const QByteArray dump = "-- dump\n<Error>" + QByteArray(9000, 'x');
    QTest::newRow("a backup that mentions an error")
        << FakeReply::ok(dump, "application/octet-stream") << qint64(dump.size()) << QString();
    const QByteArray xmlBackup = "<?xml version=\"1.0\"?><backup>" + QByteArray(9000, 'y') + "</backup>";
    QTest::newRow("a backup that is a document")
        << FakeReply::ok(xmlBackup, "application/xml") << qint64(xmlBackup.size()) << QString();
    // A proxy or a lapsed sign-in sends the request elsewhere: what it sends is no backup,
    // however short or long.
    QTest::newRow("a redirect to a sign-in, empty body")
        << FakeReply::withStatus(302).withHeader("Location", "https://signin.invalid/login") << qint64(-1)
        << "HTTP status 302 Found\nThe storage service sent the request on to another address instead of answering it.";
    QTest::newRow("a redirect with a page")
        << FakeReply::withStatus(301, "<html><body>" + QByteArray(12000, 'm') + "</body></html>")
               .withHeader("Location", "https://elsewhere.invalid/")
        << qint64(-1)
        << "HTTP status 301 Moved Permanently\nThe storage service sent the request on to another address instead of "
           "answering it.";
    // Whereas an object may be empty: the backups browser shows that as a backup too small.
    QTest::newRow("an empty backup") << FakeReply::ok(QByteArray(), "application/octet-stream") << qint64(0)
                                     << QString();
}

void TestObjectStorage::objectSizeOfReplyThatIsNoObject()
{
    QFETCH(FakeReply, reply);
    QFETCH(qint64, size);
    QFETCH(QString, reason);
    m_server.setDefaultReply(reply);
    QScopedPointer<QDreamhostConnection> connection(newConnection(m_server.hostAndPort().toUtf8()));
    QSignalSpy errors(connection.data(), &QCloudConnection::cloudError);
    QCOMPARE(connection->cloudFileSize(QLatin1String(Bucket), QStringLiteral("tarn_a_1")), size);
    QCOMPARE(errors.count(), reason.isEmpty() ? 0 : 1);
    if (!reason.isEmpty())
        QCOMPARE(errors.at(0).at(0).toString(), reason);

    // The backups browser asks its size through the same read: the error is told, never a size.
    TARNBackupProcess process(QCA::SecureArray(QByteArray("localhost")));
    QSignalSpy finished(&process, &Kalvex::DreamhostBackupProcess::finished);
    QCOMPARE(process.backupFileSize(QStringLiteral("tarn_a_1")), size);
    QCOMPARE(finished.count(), reason.isEmpty() ? 0 : 1);
    if (!reason.isEmpty())
        QVERIFY2(finished.at(0).at(0).toString().contains(reason), qPrintable(finished.at(0).at(0).toString()));
}

void TestObjectStorage::silentServiceTimesOut()
{
    m_server.setDefaultReply(FakeReply::never());
    QScopedPointer<QDreamhostConnection> connection(newConnection(m_server.hostAndPort().toUtf8()));
    connection->setTimeoutMs(300);
    QSignalSpy errors(connection.data(), &QCloudConnection::cloudError);

    QElapsedTimer clock;
    clock.start();
    QVERIFY(connection->getCloudDirContents(QLatin1String(Bucket)).isEmpty());
    QCOMPARE(connection->cloudFileSize(QLatin1String(Bucket), QStringLiteral("tarn_a_1")),
             qint64(-1));
    // Either call waiting its default time-out instead would take longer, however quick the
    // machine.
    QVERIFY2(clock.elapsed() < QDreamhostConnection::DefaultTimeoutMs, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(errors.count(), 2);
    QVERIFY(errors.at(0).at(0).toString().contains(QStringLiteral("300 ms")));
}

void TestObjectStorage::backupListing()
{
    m_server.setDefaultReply(FakeReply::ok(Listing, "application/xml"));
    TARNBackupProcess process(QCA::SecureArray(QByteArray("localhost")));
    QSignalSpy finished(&process, &Kalvex::DreamhostBackupProcess::finished);
    QCOMPARE(process.listBackups().size(), 3);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(m_server.lastRequest().query.queryItemValue(QStringLiteral("AWSAccessKeyId")),
             QLatin1String(AccessKeyId));
}

void TestObjectStorage::completeListingFollowsTheContinuation_data()
{
    QTest::addColumn<int>("keyCount");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<bool>("namesNextMarker");
    QTest::addColumn<int>("requests");
    QTest::newRow("one reply") << 5 << 1000 << false << 1;
    QTest::newRow("exactly one full reply") << 4 << 4 << false << 1;
    QTest::newRow("after the last key") << 2500 << 1000 << false << 3;
    QTest::newRow("after the named marker") << 7 << 3 << true << 3;
}

void TestObjectStorage::completeListingFollowsTheContinuation()
{
    QFETCH(int, keyCount);
    QFETCH(int, pageSize);
    QFETCH(bool, namesNextMarker);
    QFETCH(int, requests);
    const QStringList keys = sortedKeys(keyCount);
    m_server.setHandler(pagedBucket(keys, pageSize, namesNextMarker));
    QScopedPointer<QDreamhostConnection> connection(newConnection(m_server.hostAndPort().toUtf8()));
    QSignalSpy finished(connection.data(), &QCloudConnection::finished);
    QSignalSpy errors(connection.data(), &QCloudConnection::cloudError);

    QCOMPARE(connection->getCompleteCloudDirContents(QLatin1String(Bucket)), keys);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(errors.count(), 0);
    const QList<FakeRequest> sent = m_server.requests();
    QCOMPARE(sent.size(), requests);
    QVERIFY(!sent.first().query.hasQueryItem(QStringLiteral("marker")));
    for (const FakeRequest &request : sent) {
        // Every reply is asked for with a valid signature of the bucket listing.
        QCOMPARE(request.query.queryItemValue(QStringLiteral("Signature"), QUrl::FullyDecoded)
                     .toLatin1(),
                 serviceSignature(request, "/tarn-backups/"));
    }
}

void TestObjectStorage::singleListingMakesOneRequest()
{
    const QStringList keys = sortedKeys(5);
    m_server.setHandler(pagedBucket(keys, 2, false));
    QScopedPointer<QDreamhostConnection> connection(newConnection(m_server.hostAndPort().toUtf8()));
    QCOMPARE(connection->getCloudDirContents(QLatin1String(Bucket)), keys.mid(0, 2));
    QCOMPARE(m_server.requestCount(), 1);
}

void TestObjectStorage::listingThatNeverEnds_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("cut short without keys") << listingPage({}, true) << 1 << "without saying where";
    QTest::newRow("the same marker again")
        << listingPage({"tarn_a_202401011200"}, true, "tarn_a_202401011200") << 2
        << "without saying where";
}

void TestObjectStorage::listingThatNeverEnds()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, requests);
    QFETCH(QString, errorPart);
    m_server.setDefaultReply(FakeReply::ok(reply, "application/xml"));
    const QString text = failedCompleteListing(requests);
    QVERIFY2(text.contains(errorPart), qPrintable(text));
}

void TestObjectStorage::listingIsStoppedAtTheCap()
{
    // A service that always has more: each reply names a new key and says it is cut short.
    m_server.setHandler(pagedBucket(sortedKeys(50), 2, false));
    QScopedPointer<QDreamhostConnection> connection(newConnection(m_server.hostAndPort().toUtf8()));
    connection->setMaxListingPages(4);
    QSignalSpy finished(connection.data(), &QCloudConnection::finished);
    QSignalSpy errors(connection.data(), &QCloudConnection::cloudError);
    QVERIFY(connection->getCompleteCloudDirContents(QLatin1String(Bucket)).isEmpty());
    QCOMPARE(m_server.requestCount(), 4);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(),
             QStringLiteral("The storage listing still went on after 4 replies (8 names); it was stopped."));
}

void TestObjectStorage::listingReplyThatBreaksOffIsAnError_data()
{
    QTest::addColumn<QByteArray>("firstReply");
    QTest::addColumn<QByteArray>("laterReply");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("namesRead");
    // A part of Qt's own words on the reply that the error text must hold as they stand.
    QTest::addColumn<QString>("xmlError");
    const QStringList keys = sortedKeys(6);
    // A reply that ends a few characters into the given key's name.
    const auto cutInside = [](const QByteArray &reply, const QString &key) {
        return reply.left(reply.indexOf(key.toHtmlEscaped().toUtf8()) + 5);
    };
    const QByteArray whole = listingPage(keys.mid(0, 3), true);
    const QByteArray cutShort = cutInside(whole, keys.at(2));
    QByteArray malformed = whole;
    malformed.replace("<Size>1</Size></Contents><Contents>", "<Size>1</Contents><Contents>");
    QTest::newRow("cut short after saying it goes on") << cutShort << QByteArray() << 1 << 2 << QString();
    QTest::newRow("malformed after saying it goes on") << malformed << QByteArray() << 1 << 1 << QString();
    QTest::newRow("cut short before saying whether it goes on")
        << whole.left(whole.indexOf("<IsTruncated>") + 5) << QByteArray() << 1 << 0 << QString();
    QTest::newRow("a later reply cut short")
        << whole << cutInside(listingPage(keys.mid(3, 3), false), keys.at(4)) << 2 << 4 << QString();
    // Qt names the encoding the reply declares in its error: a "%1" there is text, not a place
    // for the number of names.
    QByteArray oddEncoding = listingPage(keys.mid(0, 3), false);
    oddEncoding.replace("encoding=\"UTF-8\"", "encoding=\"x%1y\"");
    QTest::newRow("an error that holds a place marker")
        << oddEncoding << QByteArray() << 1 << 0 << "(x%1y is an invalid encoding name.)";
}

void TestObjectStorage::listingReplyThatBreaksOffIsAnError()
{
    QFETCH(QByteArray, firstReply);
    QFETCH(QByteArray, laterReply);
    QFETCH(int, requests);
    QFETCH(int, namesRead);
    QFETCH(QString, xmlError);
    // The body is delivered in full as sent: no transport error tells that it broke off.
    m_server.queueReply(FakeReply::ok(firstReply, "application/xml"));
    m_server.queueReply(FakeReply::ok(laterReply, "application/xml"));
    const QString text = failedCompleteListing(requests);
    QVERIFY2(text.startsWith(QStringLiteral("A storage listing reply could not be read whole (")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("the listing was stopped after %1 names.").arg(namesRead)),
             qPrintable(text));
    QVERIFY2(text.contains(xmlError), qPrintable(text));
}

void TestObjectStorage::replyThatIsNoListingIsAnError_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("reason");
    // Answered with status 200, as a proxy or a misconfigured service does: only the document
    // tells that no bucket was listed.
    QTest::newRow("the service's error document")
        << FakeReply::ok(AccessDenied, "application/xml")
        << "The storage service answered with an error: SignatureDoesNotMatch: The request signature we "
           "calculated does not match the signature you provided.";
    QTest::newRow("an error document that says nothing")
        << FakeReply::ok("<?xml version=\"1.0\"?><Error/>", "application/xml")
        << "The storage service answered with an error, without saying which.";
    QTest::newRow("a sign-in page")
        << FakeReply::ok("<html><head><title>Sign in</title></head><body><form><Key>x</Key></form></body></html>",
                         "application/xml")
        << "The storage service answered with something that is not a listing of the backups.";
    // Or it sends the request elsewhere, even with a listing in the body.
    QTest::newRow("a redirect to a sign-in, empty body")
        << FakeReply::withStatus(302).withHeader("Location", "https://signin.invalid/login")
        << "HTTP status 302 Found\nThe storage service sent the request on to another address instead of answering it.";
    QTest::newRow("a redirect with a listing")
        << FakeReply::withStatus(307, Listing).withHeader("Location", "https://elsewhere.invalid/")
        << "HTTP status 307 Temporary Redirect\nThe storage service sent the request on to another address instead "
           "of answering it.";
}

void TestObjectStorage::replyThatIsNoListingIsAnError()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, reason);
    m_server.setDefaultReply(reply);
    QCOMPARE(failedCompleteListing(1), reason);

    // The backups of a venue are read through the same listing: the error is told, never
    // an empty bucket.
    TARNBackupProcess process(QCA::SecureArray(QByteArray("localhost")));
    QSignalSpy finished(&process, &Kalvex::DreamhostBackupProcess::finished);
    QVERIFY(process.listBackups().isEmpty());
    QCOMPARE(finished.count(), 1);
    QVERIFY2(finished.at(0).at(0).toString().contains(reason), qPrintable(finished.at(0).at(0).toString()));
}

void TestObjectStorage::backupListingIsComplete()
{
    const QStringList keys = sortedKeys(2100);
    m_server.setHandler(pagedBucket(keys, 1000, false));
    TARNBackupProcess process(QCA::SecureArray(QByteArray("localhost")));
    QSignalSpy finished(&process, &Kalvex::DreamhostBackupProcess::finished);
    QCOMPARE(process.listBackups(), keys);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(m_server.requestCount(), 3);
}

void TestObjectStorage::backupListingErrorFinishesBeforeReturning()
{
    m_server.setDefaultReply(FakeReply::withStatus(403, AccessDenied));
    TARNBackupProcess process(QCA::SecureArray(QByteArray("localhost")));
    bool insideCall = false;
    QStringList texts;
    QList<bool> emittedInside;
    connect(&process, &Kalvex::DreamhostBackupProcess::finished, this,
            [&](const QString &text) {
                texts.append(text);
                emittedInside.append(insideCall);
            });

    insideCall = true;
    const QStringList names = process.listBackups();
    insideCall = false;
    QVERIFY(names.isEmpty());
    QCOMPARE(texts.size(), 1);
    QCOMPARE(emittedInside, QList<bool>{true});
    QVERIFY(texts.first().contains(QStringLiteral("Forbidden")));

    // The process is idle again and answers the next question normally.
    m_server.setDefaultReply(FakeReply::ok(EmptyListing, "application/xml"));
    QVERIFY(process.listBackups().isEmpty());
    QCOMPARE(texts.size(), 1);
}

void TestObjectStorage::backupSizeOfUnknownObject()
{
    m_server.setDefaultReply(FakeReply::withStatus(404, "<Error><Code>NoSuchKey</Code></Error>"));
    TARNBackupProcess process(QCA::SecureArray(QByteArray("localhost")));
    QSignalSpy finished(&process, &Kalvex::DreamhostBackupProcess::finished);
    QCOMPARE(process.backupFileSize(QStringLiteral("tarn_none_202401011200")), qint64(-1));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!finished.at(0).at(0).toString().isEmpty());
    QCOMPARE(m_server.lastRequest().path, QStringLiteral("/tarn_none_202401011200"));
}

void TestObjectStorage::missingStorageSettingIsNamed()
{
    DeploymentConfig::instance().setValue(QLatin1String(TARNBackupProcess::SecretKeyKey),
                                          QString());
    TARNBackupProcess process(QCA::SecureArray(QByteArray("localhost")));
    QSignalSpy finished(&process, &Kalvex::DreamhostBackupProcess::finished);
    QVERIFY(process.listBackups().isEmpty());
    QCOMPARE(process.backupFileSize(QStringLiteral("tarn_a_1")), qint64(-1));
    QCOMPARE(finished.count(), 2);
    QVERIFY(finished.at(0).at(0).toString().contains(
        QLatin1String(TARNBackupProcess::SecretKeyKey)));
    QCOMPARE(m_server.requestCount(), 0);
}

TARN_TEST_MAIN(TestObjectStorage)
#include "tst_objectstorage.moc"
