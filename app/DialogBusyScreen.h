#pragma once

#include "QtApplication.h"

#include <QObject>

// Connects a dialog's showBusyScreen(bool) signal to the application's busy screen, as the
// main window does for every dialog that covers its own long work.
template<typename Dialog>
void connectToBusyScreen(Dialog *dialog)
{
    if (Kalvex::QtApplication *app = Kalvex::QtApplication::instance())
        QObject::connect(dialog, &Dialog::showBusyScreen, app, &Kalvex::QtApplication::showBusyScreen);
}
