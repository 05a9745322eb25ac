#include "WindowAppearances.h"

#include "UserDuringWork.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>
#include <QWindow>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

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
    auto *appearances = new WindowAppearances(app);
    app->installEventFilter(appearances);
#ifdef __SANITIZE_ADDRESS__
    // Kept to the end, while the leak check cuts the application's ties.
    __lsan_ignore_object(appearances);
#endif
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
