#include "ScreenTies.h"

#include <QGuiApplication>
#include <QScreen>

void ScreenTies::cut()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        QObject::disconnect(screen, nullptr, nullptr, nullptr);
        const QObjectList children = screen->children();
        for (QObject *child : children)
            child->setParent(nullptr);
    }
}
