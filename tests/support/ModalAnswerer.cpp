#include "ModalAnswerer.h"

#include "CallByName.h"
#include "ModalDeadline.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QWindow>
#include <QtTest>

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
            TARN_CALL_BY_NAME(fileDialog, "accept");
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

void ModalAnswerer::chooseMenuEntry(const QString &text)
{
    handle([text](QWidget *widget) {
        auto *menu = qobject_cast<QMenu *>(widget);
        if (!menu) {
            widget->close();
            return;
        }
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text().remove(QLatin1Char('&')) == text)
                chosen = action;
        }
        // Closed first, so a dialog that the entry opens is the next one answered.
        menu->close();
        if (chosen)
            chosen->trigger();
    });
}

void ModalAnswerer::clearSeen()
{
    m_titles.clear();
    m_texts.clear();
    m_details.clear();
    m_classes.clear();
    m_icons.clear();
}

void ModalAnswerer::poll()
{
    // A context menu open over a modal dialog is answered before the dialog.
    QWidget *modal = QApplication::activePopupWidget();
    if (!modal)
        modal = QApplication::activeModalWidget();
    if (m_lastHandled && !m_lastHandled->isVisible())
        m_lastHandled = nullptr;
    // A window is answered once it is on screen, as a user sees it: until then its size may
    // still be the one from before it was laid out.
    if (!modal || modal == m_lastHandled || m_actions.isEmpty() || !modal->isVisible()
        || !modal->windowHandle() || !modal->windowHandle()->isExposed() || m_acting.contains(modal))
        return;
    m_lastHandled = modal;
    ModalDeadline::markAnswered(modal);
    m_titles.append(modal->windowTitle());
    m_classes.append(QString::fromLatin1(modal->metaObject()->className()));
    auto *messageBox = qobject_cast<QMessageBox *>(modal);
    m_details.append(messageBox ? messageBox->detailedText() : QString());
    m_icons.append(messageBox ? messageBox->icon() : QMessageBox::NoIcon);
    if (auto *box = messageBox) {
        m_texts.append(box->text());
    } else if (auto *menu = qobject_cast<QMenu *>(modal)) {
        QStringList entries;
        for (QAction *action : menu->actions())
            entries << action->text();
        m_texts.append(entries.join(QLatin1Char('|')));
    } else {
        m_texts.append(modal->windowTitle());
    }
    auto action = m_actions.dequeue();
    QPointer<QWidget> target(modal);
    // Act from the event loop, not from inside the timer slot that found the dialog.
    m_acting.append(target);
    QTimer::singleShot(0, this, [self = QPointer<ModalAnswerer>(this), target, action] {
        if (target)
            action(target);
        // An answer that failed (a slot called by a name that is gone) closes nothing: the
        // window is left to the deadline, which closes it, so the test ends within seconds.
        if (target && target->isVisible() && QTest::currentTestFailed())
            ModalDeadline::markUnanswered(target);
        if (self) {
            self->m_acting.removeOne(target);
            self->m_acting.removeAll(nullptr);
        }
    });
}
