#pragma once

#include <QString>

// The application's busy screen for code that is not handed the application object; both do
// nothing while the running application is not the program's (as in some tests).
namespace TARNCommon {
void showBusyScreenText(bool show, const QString &text = QString());
void setBusyScreenVisible(bool visible);
} // namespace TARNCommon
