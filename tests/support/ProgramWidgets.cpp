#include "ProgramWidgets.h"

#include <QApplication>
#include <QByteArray>
#include <QMetaClassInfo>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <cstdio>

namespace {

// The parentless widgets that Qt makes and keeps for itself, by class: the desktop and its
// screens, and the label that shows tool tips.
const char *const QtsOwnWindows[] = {"QDesktopWidget", "QDesktopScreenWidget", "QTipLabel"};

QByteArray lastFunction;
const QMetaObject *testObjectClass = nullptr;
QList<QPointer<QWidget>> aliveWhenItStarted;
QStringList failures;

bool isQtsOwn(const QWidget *widget)
{
    const char *const className = widget->metaObject()->className();
    return std::any_of(std::begin(QtsOwnWindows), std::end(QtsOwnWindows),
                       [&](const char *own) { return qstrcmp(own, className) == 0; });
}

QList<QWidget *> programsTopLevelWidgets()
{
    QList<QWidget *> widgets;
    const QWidgetList all = QApplication::allWidgets();
    for (QWidget *widget : all) {
        if (!widget->parentWidget() && !isQtsOwn(widget))
            widgets << widget;
    }
    return widgets;
}

bool keepsWidgetsAcrossFunctions(const QMetaObject *testClass)
{
    const int index = testClass->indexOfClassInfo("keepsWidgetsAcrossFunctions");
    return index >= 0 && qstrcmp(testClass->classInfo(index).value(), "yes") == 0;
}

void fail(const QString &failure)
{
    failures << failure;
    fprintf(stderr, "FAIL!  : %s\n", qPrintable(failure));
    fflush(stderr);
}

} // namespace

QList<QWidget *> ProgramWidgets::alive()
{
    // A widget deleted later goes at the program's next turn of its event loop: no leak.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return programsTopLevelWidgets();
}

QString ProgramWidgets::describe(const QList<QWidget *> &widgets)
{
    QStringList names;
    for (const QWidget *widget : widgets)
        names << QStringLiteral("%1 \"%2\"").arg(QLatin1String(widget->metaObject()->className()),
                                                 widget->objectName());
    return names.join(QStringLiteral(", "));
}

void ProgramWidgets::testFunctionMayHaveStarted(const QMetaObject *testClass)
{
    if (!qApp || QThread::currentThread() != qApp->thread())
        return;
    const char *const current = QTest::currentTestFunction();
    // A look from inside initTestCase or cleanupTestCase comes from the test's own code (Qt
    // Test calls them without one): what initTestCase makes is the fixture of the functions
    // that follow, and cleanupTestCase may be letting go of what the last function left.
    if (!current || lastFunction == current || qstrcmp(current, "initTestCase") == 0
        || qstrcmp(current, "cleanupTestCase") == 0)
        return;
    testObjectClass = testClass;
    if (keepsWidgetsAcrossFunctions(testClass))
        return;
    checkFunctionThatEnded();
    lastFunction = current;
    aliveWhenItStarted.clear();
    for (QWidget *widget : programsTopLevelWidgets())
        aliveWhenItStarted << widget;
}

void ProgramWidgets::checkFunctionThatEnded()
{
    if (lastFunction.isEmpty())
        return;
    QList<QWidget *> left = alive();
    for (const QPointer<QWidget> &before : qAsConst(aliveWhenItStarted))
        left.removeAll(before.data());
    if (!left.isEmpty())
        fail(QStringLiteral("%1::%2() left widgets of the program alive: %3")
                 .arg(QLatin1String(testObjectClass->className()), QString::fromUtf8(lastFunction),
                      describe(left)));
}

bool ProgramWidgets::checkAtEnd()
{
    const QList<QWidget *> left = alive();
    if (!left.isEmpty())
        fail(QStringLiteral("%1: widgets of the program alive after cleanupTestCase: %2")
                 .arg(QLatin1String(testObjectClass ? testObjectClass->className() : "test"),
                      describe(left)));
    return failures.isEmpty();
}
