// One test function makes a window that the next one uses and deletes. Built twice: as it is,
// the program must fail, naming the function that left the window; built with
// FRAME_DECLARES_KEEPING, the test class says that its functions hand widgets on, and the
// program passes.

#include "TestEnvironment.h"

#include <QPointer>
#include <QWidget>
#include <QtCrypto>
#include <QtTest>

class FrameWidgetHandedOn : public QObject
{
    Q_OBJECT
#ifdef FRAME_DECLARES_KEEPING
    Q_CLASSINFO("keepsWidgetsAcrossFunctions", "yes")
#endif

private slots:
    void makesAWindow()
    {
        m_window = new QWidget;
        m_window->setObjectName(QStringLiteral("handedOn"));
        QVERIFY(m_window->isWindow());
    }
    void usesTheWindow()
    {
        QVERIFY(m_window);
        delete m_window;
    }

private:
    QPointer<QWidget> m_window;
};

TARN_TEST_MAIN(FrameWidgetHandedOn)
#include "frame_widget_handed_on.moc"
