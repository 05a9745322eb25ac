/*
 * Logs a failed console call, passing the qualified name twice: joined to its line number, and
 * alone.
 */
#include "ConsoleCallLog.h"

#include "ClockHelpers.h"
#include "TARNCommonFolders.h"

void appendConsoleCallLogLine(const QString &qualifiedName, int line, const QString &errorText)
{
    appendToLogFile(TARNCommon::desktopLocation(), QStringLiteral("logfile.txt"),
                    QStringLiteral("%1->%2").arg(qualifiedName).arg(line), qualifiedName, errorText);
}
