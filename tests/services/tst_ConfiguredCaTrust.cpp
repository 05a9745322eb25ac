#include "ConfiguredCaTrust.h"
#include "DeploymentConfig.h"
#include "FakeHttpServer.h"
#include "HttpRequestRunner.h"
#include "TestEnvironment.h"

#include <QSslCertificate>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

using namespace Kalvex;

// The deployment's extra CA file: HTTPS to a server proven by a private CA works once that
// CA is named, beside the system's CAs, and stays refused (checks on) when the setting is
// empty or unusable.
class TestConfiguredCaTrust : public QObject
{
    Q_OBJECT

private:
    QSslConfiguration withTestCa;
    // Read once: each reading parses every file of the system's store, which takes long under
    // the sanitizers.
    QList<QSslCertificate> systemCas;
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
        systemCas = QSslConfiguration::systemCaCertificates();
        QVERIFY(dir.isValid());
        QFile text(dir.filePath(QStringLiteral("not-a-certificate.pem")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("-----BEGIN CERTIFICATE-----\nbm90IGEgY2VydGlmaWNhdGU=\n-----END CERTIFICATE-----\n");
    }

    // Each case starts as a process does: no CA list is set, and Qt looks up the system's CAs
    // when a connection needs them. A configuration made anew has no ciphers either, which Qt's
    // own default has.
    void init()
    {
        QSslConfiguration atStart;
        atStart.setCiphers(withTestCa.ciphers());
        QSslConfiguration::setDefaultConfiguration(atStart);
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
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();

        QString error;
        QCOMPARE(ConfiguredCaTrust::apply(&error), applied);
        QCOMPARE(error.isEmpty(), applied);
        if (!applied) {
            QVERIFY2(error.contains(QLatin1String(ConfiguredCaTrust::ExtraCaFileKey)), qPrintable(error));
            QVERIFY2(error.contains(file), qPrintable(error));
        }
        const QSslConfiguration after = QSslConfiguration::defaultConfiguration();
        if (!applied || file.isEmpty()) {
            // Nothing changed: the system's CAs are still looked up.
            QVERIFY(after == before);
        } else {
            // The list now set holds the system's CAs beside the named one.
            const QList<QSslCertificate> trusted = after.caCertificates();
            QCOMPARE(trusted.size(), systemCas.size() + 1);
            int systemCasLeftOut = 0;
            for (const QSslCertificate &system : systemCas)
                systemCasLeftOut += trusted.contains(system) ? 0 : 1;
            QCOMPARE(systemCasLeftOut, 0);
            QVERIFY(trusted.contains(QSslCertificate::fromPath(file).value(0)));
        }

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
