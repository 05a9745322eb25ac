#include "WindowAppearances.h"

#include "UserDuringWork.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>
#include <QWindow>

namespace {

const char *const ShownAtProperty = "userDuringWorkShownAt";

void installWindowAppearances()
{
    WindowAppearances::install();
}

} // namespace

// From the start: a window shown before the filter was there could not be told from one the
// user has long seen.
Q_COREAPP_STARTUP_FUNCTION(installWindowAppearances)

WindowAppearances::WindowAppearances(QObject *parent) : QObject(parent)
{
}

void WindowAppearances::install()
{
    QCoreApplication *app = QCoreApplication::instance();
    app->installEventFilter(new WindowAppearances(app));
}

qint64 WindowAppearances::shownAt(const QWindow *window)
{
    const QVariant shown = window ? window->property(ShownAtProperty) : QVariant();
    return shown.isValid() ? shown.toLongLong() : -1;
}

bool WindowAppearances::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWindowType())
        watched->setProperty(ShownAtProperty, qlonglong(UserDuringWork::now()));
    return QObject::eventFilter(watched, event);
}
