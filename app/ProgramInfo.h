#pragma once

#include <QString>

// The program's own identity: name and version, used by the title and the release check.
namespace ProgramInfo {
QString applicationName();
QString organisationName();
// The version as the release check compares it, and as the title shows it ("1.4.0").
const int versionMajor = 1;
const int versionMinor = 4;
const double versionBuild = 0.0;
QString version();
} // namespace ProgramInfo
