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
    return QStringLiteral("1.4.0");
}

} // namespace ProgramInfo
