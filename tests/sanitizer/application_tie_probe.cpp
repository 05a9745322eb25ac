// A test program run as the suite's tests of Qt WebEngine views are (on the X server, under the
// sanitizer settings), that shows their leak check, which runs while the application still
// lives, sees an object of the program's that only the application, its event loop or Qt's
// other records of the program's objects hold: whatever these point to would pass for
// reachable. Built with TARN_WEBENGINE_TEST_MAIN, with the program's own application
// (TARN_APP_WEBENGINE_TEST_MAIN) when TARN_PROBE_PROGRAM_APPLICATION is defined, and, with
// TARN_PROBE_PLAIN_MAIN, as the other tests are (TARN_TEST_MAIN, offscreen, a label in place of
// the web view), whose leak check runs when the process ends; with both defined, as the demo's
// tests are (TARN_APP_TEST_MAIN). A view shows a page; with TARN_PLANT_LEAK set an object is
// then tied and lost:
//   appSignal    the object is connected to the application's primaryScreenChanged,
//   appReceiver  the object's signal is connected to a slot of the application,
//   appContext   the object's signal is connected to a function with the application as context,
//   appFilter    the object is installed as an event filter on the application,
//   appParent    the object is made a child of the application,
//   appProperty  the object is kept in a dynamic property of the application,
//   singleShot   a single-shot timer that is still to come is to call a function holding it,
//   postedCall   a call posted to the application, not yet made, holds it,
//   mainThread   the object is connected to the main thread's finished signal,
//   window       the object is a window that was shown,
// or
//   glContext    an OpenGL context of the program's own is made and lost.
// The run must fail with a report that reaches tieObjectToApplication (loseOpenGLContext) and the
// test function. The lost context is made as Qt WebEngine makes its shared one when the
// application starts, through Mesa's GLX library, whose driver's own block the suppressions
// leave out (tests/lsan-qt.supp): that rule must not hide the program's.
// Without it nothing is tied and the run must end cleanly: what the tests and the program keep
// tied to the application on purpose is not reported.

#include "PlantedLeak.h"
#include "StaleStack.h"
#ifdef TARN_PROBE_PLAIN_MAIN
#ifdef TARN_PROBE_PROGRAM_APPLICATION
#include "AppTestMain.h"
#endif
#include "TestEnvironment.h"

#include <QLabel>
#include <QtCrypto>
#include <QtTest>
#else
#include "WebEngineTestMain.h"
#ifdef TARN_PROBE_PROGRAM_APPLICATION
#include "AppTestMain.h"
#endif

#include <QWebEngineView>
#endif

#include <QOpenGLContext>
#include <QScreen>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <QWindow>


namespace {

const QByteArrayList ties = {"appSignal",  "appReceiver", "appContext", "appFilter",
                             "appParent",  "appProperty", "singleShot", "postedCall",
                             "mainThread", "window",     "glContext"};

// The object is lost when this returns: only the application's tie holds its address.
__attribute__((noinline)) void tieObjectToApplication(const QByteArray &tie)
{
    if (tie == "window") {
        auto *lost = new QWindow;
        markPlantedLeak(lost, QStringLiteral("a window of its own"));
        lost->resize(200, 100);
        lost->show();
        return;
    }
    auto *lost = new QObject;
    markPlantedLeak(lost, QStringLiteral("tied to the application"));
    if (tie == "appFilter") {
        qApp->installEventFilter(lost);
    } else if (tie == "appParent") {
        lost->setParent(qApp);
    } else if (tie == "appReceiver") {
        QObject::connect(lost, &QObject::objectNameChanged, qApp, &QApplication::setStyleSheet);
    } else if (tie == "appContext") {
        QObject::connect(lost, &QObject::objectNameChanged, qApp,
                         [](const QString &) { qApp->setProperty("seen", true); });
    } else if (tie == "appProperty") {
        qApp->setProperty("kept", QVariant::fromValue(lost));
    } else if (tie == "singleShot") {
        QTimer::singleShot(24 * 3600 * 1000, [lost] { lost->setProperty("seen", true); });
    } else if (tie == "postedCall") {
        QMetaObject::invokeMethod(
            qApp, [lost] { lost->setProperty("seen", true); }, Qt::QueuedConnection);
    } else if (tie == "mainThread") {
        QObject::connect(QThread::currentThread(), &QThread::finished, lost,
                         [lost] { lost->setProperty("seen", true); });
    } else {
        QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, lost,
                         [lost](QScreen *) { lost->setProperty("seen", true); });
    }
}

// The context is lost when this returns: made on the path of the one Qt WebEngine shares, it
// holds what the driver made for it.
__attribute__((noinline)) bool loseOpenGLContext()
{
    auto *lost = new QOpenGLContext;
    markPlantedLeak(lost, QStringLiteral("an OpenGL context of its own"));
    return lost->create();
}

} // namespace

class ApplicationTieProbe : public QObject
{
    Q_OBJECT

private slots:
    void viewShowsAPage()
    {
        const QByteArray plant = qgetenv("TARN_PLANT_LEAK");
        QVERIFY2(plant.isEmpty() || ties.contains(plant),
                 qPrintable("TARN_PLANT_LEAK must be one of " + ties.join(", ")));
        {
#ifdef TARN_PROBE_PLAIN_MAIN
            QLabel view(QStringLiteral("application tie probe"));
            view.show();
            QVERIFY2(QTest::qWaitForWindowExposed(&view), "the label was not shown");
#else
            QWebEngineView view;
            QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
            view.setHtml(QStringLiteral("<p>application tie probe</p>"));
            view.show();
            // Both bound a hang of the X server or the web engine (the page is a line of text).
            QVERIFY2(QTest::qWaitForWindowExposed(&view, 120000),
                     "the view was not shown within 120 s");
            QVERIFY2(!loaded.isEmpty() || loaded.wait(120000),
                     "the page did not load within 120 s");
#endif
            if (plant == "glContext")
                QVERIFY2(loseOpenGLContext(), "no OpenGL context could be made");
            else if (!plant.isEmpty())
                tieObjectToApplication(plant);
            view.close();
        }
        clearStaleStack();
    }
};

#if defined(TARN_PROBE_PLAIN_MAIN) && defined(TARN_PROBE_PROGRAM_APPLICATION)
TARN_APP_TEST_MAIN(ApplicationTieProbe)
#elif defined(TARN_PROBE_PLAIN_MAIN)
TARN_TEST_MAIN(ApplicationTieProbe)
#elif defined(TARN_PROBE_PROGRAM_APPLICATION)
TARN_APP_WEBENGINE_TEST_MAIN(ApplicationTieProbe)
#else
TARN_WEBENGINE_TEST_MAIN(ApplicationTieProbe)
#endif
#include "application_tie_probe.moc"
