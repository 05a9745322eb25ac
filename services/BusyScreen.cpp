/*
 * Forwards busy-screen calls to the running QtApplication, looked up on each call; without one,
 * nothing is shown and the dialog is null.
 */
#include "BusyScreen.h"

#include "QtApplication.h"

namespace TARNCommon {

void showBusyScreenText(bool show, const QString &text)
{
    if (Kalvex::QtApplication *app = Kalvex::QtApplication::instance())
        app->showBusyScreenText(show, text);
}

QProgressDialog *busyDialog()
{
    if (Kalvex::QtApplication *app = Kalvex::QtApplication::instance())
        return app->busyScreen();
    return nullptr;
}

} // namespace TARNCommon
