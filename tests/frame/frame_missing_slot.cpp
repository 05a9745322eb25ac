// Calls by name of slots that the object's class does not have (renamed since the test was
// written): directly, and as the answer to a box that the program opens. Each function must
// fail, naming the class and the member, and the box left open must not hold the program up.

#include "CallByName.h"
#include "ModalAnswerer.h"
#include "TestEnvironment.h"

#include <QDialog>
#include <QTimer>
#include <QtCrypto>
#include <QtTest>

// Stands for a dialog of the program with a private slot that the tests reach by name.
class FrameSlotOwner : public QObject
{
    Q_OBJECT
public:
    int pressed = 0;

private slots:
    void on_pushButtonGo_clicked() { ++pressed; }
};

class FrameMissingSlot : public QObject
{
    Q_OBJECT

private slots:
    void callsARenamedSlot()
    {
        FrameSlotOwner owner;
        owner.setObjectName(QStringLiteral("owner"));
        TARN_CALL_BY_NAME(&owner, "on_pushButtonGo_clicked");
        QCOMPARE(owner.pressed, 1);
        TARN_CALL_BY_NAME(&owner, "on_pushButtonGO_clicked");
        QCOMPARE(owner.pressed, 2);
    }
    void callsASlotWithArgumentsItDoesNotTake()
    {
        FrameSlotOwner owner;
        TARN_CALL_BY_NAME(&owner, "on_pushButtonGo_clicked", Q_ARG(int, 3));
        QCOMPARE(owner.pressed, 1);
    }
    void answersABoxByARenamedSlot()
    {
        ModalAnswerer answerer;
        answerer.handle([](QWidget *box) { TARN_CALL_BY_NAME(box, "acept"); });
        QDialog box;
        box.setWindowTitle(QStringLiteral("frame box"));
        box.exec();
        QVERIFY(!box.isVisible());
    }
};

TARN_TEST_MAIN(FrameMissingSlot)
#include "frame_missing_slot.moc"
