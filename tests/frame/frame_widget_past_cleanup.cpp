// A window that initTestCase makes and the test object keeps until it is destroyed, after
// cleanupTestCase: the program must fail, naming the window.

#include "TestEnvironment.h"

#include <QDialog>
#include <QtCrypto>
#include <QtTest>

#include <memory>

class FrameWidgetPastCleanup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_window = std::make_unique<QDialog>();
        m_window->setObjectName(QStringLiteral("keptByTheTestObject"));
    }
    void usesTheWindow()
    {
        m_window->show();
        QVERIFY(m_window->isVisible());
    }

private:
    std::unique_ptr<QDialog> m_window;
};

TARN_TEST_MAIN(FrameWidgetPastCleanup)
#include "frame_widget_past_cleanup.moc"
