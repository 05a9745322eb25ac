#pragma once

#include <QMessageBox>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;

// A message box as the user met it: its title, its text (the summary), its details and its
// icon, and whether it fitted on the screen it opened on, with its details shown as well.
struct SeenMessageBox
{
    QString title;
    QString text;
    QString details;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The box's frame as shown, and again with its details shown (the same without details).
    QRect shown;
    QRect expanded;
    QRect screenArea;

    // Neither taller nor wider than the screen's free area, also with its details shown.
    // (Where it stands is the window manager's to choose.)
    bool fitsScreen() const
    {
        return shown.height() <= screenArea.height() && shown.width() <= screenArea.width()
               && expanded.height() <= screenArea.height() && expanded.width() <= screenArea.width();
    }
    // "<frame> on <screen area>", for failure messages.
    QString sizeText() const;
};

// An action for ModalAnswerer::handle: notes the message box it is given in *seen, showing
// its details as the user would to see them, then presses button (or closes the window that
// is no message box).
std::function<void(QWidget *)> noteMessageBox(SeenMessageBox *seen,
                                              QMessageBox::StandardButton button = QMessageBox::Ok);
