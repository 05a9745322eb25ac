#pragma once

#include "SendgridInterface.h"

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QtCrypto>

#include <QProgressDialog>

namespace Kalvex {

class BusyScreenLowering;
class DatabaseWaitScreen;

// Application base: a QApplication with the program's one busy screen, which long
// operations show, relabel and remove, and the program's own e-mail sender.
class QtApplication : public QApplication
{
    Q_OBJECT
public:
    QtApplication(int &argc, char **argv, const QString &title, const QCA::SecureArray &apiKey,
                  const QString &applicationName, const QString &senderAddress,
                  const QString &senderName, const QString &logAddress, const QString &logName,
                  const QString &tag1, const QString &tag2);
    ~QtApplication() override;

    // The running application object, or null when it is not a QtApplication.
    static QtApplication *instance();
    // The busy screen while it exists, otherwise null.
    QProgressDialog *busyScreen() const { return m_busyDialog; }
    // The busy screen of a command that waits on the database, while it is shown; else null.
    QWidget *databaseWaitScreen() const;
    QString title() const { return m_title; }

    // Every delivery passes the command input filter: input that starts a command runs it as
    // one, and the filter learns when the handlers that wait on the database are done.
    bool notify(QObject *receiver, QEvent *event) override;

public slots:
    void showBusyScreenText(bool show, const QString &text = QString());
    void showBusyScreen(bool show);

private:
    void removeBusyDialog();

    QPointer<QProgressDialog> m_busyDialog;
    BusyScreenLowering *m_lowering = nullptr; // shows and hides the busy screen
    DatabaseWaitScreen *m_databaseWaitScreen = nullptr;
    int m_busyWait = 0; // the wait that keeps input from the other windows, 0 for none
    QString m_title;

public:
    SendgridInterface sendgridInterface;
};

} // namespace Kalvex
