#include "QtApplication.h"

#include "BackgroundSend.h"
#include "BusyDialog.h"
#include "BusyScreenLowering.h"
#include "CommandInputGuard.h"
#include "DatabaseWaitScreen.h"

#include <QCoreApplication>

namespace Kalvex {

QtApplication::QtApplication(int &argc, char **argv, const QString &title,
                             const QCA::SecureArray &apiKey, const QString &applicationName,
                             const QString &senderAddress, const QString &senderName,
                             const QString &logAddress, const QString &logName,
                             const QString &tag1, const QString &tag2)
    : QApplication(argc, argv),
      m_title(title),
      sendgridInterface(apiKey, applicationName, senderAddress, senderName, logAddress, logName,
                        tag1, tag2)
{
    CommandInputGuard::install();
    m_lowering = new BusyScreenLowering([this] { return busyScreen(); }, this);
    installEventFilter(m_lowering);
    m_databaseWaitScreen = new DatabaseWaitScreen(
        [this] { return m_busyDialog && m_busyDialog->isVisible(); }, this);
    CommandInputGuard::setDatabaseWaitNotice(
        [screen = m_databaseWaitScreen](bool waiting) { screen->setWaiting(waiting); });
}

QtApplication::~QtApplication()
{
    CommandInputGuard::setDatabaseWaitNotice(nullptr);
    // Its screen is a widget: it goes while the application still stands.
    delete m_databaseWaitScreen;
    m_databaseWaitScreen = nullptr;
    removeBusyDialog();
    // The program's windows are gone; a report on its way still gets its time to go.
    BackgroundSend::finishPendingAtExit();
}

void QtApplication::removeBusyDialog()
{
    // Forgotten before it goes: while its destructor runs it hides itself, and what watches
    // the busy screen then must no longer take it for one.
    QProgressDialog *dialog = m_busyDialog;
    m_busyDialog = nullptr;
    delete dialog;
}

bool QtApplication::notify(QObject *receiver, QEvent *event)
{
    return CommandInputGuard::deliver(receiver, event,
                                      [&] { return QApplication::notify(receiver, event); });
}

QWidget *QtApplication::databaseWaitScreen() const
{
    return m_databaseWaitScreen ? m_databaseWaitScreen->shownScreen() : nullptr;
}

QtApplication *QtApplication::instance()
{
    return qobject_cast<QtApplication *>(QCoreApplication::instance());
}

void QtApplication::showBusyScreenText(bool show, const QString &text)
{
    if (!show) {
        removeBusyDialog();
        // Input is let through again only now; what queued up meanwhile is dropped as it
        // comes in.
        CommandInputGuard::end(m_busyWait);
        m_busyWait = 0;
        return;
    }

    const QString label = text.isEmpty() ? tr("  Processing...Please wait") : text;
    if (m_busyDialog) {
        m_busyDialog->setLabelText(label);
    } else {
        // While the busy screen is up, user input reaches only the busy screen and the boxes
        // and dialogs that the work opens.
        if (m_busyWait == 0)
            m_busyWait = CommandInputGuard::begin();
        auto *dialog = new BusyDialog(label, m_title);
        dialog->showAndHideThrough(m_lowering);
        m_busyDialog = dialog;
    }
    // Shown, unless a box of the work is open: then it comes back when the box closes.
    m_lowering->setWanted(true);
    QCoreApplication::processEvents();
}

void QtApplication::showBusyScreen(bool show)
{
    showBusyScreenText(show);
}

} // namespace Kalvex
