#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace Kalvex {

// The busy screen of a command that waits on the database. Statements run on the program's
// one thread, which draws nothing while one waits: before each statement that the handler of
// the user's input makes, a panel saying so is shown over the window the input went to and
// painted there and then, so that a statement held up by a lock or a silent server shows
// the wait for as long as it lasts. It goes when the handler returns, and as soon as another
// window appears (a box or dialog of the command, which it never covers); the command's next
// statement shows it again. It lies within the window, takes no keyboard focus and makes no
// window of its own, so nothing the user typed before the wait is taken in the middle of the
// command; where the program's own busy screen is up it stays away.
class DatabaseWaitScreen : public QObject
{
    Q_OBJECT
public:
    // otherScreenShown tells whether the program's own busy screen is shown.
    DatabaseWaitScreen(std::function<bool()> otherScreenShown, QObject *parent = nullptr);
    ~DatabaseWaitScreen() override;

    // The notice of CommandInputGuard::setDatabaseWaitNotice.
    void setWaiting(bool waiting);
    // The screen while it is shown, else null.
    QWidget *shownScreen() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void raise();
    void lower();

    std::function<bool()> m_otherScreenShown;
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_inputWindow; // the window of the user's last click or key
};

} // namespace Kalvex
