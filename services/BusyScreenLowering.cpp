/*
 * Works out the busy screen's visibility from two facts: whether the work wants it, and whether
 * the list of open boxes is empty. setWanted changes the first, eventFilter and boxDestroyed the
 * second, and each change ends in update(), the one place that shows or hides the screen.
 */
#include "BusyScreenLowering.h"

#include <QEvent>

namespace Kalvex {

BusyScreenLowering::BusyScreenLowering(std::function<QWidget *()> busyScreen, QObject *parent)
    : QObject(parent), m_busyScreen(std::move(busyScreen))
{
}

void BusyScreenLowering::setWanted(bool wanted)
{
    m_wanted = wanted;
    update();
}

bool BusyScreenLowering::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
        auto *window = static_cast<QWidget *>(watched);
        QWidget *busyScreen = m_busyScreen();
        if (type == QEvent::Show && window->isWindow() && window->isModal() && busyScreen
            && window != busyScreen && !m_boxes.contains(window)) {
            m_boxes.append(window);
            connect(window, &QObject::destroyed, this, &BusyScreenLowering::boxDestroyed);
            update();
        } else if (type == QEvent::Hide && !window->isVisible() && m_boxes.contains(window)) {
            // Closed or hidden; a box that is only minimised is still open.
            m_boxes.removeAll(window);
            // A box shown again is listed and connected anew, so without this its connections
            // would pile up.
            disconnect(window, &QObject::destroyed, this, &BusyScreenLowering::boxDestroyed);
            update();
        }
    }
    return QObject::eventFilter(watched, event);
}

void BusyScreenLowering::boxDestroyed(QObject *box)
{
    // Going backwards keeps the remaining indexes valid after a removal. The null test is needed
    // because a QPointer is already cleared when destroyed() is emitted.
    for (int i = m_boxes.size() - 1; i >= 0; --i) {
        if (m_boxes.at(i).isNull() || m_boxes.at(i).data() == box)
            m_boxes.removeAt(i);
    }
    update();
}

void BusyScreenLowering::update()
{
    QWidget *busyScreen = m_busyScreen();
    if (!busyScreen)
        return;
    const bool visible = m_wanted && m_boxes.isEmpty();
    if (busyScreen->isVisible() == visible)
        return;
    // While the flag is set, BusyDialog::setVisible acts itself instead of calling setWanted,
    // which would lead back here. The old value is restored, not false, in case this call is
    // nested in another.
    const bool outer = m_showingOrHiding;
    m_showingOrHiding = true;
    busyScreen->setVisible(visible);
    m_showingOrHiding = outer;
}

} // namespace Kalvex
