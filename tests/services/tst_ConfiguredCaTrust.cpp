#include "ConfiguredCaTrust.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "HttpRequestRunner.h"
#include "TestEnvironment.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

using namespace Kalvex;

// The deployment's extra CA file: HTTPS to a server proven by a private CA works once that
// CA is named, and stays refused (checks on) when the setting is empty or unusable.
class TestConfiguredCaTrust : public QObject
{
    Q_OBJECT

private:
    QSslConfiguration withTestCa;
    QTemporaryDir dir;

    bool reaches(FakeHttpServer &server)
    {
        QString error;
        QSsl::SslProtocol protocol = defaultSslProtocol();
        const QByteArray body = runQNetworkRequest(server.url(QStringLiteral("/hello")), {}, true,
                                                   &error, nullptr, 3000, false, HttpGet, {}, {},
                                                   protocol);
        return error.isEmpty() && body == "hi";
    }

private slots:
    void initTestCase()
    {
        withTestCa = QSslConfiguration::defaultConfiguration();
        QVERIFY(dir.isValid());
        QFile text(dir.filePath(QStringLiteral("not-a-certificate.pem")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("-----BEGIN CERTIFICATE-----\nbm90IGEgY2VydGlmaWNhdGU=\n-----END CERTIFICATE-----\n");
    }

    // Each case starts from a process that trusts the system's CAs only.
    void init()
    {
        QSslConfiguration systemOnly = withTestCa;
        systemOnly.setCaCertificates(QSslConfiguration::systemCaCertificates());
        QSslConfiguration::setDefaultConfiguration(systemOnly);
    }

    void cleanup() { QSslConfiguration::setDefaultConfiguration(withTestCa); }

    void namedCaIsTrustedBesideTheSystems_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<bool>("reached");
        QTest::newRow("no file named") << QString() << true << false;
        QTest::newRow("the server's CA") << TestEnvironment::testCaDir() + QStringLiteral("/ca.crt")
                                         << true << true;
        QTest::newRow("another CA") << TestEnvironment::testCaDir() + QStringLiteral("/other-ca.crt")
                                    << true << false;
        QTest::newRow("missing file") << dir.filePath(QStringLiteral("missing.crt")) << false << false;
        QTest::newRow("not a certificate") << dir.filePath(QStringLiteral("not-a-certificate.pem"))
                                           << false << false;
    }

    void namedCaIsTrustedBesideTheSystems()
    {
        QFETCH(QString, file);
        QFETCH(bool, applied);
        QFETCH(bool, reached);
        DeploymentConfig::instance().setValue(QLatin1String(ConfiguredCaTrust::ExtraCaFileKey), file);
        const int systemCount = QSslConfiguration::systemCaCertificates().size();

        QString error;
        QCOMPARE(ConfiguredCaTrust::apply(&error), applied);
        QCOMPARE(error.isEmpty(), applied);
        if (!applied) {
            QVERIFY2(error.contains(QLatin1String(ConfiguredCaTrust::ExtraCaFileKey)), qPrintable(error));
            QVERIFY2(error.contains(file), qPrintable(error));
        }
        const QList<QSslCertificate> trusted = QSslConfiguration::defaultConfiguration().caCertificates();
        QCOMPARE(trusted.size(), systemCount + (applied && !file.isEmpty() ? 1 : 0));

        FakeHttpServer server;
        server.setRoute(QStringLiteral("/hello"), FakeReply::ok("hi"));
        QCOMPARE(reaches(server), reached);
    }

    // Applying twice (a second start of the same process's setup) adds the CA once.
    void applyingAgainAddsNothing()
    {
        DeploymentConfig::instance().setValue(QLatin1String(ConfiguredCaTrust::ExtraCaFileKey),
                                              TestEnvironment::testCaDir() + QStringLiteral("/ca.crt"));
        QVERIFY(ConfiguredCaTrust::apply());
        const int once = QSslConfiguration::defaultConfiguration().caCertificates().size();
        QVERIFY(ConfiguredCaTrust::apply());
        QCOMPARE(QSslConfiguration::defaultConfiguration().caCertificates().size(), once);
    }
};

TARN_TEST_MAIN(TestConfiguredCaTrust)

#include "tst_ConfiguredCaTrust.moc"
