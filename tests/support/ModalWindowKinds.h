#pragma once

#include <QMetaType>

// The kinds of modal window that work opens and a user must answer: a message box, an input
// dialog, a file dialog, a dialog of its own and a context menu.
enum class ModalKind { MessageBox, InputDialog, FileDialog, Dialog, Menu };
Q_DECLARE_METATYPE(ModalKind)

// Opens a window of the kind, as the program does, and returns once it is answered or closed.
// Titles: "Could Not Open" (text "Nobody reads this"), "Campaign Name", "Save As", "Pick One";
// the menu's one entry is "Remove Entry".
void openModalAndWait(ModalKind kind);
