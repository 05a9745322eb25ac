// A web page of the default profile, made by a test and lost once it showed its content: the
// profile and the web engine's own records keep it, so no leak checker reports it. The program
// must fail, naming the page. Built with FRAME_RELEASES_PAGE, the test deletes the page and
// the program passes.

#include "TestBudgets.h"
#include "WebEngineTestMain.h"

#include <QSignalSpy>
#include <QWebEnginePage>

class FrameLostWebPage : public QObject
{
    Q_OBJECT

private slots:
    void losesAPage()
    {
        auto *page = new QWebEnginePage;
        page->setObjectName(QStringLiteral("planted"));
        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
        page->setHtml(QStringLiteral("<p>a page</p>"));
        // Bounds a hang of the web engine (the page is a line of text).
        QVERIFY2(!loaded.isEmpty() || loaded.wait(120000), "the page did not load within 120 s");
        QVERIFY(loaded.first().first().toBool());
#ifdef FRAME_RELEASES_PAGE
        delete page;
#endif
    }
};

TARN_WEBENGINE_TEST_MAIN(FrameLostWebPage)
#include "frame_lost_web_page.moc"
