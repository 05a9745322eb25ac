#pragma once

#include "TARNAdminApp.h"
#include "TestEnvironment.h"
#include "WebEngineTestMain.h"

#include <QtCrypto>
#include <QtTest>

// Like TARN_TEST_MAIN, but with the program's own application object, for tests of code that
// uses its busy screen or its e-mail sender. Only test executables that link the app library
// include this.
#define TARN_APP_TEST_MAIN(TestClass)                                                          \
    int main(int argc, char *argv[])                                                           \
    {                                                                                          \
        TestEnvironment::prepareProcess();                                                     \
        QCA::Initializer cryptoInit;                                                           \
        TARNAdminApp app(argc, argv);                                                          \
        TestEnvironment::prepareApplication();                                                 \
        WidgetCheckedTest<TestClass> test;                                                     \
        return TestEnvironment::finish(QTest::qExec(&test, argc, argv));                       \
    }

// The same for the demo's tests whose windows include a web view (the summary editor): on the
// X server, with what WebEngine needs (prepareWebEngineProcess). Leaks are checked before the
// application ends, as in TARN_WEBENGINE_TEST_MAIN.
#define TARN_APP_WEBENGINE_TEST_MAIN(TestClass)                                                \
    int main(int argc, char *argv[])                                                           \
    {                                                                                          \
        prepareWebEngineProcess();                                                             \
        TestEnvironment::prepareProcess();                                                     \
        QCA::Initializer cryptoInit;                                                           \
        TARNAdminApp app(argc, argv);                                                          \
        TestEnvironment::prepareApplication();                                                 \
        WidgetCheckedTest<TestClass> test;                                                     \
        const int result = QTest::qExec(&test, argc, argv);                                    \
        const int exitCode = TestEnvironment::finish(result);                                  \
        TestEnvironment::checkLeaksNow();                                                      \
        return exitCode;                                                                       \
    }
