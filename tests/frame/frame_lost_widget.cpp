// A test function that makes a parentless widget and loses it: the widget stays reachable
// through QApplication's list of widgets, so no leak checker sees it. The program must fail,
// naming the function and the widget.

#include "TestEnvironment.h"

#include <QLabel>
#include <QtCrypto>
#include <QtTest>

class FrameLostWidget : public QObject
{
    Q_OBJECT

private slots:
    void losesAWidget()
    {
        auto *label = new QLabel(QStringLiteral("made and lost"));
        label->setObjectName(QStringLiteral("planted"));
        label->show();
        QVERIFY(label->isVisible());
    }
    void comesAfter() { QVERIFY(QCoreApplication::instance()); }
};

TARN_TEST_MAIN(FrameLostWidget)
#include "frame_lost_widget.moc"
