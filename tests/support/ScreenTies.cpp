/*
 * Has KeptObjectTies cut the ties of each screen the application currently lists.
 */
#include "ScreenTies.h"

#include "KeptObjectTies.h"

#include <QGuiApplication>
#include <QScreen>

void ScreenTies::cut()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens)
        KeptObjectTies::cut(screen);
}
