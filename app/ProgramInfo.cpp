/*
 * Supplies fixed names and joins the three version numbers, the double 0.0 printing as "0".
 */
#include "ProgramInfo.h"

namespace ProgramInfo {

QString applicationName()
{
    return QStringLiteral("TARNAdmin");
}

QString organisationName()
{
    return QStringLiteral("Vornholm");
}

QString version()
{
    return QStringLiteral("%1.%2.%3").arg(versionMajor).arg(versionMinor).arg(versionBuild);
}

} // namespace ProgramInfo
