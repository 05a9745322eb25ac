#pragma once

#include <QString>

class QProgressDialog;

// The application's busy screen for code that is not handed the application object; both do
// nothing while the running application is not the program's (as in some tests).
namespace TARNCommon {
void showBusyScreenText(bool show, const QString &text = QString());
// The busy dialog while one is shown, else null: work relabels it, or reports a download's
// progress to it.
QProgressDialog *busyDialog();
} // namespace TARNCommon
