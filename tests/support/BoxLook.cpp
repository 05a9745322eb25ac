/*
 * Notes a message box's look before pressing its button; the handler runs later, so look must
 * still exist then.
 */
#include "BoxLook.h"

#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QDialog>

void pressButtonNoting(ModalAnswerer &answerer, QMessageBox::StandardButton button, BoxLook *look)
{
    answerer.handle([button, look](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box) {
            look->details = box->detailedText();
            look->icon = box->icon();
            if (QAbstractButton *target = box->button(button)) {
                target->click();
                return;
            }
        }
        // Other dialogs, and boxes lacking that button, are rejected so that their exec() returns.
        if (auto *dialog = qobject_cast<QDialog *>(widget))
            dialog->reject();
    });
}
