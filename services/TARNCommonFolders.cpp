#include "TARNCommonFolders.h"

#include <QStandardPaths>

namespace TARNCommon {

QString tempLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

QString desktopLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

} // namespace TARNCommon
