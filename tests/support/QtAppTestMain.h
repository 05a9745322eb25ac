#pragma once

#include "QtApplication.h"
#include "TestEnvironment.h"

#include <QtCrypto>
#include <QtTest>

#include <memory>

// The program's application base as the tests make it (after TestEnvironment::prepareProcess).
inline std::unique_ptr<Kalvex::QtApplication> makeTestQtApplication(int &argc, char **argv)
{
    auto app = std::make_unique<Kalvex::QtApplication>(
        argc, argv, QStringLiteral("TARN Admin"),
        QCA::SecureArray(QByteArrayLiteral("SG.test-key")), QStringLiteral("TARN Admin"),
        QStringLiteral("system@x.test"), QStringLiteral("TARN Admin System"),
        QStringLiteral("logs@x.test"), QStringLiteral("TARN Admin Logs"), QString(), QString());
    app->setAttribute(Qt::AA_Use96Dpi, true);
    return app;
}

// Like TARN_TEST_MAIN, but the application object is the program's application base
// (busy screen and the program's own e-mail sender), for tests below the app library.
#define TARN_QTAPP_TEST_MAIN(TestClass)                                                        \
    int main(int argc, char *argv[])                                                           \
    {                                                                                          \
        TestEnvironment::prepareProcess();                                                     \
        QCA::Initializer cryptoInit;                                                           \
        const auto app = makeTestQtApplication(argc, argv);                                    \
        TestEnvironment::prepareApplication();                                                 \
        WidgetCheckedTest<TestClass> tc;                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                             \
        return TestEnvironment::finish(QTest::qExec(&tc, argc, argv));                         \
    }
