// A test program run as the suite's tests of Qt WebEngine views are (TARN_WEBENGINE_TEST_MAIN,
// on the X server) under the sanitizer settings, that shows their leak check, which runs while
// the application still lives, sees an object of the program's tied to the application: the
// application is alive at the check, so whatever it points to would pass for reachable. A web
// view shows a page; with TARN_PLANT_LEAK set an object is then tied to the application and
// lost:
//   appSignal   the object is connected to the application's primaryScreenChanged,
//   appFilter   the object is installed as an event filter on the application,
//   appParent   the object is made a child of the application.
// The run must fail with a report that reaches tieObjectToApplication and the test function.
// Without it nothing is tied and the run must end cleanly.

#include "StaleStack.h"
#include "WebEngineTestMain.h"

#include <QScreen>
#include <QSignalSpy>
#include <QVariant>
#include <QWebEngineView>


namespace {

// The object is lost when this returns: only the application's tie holds its address.
__attribute__((noinline)) void tieObjectToApplication(const QByteArray &tie)
{
    auto *lost = new QObject;
    lost->setObjectName(QStringLiteral("tied to the application"));
    auto *lostBytes = new QByteArray(64, 'x');
    lost->setProperty("planted bytes", QVariant::fromValue(static_cast<void *>(lostBytes)));
    if (tie == "appFilter") {
        qApp->installEventFilter(lost);
    } else if (tie == "appParent") {
        lost->setParent(qApp);
    } else {
        QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, lost,
                         [lost](QScreen *) { lost->setProperty("seen", true); });
    }
}

} // namespace

class WebEngineTieProbe : public QObject
{
    Q_OBJECT

private slots:
    void viewShowsAPage()
    {
        const QByteArray plant = qgetenv("TARN_PLANT_LEAK");
        QVERIFY2(plant.isEmpty() || plant == "appSignal" || plant == "appFilter"
                     || plant == "appParent",
                 "TARN_PLANT_LEAK must be appSignal, appFilter or appParent");
        {
            QWebEngineView view;
            QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
            view.setHtml(QStringLiteral("<p>web engine tie probe</p>"));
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

TARN_WEBENGINE_TEST_MAIN(WebEngineTieProbe)
#include "webengine_tie_probe.moc"
