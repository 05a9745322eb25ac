#pragma once

#include "TestEnvironment.h"

#include <QApplication>
#include <QtCrypto>
#include <QtTest>

// What a test process whose windows include Qt WebEngine views needs before its application
// exists: WebEngine needs an OpenGL context, so it runs on the X server that test.sh starts
// (xcb) instead of offscreen, with the shared OpenGL contexts set. Running as root, Chromium
// also needs its sandbox off and no outside connections (test.sh sets both; set here for direct
// runs).
inline void prepareWebEngineProcess()
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-background-networking "
                                              "--disable-component-update --disable-sync --no-first-run");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// Like TARN_TEST_MAIN, for tests of Qt WebEngine views (prepareWebEngineProcess).
// Leaks are checked before the application ends: closing the X connection unloads the
// OpenGL driver, whose memory would then be reported with no library to tell it by.
#define TARN_WEBENGINE_TEST_MAIN(TestClass)                                                    \
    int main(int argc, char *argv[])                                                           \
    {                                                                                          \
        prepareWebEngineProcess();                                                             \
        TestEnvironment::prepareProcess();                                                     \
        QCA::Initializer cryptoInit;                                                           \
        QApplication app(argc, argv);                                                          \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                               \
        TestEnvironment::prepareApplication();                                                 \
        WidgetCheckedTest<TestClass> tc;                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                             \
        const int result = QTest::qExec(&tc, argc, argv);                                      \
        const int exitCode = TestEnvironment::finish(result);                                  \
        TestEnvironment::checkLeaksNow();                                                      \
        return exitCode;                                                                       \
    }
