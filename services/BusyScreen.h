#pragma once

#include <QMessageBox>
#include <QString>

class QProgressDialog;
class QWidget;

// The application's busy screen for code that is not handed the application object; both do
// nothing while the running application is not the program's (as in some tests).
namespace TARNCommon {
void showBusyScreenText(bool show, const QString &text = QString());
void setBusyScreenVisible(bool visible);
// A modal message box that the busy screen does not cover: the busy screen is hidden while
// the box is open and shown again afterwards. Returns the button pressed.
QMessageBox::StandardButton messageBoxOverBusyScreen(QMessageBox::Icon icon, QWidget *parent,
                                                     const QString &title, const QString &text);
// The busy dialog while one is shown, else null; callers pass it to API calls as busy widget.
QProgressDialog *busyDialog();
// The busy screen open at the moment, for operations that hide it while they show a box of
// their own; null when none is open.
QWidget *currentBusyScreen();
} // namespace TARNCommon
