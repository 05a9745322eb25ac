/*
 * Checks how DeploymentConfig reads an ini file, reports a missing key, copes with a file it
 * cannot open and finds its default path. The configuration is a single shared instance, so tests
 * that depend on its content clear it and set their own values first.
 */
#include "DeploymentConfig.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtCrypto>
#include <QtTest>

class TestDeploymentConfig : public QObject
{
    Q_OBJECT

private slots:
    // An ini group and its key are joined by a slash, so host under [database] and host under
    // [api] stay apart. The password is read through secureValue, and a key that the file lacks is
    // not contained.
    void readsTheIniFile()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/deployment.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
        file.write("; comment\n[database]\nhost=db.example.test\npassword=s3cret\n[api]\nhost=api.example.test:8443\n");
        // Closing writes out the buffered text; load opens the file by its path and could
        // otherwise find it incomplete.
        file.close();

        DeploymentConfig &config = DeploymentConfig::instance();
        QVERIFY(config.load(path));
        QCOMPARE(config.value(QStringLiteral("database/host")), QStringLiteral("db.example.test"));
        QCOMPARE(config.value(QStringLiteral("api/host")), QStringLiteral("api.example.test:8443"));
        QCOMPARE(config.secureValue(QStringLiteral("database/password")).toByteArray(),
                 QByteArray("s3cret"));
        QVERIFY(!config.contains(QStringLiteral("database/port")));
    }

    // A missing key gives an empty value and an error that quotes the key.
    void missingValuesNameTheirKey()
    {
        DeploymentConfig &config = DeploymentConfig::instance();
        config.clear();
        QString error;
        QCOMPARE(config.requireValue(QStringLiteral("mail/senderAddress"), &error), QString());
        QVERIFY(error.contains(QStringLiteral("\"mail/senderAddress\"")));
        // Cleared so that the last check speaks of the second call alone.
        error.clear();
        config.setValue(QStringLiteral("mail/senderAddress"), QStringLiteral("a@b.test"));
        QCOMPARE(config.requireValue(QStringLiteral("mail/senderAddress"), &error),
                 QStringLiteral("a@b.test"));
        QVERIFY(error.isEmpty());
    }

    // A failed load must leave earlier values in place.
    void unreadableFileKeepsTheValues()
    {
        DeploymentConfig &config = DeploymentConfig::instance();
        config.clear();
        config.setValue(QStringLiteral("x/y"), QStringLiteral("kept"));
        QVERIFY(!config.load(QStringLiteral("/nonexistent/deployment.ini")));
        QCOMPARE(config.value(QStringLiteral("x/y")), QStringLiteral("kept"));
    }

    void pathComesFromTheEnvironmentFirst()
    {
        qputenv("TARNADMIN_CONFIG", "/etc/tarn/deployment.ini");
        QCOMPARE(DeploymentConfig::defaultPath(), QStringLiteral("/etc/tarn/deployment.ini"));
        // With the variable gone, the path has to fall back to one under the test's home
        // directory.
        qunsetenv("TARNADMIN_CONFIG");
        QVERIFY(DeploymentConfig::defaultPath().endsWith(QStringLiteral("/deployment.ini")));
        QVERIFY(DeploymentConfig::defaultPath().startsWith(TestEnvironment::home()));
    }
};

TARN_TEST_MAIN(TestDeploymentConfig)
#include "tst_deploymentconfig.moc"
