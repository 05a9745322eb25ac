#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>

ModalAnswerer::ModalAnswerer(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(15);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer.start();
}

void ModalAnswerer::pressButton(QMessageBox::StandardButton button)
{
    handle([button](QWidget *widget) {
        if (auto *box = qobject_cast<QMessageBox *>(widget)) {
            if (QAbstractButton *target = box->button(button)) {
                target->click();
                return;
            }
        }
        if (auto *dialog = qobject_cast<QDialog *>(widget))
            dialog->reject();
    });
}

void ModalAnswerer::pressButton(const QString &text)
{
    handle([text](QWidget *widget) {
        const auto buttons = widget->findChildren<QAbstractButton *>();
        for (QAbstractButton *button : buttons) {
            if (button->text().remove(QLatin1Char('&')) == text) {
                button->click();
                return;
            }
        }
        if (auto *dialog = qobject_cast<QDialog *>(widget))
            dialog->reject();
    });
}

void ModalAnswerer::fillAndAccept(const QString &text)
{
    handle([text](QWidget *widget) {
        if (auto *input = qobject_cast<QInputDialog *>(widget)) {
            input->setTextValue(text);
            input->accept();
            return;
        }
        if (auto *edit = widget->findChild<QLineEdit *>())
            edit->setText(text);
        if (auto *dialog = qobject_cast<QDialog *>(widget))
            dialog->accept();
    });
}

void ModalAnswerer::chooseFile(const QString &path)
{
    handle([path](QWidget *widget) {
        if (auto *fileDialog = qobject_cast<QFileDialog *>(widget)) {
            fileDialog->selectFile(path);
            // The dialog accepts what its file name box says.
            if (auto *fileName = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                fileName->setText(path);
            QMetaObject::invokeMethod(fileDialog, "accept");
        } else if (auto *dialog = qobject_cast<QDialog *>(widget)) {
            dialog->reject();
        }
    });
}

void ModalAnswerer::reject()
{
    handle([](QWidget *widget) {
        if (auto *dialog = qobject_cast<QDialog *>(widget))
            dialog->reject();
        else
            widget->close();
    });
}

void ModalAnswerer::handle(std::function<void(QWidget *)> action)
{
    m_actions.enqueue(std::move(action));
}

void ModalAnswerer::clearSeen()
{
    m_titles.clear();
    m_texts.clear();
}

void ModalAnswerer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (m_lastHandled && !m_lastHandled->isVisible())
        m_lastHandled = nullptr;
    if (!modal || modal == m_lastHandled || m_actions.isEmpty() || !modal->isVisible())
        return;
    m_lastHandled = modal;
    m_titles.append(modal->windowTitle());
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        m_texts.append(box->text());
    else
        m_texts.append(modal->windowTitle());
    auto action = m_actions.dequeue();
    QPointer<QWidget> target(modal);
    // Act from the event loop, not from inside the timer slot that found the dialog.
    QTimer::singleShot(0, this, [target, action] {
        if (target)
            action(target);
    });
}
