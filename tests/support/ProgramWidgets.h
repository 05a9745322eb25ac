#pragma once

#include <QList>
#include <QString>

class QMetaObject;
class QWidget;

// Sees that no top-level widget of the test program outlives its test program, nor the test
// function that made it. A program's own top-level widgets are the parentless ones that the
// program made: Qt keeps a few of its own (the desktop, the tool tip), which do not count. A
// widget that a program loses stays reachable through QApplication's list of widgets, so no
// leak checker reports it: this check does.
//
// Widgets made before the first test function (by initTestCase) may live until the end of
// cleanupTestCase; a widget that a test function makes must be gone when the next one starts
// (the last one's, by the end of cleanupTestCase).
// A test class whose functions hand widgets on to later ones says so with
// Q_CLASSINFO("keepsWidgetsAcrossFunctions", "yes"), and is checked at the end only.
class ProgramWidgets
{
public:
    // The program's own top-level widgets alive now, once what was deleted later is gone.
    static QList<QWidget *> alive();
    // "QLabel \"name\", QDialog \"\"": each widget's class and object name.
    static QString describe(const QList<QWidget *> &widgets);

    // Called whenever Qt Test looks at the test object (WidgetCheckedTest): at the start of
    // each test function, checks that the function before it left no widget alive.
    static void testFunctionMayHaveStarted(const QMetaObject *testClass);
    // After cleanupTestCase: false, having said which, when widgets of the program are still
    // alive or a test function left some.
    static bool checkAtEnd();

private:
    static void checkFunctionThatEnded();
};

// The test object as the test mains run it: Qt Test asks for its meta-object as each test
// function starts, which lets ProgramWidgets check the function that ended.
template<class TestClass>
class WidgetCheckedTest : public TestClass
{
public:
    const QMetaObject *metaObject() const override
    {
        ProgramWidgets::testFunctionMayHaveStarted(&TestClass::staticMetaObject);
        return TestClass::metaObject();
    }
};
