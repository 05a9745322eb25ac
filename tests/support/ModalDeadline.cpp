/*
 * Polls every 100 ms for the window that awaits an answer and measures how long the same one has
 * stayed in front. Past the limit, check() records a failure in the running test and closes the
 * window, which lets the blocked exec() return. Answering code reports through a property on the
 * window itself, so the two sides share no list. The limit and the last message are file-wide, not
 * kept per object.
 */
#include "ModalDeadline.h"

#include "QtApplication.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QtTest>

#include <algorithm>
#include <utility>

namespace {

const char *const AnsweredProperty = "tarnAnsweredByTest";
int deadlineMs = ModalDeadline::DefaultDeadlineMs;
QString lastFailureMessage;

// The window that a test would have to answer now: an open menu before a modal window.
QWidget *windowAwaitingAnswer()
{
    QWidget *window = QApplication::activePopupWidget();
    if (!window)
        window = QApplication::activeModalWidget();
    if (!window || !window->isVisible() || window->property(AnsweredProperty).toBool())
        return nullptr;
    if (Kalvex::QtApplication *app = Kalvex::QtApplication::instance())
        if (window == app->busyScreen())
            return nullptr;
    return window;
}

// What a failure names window by: its kind, title and main text.
QString describe(QWidget *window)
{
    QString text = QStringLiteral("%1 \"%2\"")
                       .arg(QString::fromLatin1(window->metaObject()->className()), window->windowTitle());
    if (auto *box = qobject_cast<QMessageBox *>(window)) {
        text += QStringLiteral(": ") + box->text();
    } else if (auto *menu = qobject_cast<QMenu *>(window)) {
        QStringList entries;
        for (QAction *action : menu->actions())
            entries << action->text();
        text += QStringLiteral(": ") + entries.join(QLatin1Char('|'));
    }
    return text;
}

} // namespace

ModalDeadline::ModalDeadline(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &ModalDeadline::check);
    m_timer.start();
}

void ModalDeadline::install()
{
    static QPointer<ModalDeadline> installed;
    // The application owns the object, and the QPointer turns null when it is deleted, so a later
    // call creates a new one.
    if (!installed)
        installed = new ModalDeadline(QCoreApplication::instance());
}

int ModalDeadline::setDeadline(int ms)
{
    return std::exchange(deadlineMs, ms);
}

QString ModalDeadline::lastFailure()
{
    return lastFailureMessage;
}

void ModalDeadline::markAnswered(QWidget *window)
{
    if (window)
        window->setProperty(AnsweredProperty, true);
}

void ModalDeadline::markUnanswered(QWidget *window)
{
    if (window)
        window->setProperty(AnsweredProperty, false);
}

void ModalDeadline::check()
{
    QWidget *window = windowAwaitingAnswer();
    // A change of window restarts the clock: a menu opened over a dialog is timed by itself, and
    // the dialog begins again from zero once the menu is gone.
    if (window != m_waiting) {
        m_waiting = window;
        m_openFor.start();
        return;
    }
    if (!window)
        return;
    // The smaller value wins: 20000 ms drops to 1000 after a failure, while a limit shortened to
    // 50 stays 50.
    const int deadline = QTest::currentTestFailed() ? std::min(AfterFailureMs, deadlineMs) : deadlineMs;
    if (m_openFor.elapsed() < deadline)
        return;
    const QString message = QStringLiteral("Nothing answered %1 within %2 ms; closed it")
                                .arg(describe(window))
                                .arg(deadline);
    lastFailureMessage = message;
    // A failed check rather than QTest::qFail, which a test of this class could not expect.
    QTest::qVerify(false, "the window was answered", qPrintable(message), __FILE__, __LINE__);
    // Forgotten before the close, so a window that stays open is timed afresh instead of failing
    // the test again at the next tick.
    m_waiting = nullptr;
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->reject();
    else
        window->close();
}
