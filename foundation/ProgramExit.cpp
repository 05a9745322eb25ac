/*
 * Ends the process in two ways that share their first steps: log the code, let pending background
 * sends finish, then call an installed handler or really exit. With a handler installed both
 * functions return to their caller.
 */
#include "ProgramExit.h"

#include "BackgroundSend.h"

#include <QDebug>

#include <cstdio>
#include <cstdlib>

namespace Kalvex {

namespace {
ProgramExit::Handler &installedHandler()
{
    // Built on first use, so it is ready even for a call made during static initialisation.
    static ProgramExit::Handler handler;
    return handler;
}
} // namespace

void ProgramExit::exitNow(int exitCode)
{
    qDebug().noquote() << QStringLiteral("Ending the program with exit code %1").arg(exitCode);
    // An error report sent just before is on its way still.
    BackgroundSend::finishPendingAtExit();
    if (installedHandler()) {
        installedHandler()(exitCode);
        return;
    }
    std::exit(exitCode);
}

void ProgramExit::exitWithWorkersRunning(int exitCode)
{
    qDebug().noquote() << QStringLiteral("Ending the program with exit code %1").arg(exitCode);
    BackgroundSend::finishPendingAtExit();
    if (installedHandler()) {
        installedHandler()(exitCode);
        return;
    }
    // _Exit does not flush stdio buffers, so output still held in them would be lost without this.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

ProgramExit::Handler ProgramExit::setHandler(Handler handler)
{
    Handler previous = installedHandler();
    installedHandler() = std::move(handler);
    return previous;
}

} // namespace Kalvex
