#pragma once

#include <QString>

// Appends the line of a failed console call to "logfile.txt" on the desktop: the method's
// qualified name and source line ("%1->%2"), the qualified name and the error text.
void appendConsoleCallLogLine(const QString &qualifiedName, int line, const QString &errorText);
