#include "QtApplication.h"
#include "TestEnvironment.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

using Kalvex::QtApplication;

class TestQtApplication : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void applicationOwnsItsSender();
    void busyScreenShowsDefaultText();
    void busyScreenIsRelabelledNotDuplicated();
    void visibilityWithoutBusyScreenDoesNothing();
    void hiddenBusyScreenKeepsItsLabel();
    void removingAbsentBusyScreenDoesNothing();
    void signalsReachTheSlots();
};

void TestQtApplication::cleanup()
{
    QtApplication::instance()->showBusyScreen(false);
}

void TestQtApplication::applicationOwnsItsSender()
{
    QtApplication *app = QtApplication::instance();
    QVERIFY(app);
    QCOMPARE(app->title(), QStringLiteral("TARN Admin"));
    QCOMPARE(app->sendgridInterface.taggedSubject(QStringLiteral("Backup failed")),
             QStringLiteral("Backup failed - TARN Admin"));
    QVERIFY(!app->busyScreen());
}

void TestQtApplication::busyScreenShowsDefaultText()
{
    QtApplication *app = QtApplication::instance();
    app->showBusyScreen(true);
    QProgressDialog *dialog = app->busyScreen();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->labelText(), QStringLiteral("  Processing...Please wait"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("TARN Admin"));
    QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(dialog->findChildren<QPushButton *>().isEmpty());
    QCOMPARE(dialog->minimum(), 0);
    QCOMPARE(dialog->maximum(), 0);
    QCOMPARE(dialog->size(), QSize(400, 100));
    QVERIFY(!dialog->parentWidget());
}

void TestQtApplication::busyScreenIsRelabelledNotDuplicated()
{
    QtApplication *app = QtApplication::instance();
    app->showBusyScreen(true);
    QProgressDialog *first = app->busyScreen();
    app->showBusyScreenText(true, QStringLiteral("Loading...Please Wait"));
    QCOMPARE(app->busyScreen(), first);
    QCOMPARE(first->labelText(), QStringLiteral("Loading...Please Wait"));
    int dialogs = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        dialogs += qobject_cast<QProgressDialog *>(widget) ? 1 : 0;
    QCOMPARE(dialogs, 1);
}

void TestQtApplication::visibilityWithoutBusyScreenDoesNothing()
{
    QtApplication *app = QtApplication::instance();
    app->setBusyScreenVisible(true);
    QVERIFY(!app->busyScreen());
}

void TestQtApplication::hiddenBusyScreenKeepsItsLabel()
{
    QtApplication *app = QtApplication::instance();
    app->showBusyScreenText(true, QStringLiteral("Saving"));
    QPointer<QProgressDialog> dialog = app->busyScreen();
    app->setBusyScreenVisible(false);
    QVERIFY(dialog && !dialog->isVisible());
    app->setBusyScreenVisible(true);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->labelText(), QStringLiteral("Saving"));
    // Showing again from hidden relabels the same dialog; the empty text gives the default.
    app->setBusyScreenVisible(false);
    app->showBusyScreen(true);
    QCOMPARE(app->busyScreen(), dialog.data());
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->labelText(), QStringLiteral("  Processing...Please wait"));
    app->showBusyScreen(false);
    QVERIFY(!app->busyScreen());
    QVERIFY(!dialog);
}

void TestQtApplication::removingAbsentBusyScreenDoesNothing()
{
    QtApplication *app = QtApplication::instance();
    app->showBusyScreen(false);
    app->showBusyScreenText(false, QStringLiteral("ignored"));
    QVERIFY(!app->busyScreen());
}

// Dialogs drive the busy screen through their own signals.
class BusySignalSource : public QObject
{
    Q_OBJECT
signals:
    void showBusyScreen(bool show);
    void setBusyScreenVisible(bool visible);
};

void TestQtApplication::signalsReachTheSlots()
{
    QtApplication *app = QtApplication::instance();
    BusySignalSource source;
    connect(&source, SIGNAL(showBusyScreen(bool)), app, SLOT(showBusyScreen(bool)));
    connect(&source, SIGNAL(setBusyScreenVisible(bool)), app, SLOT(setBusyScreenVisible(bool)));
    emit source.showBusyScreen(true);
    QVERIFY(app->busyScreen() && app->busyScreen()->isVisible());
    emit source.setBusyScreenVisible(false);
    QVERIFY(!app->busyScreen()->isVisible());
    emit source.showBusyScreen(false);
    QVERIFY(!app->busyScreen());
}

// The application object under test is the program's application base, not a plain
// QApplication, so this test makes its own main.
int main(int argc, char *argv[])
{
    TestEnvironment::prepareProcess();
    QCA::Initializer cryptoInit;
    QtApplication app(argc, argv, QStringLiteral("TARN Admin"),
                      QCA::SecureArray(QByteArrayLiteral("SG.test-key")), QStringLiteral("TARN Admin"),
                      QStringLiteral("system@x.test"), QStringLiteral("TARN Admin System"),
                      QStringLiteral("logs@x.test"), QStringLiteral("TARN Admin Logs"), QString(),
                      QString());
    TestEnvironment::prepareApplication();
    TestQtApplication tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_QtApplication.moc"
