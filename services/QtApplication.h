#pragma once

#include "SendgridInterface.h"

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QtCrypto>

#include <QProgressDialog>

namespace Kalvex {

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
    QString title() const { return m_title; }

    // Input that starts a command runs it as one: meanwhile further input reaches only the
    // windows the command opens.
    bool notify(QObject *receiver, QEvent *event) override;

public slots:
    void showBusyScreenText(bool show, const QString &text = QString());
    void showBusyScreen(bool show);
    void setBusyScreenVisible(bool visible);

private:
    QPointer<QProgressDialog> m_busyDialog;
    bool m_busyInputGuarded = false; // input is kept from the other windows
    QString m_title;

public:
    SendgridInterface sendgridInterface;
};

} // namespace Kalvex
