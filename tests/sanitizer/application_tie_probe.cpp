// A test program run as the suite's tests of Qt WebEngine views are (on the X server, under the
// sanitizer settings), that shows their leak check, which runs while the application still
// lives, sees an object of the program's tied to the application: whatever the application
// points to would pass for reachable. Built with TARN_WEBENGINE_TEST_MAIN, and with the
// program's own application (TARN_APP_WEBENGINE_TEST_MAIN) when TARN_PROBE_PROGRAM_APPLICATION
// is defined. A web view shows a page; with TARN_PLANT_LEAK set an object is then tied to the
// application and lost:
//   appSignal    the object is connected to the application's primaryScreenChanged,
//   appReceiver  the object's signal is connected to a slot of the application,
//   appContext   the object's signal is connected to a function with the application as context,
//   appFilter    the object is installed as an event filter on the application,
//   appParent    the object is made a child of the application.
// The run must fail with a report that reaches tieObjectToApplication and the test function.
// Without it nothing is tied and the run must end cleanly: what the tests and the program keep
// tied to the application on purpose is not reported.

#include "PlantedLeak.h"
#include "StaleStack.h"
#include "WebEngineTestMain.h"
#ifdef TARN_PROBE_PROGRAM_APPLICATION
#include "AppTestMain.h"
#endif

#include <QScreen>
#include <QSignalSpy>
#include <QVariant>
#include <QWebEngineView>


namespace {

const QByteArrayList ties = {"appSignal", "appReceiver", "appContext", "appFilter", "appParent"};

// The object is lost when this returns: only the application's tie holds its address.
__attribute__((noinline)) void tieObjectToApplication(const QByteArray &tie)
{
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
    } else {
        QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, lost,
                         [lost](QScreen *) { lost->setProperty("seen", true); });
    }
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
            QWebEngineView view;
            QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
            view.setHtml(QStringLiteral("<p>application tie probe</p>"));
            view.show();
            // Both bound a hang of the X server or the web engine (the page is a line of text).
            QVERIFY2(QTest::qWaitForWindowExposed(&view, 120000),
                     "the view was not shown within 120 s");
            QVERIFY2(!loaded.isEmpty() || loaded.wait(120000),
                     "the page did not load within 120 s");
            if (!plant.isEmpty())
                tieObjectToApplication(plant);
            view.close();
        }
        clearStaleStack();
    }
};

#ifdef TARN_PROBE_PROGRAM_APPLICATION
TARN_APP_WEBENGINE_TEST_MAIN(ApplicationTieProbe)
#else
TARN_WEBENGINE_TEST_MAIN(ApplicationTieProbe)
#endif
#include "application_tie_probe.moc"
