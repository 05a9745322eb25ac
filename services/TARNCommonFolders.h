#pragma once

#include <QString>

// The folders where reports, exports and log files go.
namespace TARNCommon {
// The writable temporary folder.
QString tempLocation();
// The user's desktop folder.
QString desktopLocation();
} // namespace TARNCommon
