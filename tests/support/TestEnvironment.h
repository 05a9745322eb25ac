#pragma once

#include "ProgramWidgets.h"

#include <QString>
#include <QTemporaryDir>

// Per-process test environment: sandboxed settings and standard folders (a temporary HOME),
// the test CA trusted by the default TLS configuration, the offscreen platform, and a deadline
// for boxes and dialogs that nothing answers (ModalDeadline).
class TestEnvironment
{
public:
    // Call before the QApplication is made.
    static void prepareProcess();
    // Call after the QApplication is made.
    static void prepareApplication();

    static QString home();
    static QString sourceDir();
    static QString testCaDir();
    // Where the program writes the files it makes for the user: its folder of the user's own
    // below the process's temporary folder (worked out here, not asked of the program).
    static QString userFilesDir();
    // Removes every setting of every scope in the sandbox.
    static void clearSettings();
    // In a build with AddressSanitizer: checks for leaks now, while the application and what
    // it loaded still exist, instead of when the process ends (a report ends the process with
    // a failure, as at the end), the program's objects tied to a screen or to the application
    // included (ScreenTies, KeptObjectTies), and its windows and those objects that only Qt's
    // list of windows or the main thread's timers and posted events held (WindowList,
    // PendingWork), with the live objects no longer counted (LiveQObjects): call it last,
    // after finish(), for the screens and the application are left without their ties, the
    // windows without their platform windows and the event loop without its work. Elsewhere it
    // does nothing.
    static void checkLeaksNow();
    // The process's exit code once its tests ran (after cleanupTestCase, while the test object
    // lives): a failure as well when a test database could not be made on the configured
    // server, whatever the tests made of that, when widgets of the program outlived their
    // test function or are still alive (ProgramWidgets), when threads of the program still
    // run (ProgramThreads), when network replies of the program are still alive
    // (ProgramReplies), or web pages (ProgramWebPages), or when windows of the program that
    // no widget holds are still alive (ProgramWindows). It cuts the ties of the program's
    // objects to the screens and to the main thread's object, so that the leak check sees
    // them (ScreenTies, KeptObjectTies).
    static int finish(int testResult);

private:
    static QTemporaryDir *homeDir();
};

// Use in place of QTEST_MAIN: adds QCA, the sandbox, the test CA and the check of the program's
// widgets.
#define TARN_TEST_MAIN(TestClass)                                                              \
    int main(int argc, char *argv[])                                                           \
    {                                                                                          \
        TestEnvironment::prepareProcess();                                                     \
        QCA::Initializer cryptoInit;                                                           \
        QApplication app(argc, argv);                                                          \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                               \
        TestEnvironment::prepareApplication();                                                 \
        WidgetCheckedTest<TestClass> tc;                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                             \
        return TestEnvironment::finish(QTest::qExec(&tc, argc, argv));                         \
    }
