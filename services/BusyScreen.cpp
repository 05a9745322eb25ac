#include "BusyScreen.h"

#include "QtApplication.h"

namespace TARNCommon {

void showBusyScreenText(bool show, const QString &text)
{
    if (Kalvex::QtApplication *app = Kalvex::QtApplication::instance())
        app->showBusyScreenText(show, text);
}

void setBusyScreenVisible(bool visible)
{
    if (Kalvex::QtApplication *app = Kalvex::QtApplication::instance())
        app->setBusyScreenVisible(visible);
}

} // namespace TARNCommon
