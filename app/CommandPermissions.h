#pragma once

#include "AdminUserRecord.h"

#include <QList>
#include <QStringList>

// Which permission flag of the signed-in administrator governs which main-window commands
// (by object name). The same table hides the commands and lets their slots refuse to act.
struct CommandPermission
{
    bool AdminUserRecord::*flag;
    QStringList objectNames;
};

namespace CommandPermissions {

const QList<CommandPermission> &table();
// True when no flag governs the command or the administrator holds its flag.
bool isPermitted(const AdminUserRecord &admin, const QString &objectName);

} // namespace CommandPermissions
