#pragma once

#include <QMessageBox>
#include <QString>

class ModalAnswerer;

// What a message box showed beside its title and text, which the answerer keeps: its details
// and its icon.
struct BoxLook
{
    QString details;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Queues on the answerer a press of button in the next box, noting first how it looked.
void pressButtonNoting(ModalAnswerer &answerer, QMessageBox::StandardButton button, BoxLook *look);
