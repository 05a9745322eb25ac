// Windows made by a test with new and lost, one shown and one never shown: Qt lists every
// window it made until the application ends, so no leak checker reports them. The program must
// fail, naming both. Built with FRAME_CLOSES_WINDOWS, the test closes the windows and deletes
// them (the hidden one later, as an event loop would) and the program passes. The same test
// runs under each of the test mains: FRAME_QTAPP_MAIN (the program's application base),
// FRAME_APP_MAIN (the program's own application), FRAME_WEBENGINE_MAIN (the tests of web
// views, whose leak check runs while the application lives) or, with none, the plain main.

#if defined(FRAME_QTAPP_MAIN)
#include "QtAppTestMain.h"
#elif defined(FRAME_APP_MAIN)
#include "AppTestMain.h"
#elif defined(FRAME_WEBENGINE_MAIN)
#include "WebEngineTestMain.h"
#else
#include "TestEnvironment.h"
#endif

#include <QWindow>
#include <QtCrypto>
#include <QtTest>

class FrameLostWindow : public QObject
{
    Q_OBJECT

private slots:
    void losesWindows()
    {
        auto *shown = new QWindow;
        shown->setObjectName(QStringLiteral("planted shown"));
        shown->resize(200, 100);
        shown->show();
        QVERIFY2(QTest::qWaitForWindowExposed(shown), "the window was not shown");
        auto *hidden = new QWindow;
        hidden->setObjectName(QStringLiteral("planted hidden"));
        QVERIFY(!hidden->isVisible());
#ifdef FRAME_CLOSES_WINDOWS
        shown->close();
        delete shown;
        hidden->deleteLater();
#endif
    }
    void comesAfter() { QVERIFY(QCoreApplication::instance()); }
};

#if defined(FRAME_QTAPP_MAIN)
TARN_QTAPP_TEST_MAIN(FrameLostWindow)
#elif defined(FRAME_APP_MAIN)
TARN_APP_TEST_MAIN(FrameLostWindow)
#elif defined(FRAME_WEBENGINE_MAIN)
TARN_WEBENGINE_TEST_MAIN(FrameLostWindow)
#else
TARN_TEST_MAIN(FrameLostWindow)
#endif
#include "frame_lost_window.moc"
