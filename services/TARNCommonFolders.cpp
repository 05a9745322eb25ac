/*
 * Looks both folders up anew at each call; no path is kept here between calls.
 */
#include "TARNCommonFolders.h"

#include "PrivateFolder.h"

#include <QStandardPaths>

namespace TARNCommon {

QString tempLocation()
{
    return Kalvex::PrivateFolder::path();
}

QString desktopLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

} // namespace TARNCommon
