/*
 * Hands the answerer a callback that fills the dialog's two line edits, found by object name, and
 * accepts it; a box lacking either edit is rejected.
 */
#include "LoginAnswer.h"

#include "CallByName.h"
#include "ModalAnswerer.h"

#include <QLineEdit>
#include <QWidget>

void answerLogin(ModalAnswerer &answerer, const QString &user, const QString &password)
{
    // The strings are captured by value, so the queued callback keeps its own.
    answerer.handle([user, password](QWidget *dialog) {
        auto *userEdit = dialog->findChild<QLineEdit *>(QStringLiteral("lineEditUsername"));
        auto *passwordEdit = dialog->findChild<QLineEdit *>(QStringLiteral("lineEditPassword"));
        if (!userEdit || !passwordEdit) {
            TARN_CALL_BY_NAME(dialog, "reject");
            return;
        }
        userEdit->setText(user);
        passwordEdit->setText(password);
        TARN_CALL_BY_NAME(dialog, "accept");
    });
}
