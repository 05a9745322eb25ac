#include "TestEnvironment.h"

#include "KeptObjectTies.h"
#include "ModalDeadline.h"
#include "ProgramReplies.h"
#include "ProgramThreads.h"
#include "ProgramWebPages.h"
#include "ProgramWindows.h"
#include "ReachabilityWait.h"
#include "ProgramWidgets.h"
#include "ScreenTies.h"
#include "StoredInt.h"
#include "TestBudgets.h"
#include "TestDatabase.h"
#include "ProgramResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>

#include <unistd.h>

#ifdef __SANITIZE_ADDRESS__
#include "LiveQObjects.h"
#include "PendingWork.h"
#include "StaleRegisters.h"
#include "WindowList.h"

#include <sanitizer/lsan_interface.h>
#endif

QTemporaryDir *TestEnvironment::homeDir()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tarn-test-home-XXXXXX"));
    return &dir;
}

void TestEnvironment::prepareProcess()
{
    const QString homePath = homeDir()->path();
    qputenv("HOME", homePath.toUtf8());
    qputenv("XDG_CONFIG_HOME", (homePath + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (homePath + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", (homePath + QStringLiteral("/.cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", homePath.toUtf8());
    // A temporary folder of the process's own: test programs run side by side, and reports
    // named after the minute they were printed in would otherwise overwrite each other's.
    const QString tempPath = homePath + QStringLiteral("/tmp");
    QDir().mkpath(tempPath);
    qputenv("TMPDIR", tempPath.toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("TARNADMIN_CONFIG");
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       homePath + QStringLiteral("/.config"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       homePath + QStringLiteral("/.config"));
}

void TestEnvironment::prepareApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vornholm"));
    QCoreApplication::setApplicationName(QStringLiteral("TARNAdmin"));
    TARNCommon::registerProgramResources();
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    auto authorities = config.caCertificates();
    authorities += QSslCertificate::fromPath(testCaDir() + QStringLiteral("/ca.crt"));
    config.setCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(config);
    ModalDeadline::install();
    ProgramReplies::startCounting();
    // The test servers answer the program's reachability probe: its 2 s are no bound for a
    // loaded machine or the sanitizer build. A test of the probe's time-out sets its own.
    Kalvex::setReachabilityWaitForTesting(TestBudgets::AnsweredCallMs);
}

QString TestEnvironment::home()
{
    return homeDir()->path();
}

QString TestEnvironment::sourceDir()
{
    return QStringLiteral(TARN_SOURCE_DIR);
}

QString TestEnvironment::testCaDir()
{
    return QStringLiteral(TARN_TEST_CA_DIR);
}

void TestEnvironment::clearSettings()
{
    QSettings(QStringLiteral("Vornholm"), QStringLiteral("TARN")).clear();
    QSettings(QStringLiteral("Vornholm"), QStringLiteral("TARNAdmin")).clear();
    QSettings().clear();
}

QString TestEnvironment::userFilesDir()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
        .filePath(QStringLiteral("TARNAdmin-%1").arg(::geteuid()));
}

void TestEnvironment::checkLeaksNow()
{
#ifdef __SANITIZE_ADDRESS__
    ScreenTies::cut();
    // The application still lives: what it and its event loop hold would pass for reachable
    // too.
    WindowList::cut();
    PendingWork::cut();
    if (QCoreApplication *app = QCoreApplication::instance())
        KeptObjectTies::cut(app);
    LiveQObjects::stopCounting();
    // Cutting the ties left the addresses of the objects it let go in the registers that
    // moved the application's list of children.
    clearStaleRegisters();
    // Later checks, the one at exit included, do nothing.
    __lsan_do_leak_check();
#endif
}

int TestEnvironment::finish(int testResult)
{
    bool failed = !ProgramWidgets::checkAtEnd();
    // First, for the global pool's threads release what they made as they end.
    failed = !ProgramThreads::checkAtEnd() || failed;
    failed = !ProgramReplies::checkAtEnd() || failed;
    failed = !ProgramWebPages::checkAtEnd() || failed;
    failed = !ProgramWindows::checkAtEnd() || failed;
    // The leak check at exit sees the program's objects that were tied to a screen or to the
    // main thread (whose object Qt keeps to the end).
    ScreenTies::cut();
    KeptObjectTies::cut(QThread::currentThread());
    // A 64-bit column read into 32 bits is a fault wherever a test made the program read it,
    // whatever the test itself checked.
    const QStringList wideReads = Kalvex::StoredInt::takeFaults();
    for (const QString &read : wideReads)
        fprintf(stderr, "FAIL: %s\n", qPrintable(read));
    failed = !wideReads.isEmpty() || failed;
    const QString failure = TestDatabase::failureOnConfiguredServer();
    if (!failure.isEmpty()) {
        // Also when every test function skipped or passed: a configured server counts as
        // required.
        fprintf(stderr, "FAIL: %s\n", qPrintable(failure));
        failed = true;
    }
    return testResult != 0 || !failed ? testResult : 1;
}
