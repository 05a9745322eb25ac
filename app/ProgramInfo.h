#pragma once

#include <QString>

// The program's own identity: name and version, used by the title and the release check.
namespace ProgramInfo {
QString applicationName();
QString organisationName();
QString version();
} // namespace ProgramInfo
