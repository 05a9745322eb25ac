#pragma once

#include "DreamhostBackupProcess.h"

namespace Kalvex {

// The base of backup processes whose backups are MySQL databases.
class MySQLDreamhostBackupProcess : public DreamhostBackupProcess
{
    Q_OBJECT

public:
    using DreamhostBackupProcess::DreamhostBackupProcess;
};

} // namespace Kalvex
