#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// Ends a wait for an answer that never comes: a modal box, dialog or menu that the test leaves
// open unanswered past the deadline fails the running test with its title and text and is
// closed, so the test goes on and ends within seconds instead of at CTest's time-out. Once the
// test has failed, further unanswered windows are closed after a second. Every test process
// has one (TestEnvironment installs it); the busy screen is no box and is left alone.
class ModalDeadline : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultDeadlineMs = 20000;
    static constexpr int AfterFailureMs = 1000;

    static void install();
    // The deadline of windows opened from now on; returns the one it replaces (a test of this
    // class shortens it).
    static int setDeadline(int ms);
    // window has been answered by the test, which may keep it open as long as it needs.
    static void markAnswered(QWidget *window);
    // An answer that failed the test left window open: it waits for the deadline again.
    static void markUnanswered(QWidget *window);
    // The message of the last failure the deadline gave.
    static QString lastFailure();

private:
    explicit ModalDeadline(QObject *parent);
    void check();

    QTimer m_timer;
    QPointer<QWidget> m_waiting;
    QElapsedTimer m_openFor;
};
