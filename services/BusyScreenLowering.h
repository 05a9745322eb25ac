#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace Kalvex {

// Keeps the busy screen, which stays on top of every window, from covering the boxes and
// dialogs that work opens: while a modal window is open, the busy screen is lowered, and it
// comes back when the window that lowered it closes and the busy screen is still wanted.
class BusyScreenLowering : public QObject
{
    Q_OBJECT
public:
    // busyScreen gives the busy screen while it exists, else null.
    BusyScreenLowering(std::function<QWidget *()> busyScreen, QObject *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void modalShown(QWidget *window);
    void modalClosed(QObject *window);

    std::function<QWidget *()> m_busyScreen;
    // The open modal windows that lowered the busy screen, and the busy screen they lowered.
    struct Lowered
    {
        QObject *window;
        QPointer<QWidget> busyScreen;
    };
    QList<Lowered> m_lowered;
};

} // namespace Kalvex
