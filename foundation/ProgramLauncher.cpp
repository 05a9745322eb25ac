/*
 * Checks a program path, then starts it through the installed handler or QProcess. The checks run
 * in order and the first that fails sets the error text and ends the call, so a handler sees only
 * paths that passed them all.
 */
#include "ProgramLauncher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace Kalvex {

namespace {
ProgramLauncher::Handler &installedHandler()
{
    static ProgramLauncher::Handler handler;
    return handler;
}

void setError(QString *errorText, const QString &text)
{
    // Callers may pass null when they do not want the reason.
    if (errorText)
        *errorText = text;
}
} // namespace

bool ProgramLauncher::startDetached(const QString &program, const QStringList &arguments,
                                    QString *errorText)
{
    if (program.isEmpty()) {
        setError(errorText, QStringLiteral("No program was configured to start."));
        return false;
    }
    if (!QDir::isAbsolutePath(program)) {
        setError(errorText,
                 QStringLiteral("The program \"%1\" is not given by an absolute path.").arg(program));
        return false;
    }
    // A folder fails this test as well as a missing path, and both get the same message.
    if (!QFileInfo(program).isFile()) {
        setError(errorText, QStringLiteral("The program \"%1\" does not exist.").arg(program));
        return false;
    }

    // The arguments go on as a list, with no shell to split or expand them.
    const bool started = installedHandler() ? installedHandler()(program, arguments)
                                            : QProcess::startDetached(program, arguments);
    if (!started)
        setError(errorText, QStringLiteral("The program \"%1\" could not be started.").arg(program));
    return started;
}

ProgramLauncher::Handler ProgramLauncher::setHandler(Handler handler)
{
    Handler previous = installedHandler();
    installedHandler() = std::move(handler);
    return previous;
}

} // namespace Kalvex
