#include "LoginAnswer.h"

#include "ModalAnswerer.h"

#include <QLineEdit>
#include <QWidget>

void answerLogin(ModalAnswerer &answerer, const QString &user, const QString &password)
{
    answerer.handle([user, password](QWidget *dialog) {
        auto *userEdit = dialog->findChild<QLineEdit *>(QStringLiteral("lineEditUsername"));
        auto *passwordEdit = dialog->findChild<QLineEdit *>(QStringLiteral("lineEditPassword"));
        if (!userEdit || !passwordEdit) {
            QMetaObject::invokeMethod(dialog, "reject");
            return;
        }
        userEdit->setText(user);
        passwordEdit->setText(password);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}
