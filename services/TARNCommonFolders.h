#pragma once

#include <QString>

// The folders where reports, exports and log files go.
namespace TARNCommon {
// The user's own folder below the temporary folder (see Kalvex::PrivateFolder); empty when
// it cannot be had safely.
QString tempLocation();
// The user's desktop folder.
QString desktopLocation();
} // namespace TARNCommon
