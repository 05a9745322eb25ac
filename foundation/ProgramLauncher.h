#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace Kalvex {

// Starts an external program as a detached process. Only an absolute path to an existing
// file is accepted, so the program never depends on a search path to find what it runs.
// Tests install a handler that records the start instead of running anything.
class ProgramLauncher
{
public:
    using Handler = std::function<bool(const QString &program, const QStringList &arguments)>;

    // False with errorText set when the path is not usable or the start failed.
    [[nodiscard]] static bool startDetached(const QString &program, const QStringList &arguments,
                              QString *errorText);
    // Replaces the real start; an empty handler restores it. Returns the previous handler.
    static Handler setHandler(Handler handler);
};

} // namespace Kalvex
