#include "BusyScreenLowering.h"

#include <QEvent>
#include <QWidget>

namespace Kalvex {

BusyScreenLowering::BusyScreenLowering(std::function<QWidget *()> busyScreen, QObject *parent)
    : QObject(parent), m_busyScreen(std::move(busyScreen))
{
}

bool BusyScreenLowering::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
        auto *window = static_cast<QWidget *>(watched);
        if (type == QEvent::Show && window->isWindow() && window->isModal())
            modalShown(window);
        else if (type == QEvent::Hide && !m_lowered.isEmpty())
            modalClosed(window);
    }
    return QObject::eventFilter(watched, event);
}

void BusyScreenLowering::modalShown(QWidget *window)
{
    QWidget *busyScreen = m_busyScreen();
    if (!busyScreen || window == busyScreen || !busyScreen->isVisible())
        return;
    m_lowered.append(Lowered{window, busyScreen});
    connect(window, &QObject::destroyed, this, &BusyScreenLowering::modalClosed,
            Qt::UniqueConnection);
    busyScreen->hide();
}

void BusyScreenLowering::modalClosed(QObject *window)
{
    for (int i = m_lowered.size() - 1; i >= 0; --i) {
        if (m_lowered.at(i).window != window)
            continue;
        const QPointer<QWidget> busyScreen = m_lowered.takeAt(i).busyScreen;
        disconnect(window, &QObject::destroyed, this, &BusyScreenLowering::modalClosed);
        // The work that showed it goes on after its box, unless it removed the busy screen
        // meanwhile or raised it again itself.
        if (busyScreen && busyScreen == m_busyScreen())
            busyScreen->show();
        return;
    }
}

} // namespace Kalvex
