#pragma once

#include <functional>

namespace Kalvex {

// Runs work on the GUI thread and waits until it is done: directly when the caller is already
// there, otherwise through a blocking queued call, so that worker threads never create or
// touch widgets. A worker calling this needs the GUI thread's event loop to be running (watch
// the worker with a QFutureWatcher; never block the GUI thread on the worker).
void runOnGuiThread(const std::function<void()> &work);

} // namespace Kalvex
