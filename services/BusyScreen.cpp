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

QMessageBox::StandardButton messageBoxOverBusyScreen(QMessageBox::Icon icon, QWidget *parent,
                                                     const QString &title, const QString &text)
{
    setBusyScreenVisible(false);
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    setBusyScreenVisible(true);
    return pressed;
}

QProgressDialog *busyDialog()
{
    if (Kalvex::QtApplication *app = Kalvex::QtApplication::instance())
        return app->busyScreen();
    return nullptr;
}

QWidget *currentBusyScreen()
{
    return busyDialog();
}

} // namespace TARNCommon
