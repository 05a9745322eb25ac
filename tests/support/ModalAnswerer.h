#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

// Answers the modal dialogs that production code opens with exec(): each queued action is
// applied, in order, to the next modal widget that becomes active. The texts and titles of
// the dialogs it saw are kept for checks.
class ModalAnswerer : public QObject
{
    Q_OBJECT
public:
    explicit ModalAnswerer(QObject *parent = nullptr);

    // Presses a message box's standard button.
    void pressButton(QMessageBox::StandardButton button);
    // Presses the first button whose text (without '&') equals text.
    void pressButton(const QString &text);
    // Fills an input dialog (or the first line edit) with text and accepts.
    void fillAndAccept(const QString &text);
    // Picks path in a file dialog and accepts it.
    void chooseFile(const QString &path);
    // Rejects the dialog (Escape).
    void reject();
    // Chooses the entry of a context menu (a popup) whose text (without '&') equals text;
    // the menu's entries are kept as the seen text, joined by "|".
    void chooseMenuEntry(const QString &text);
    // Any other handling.
    void handle(std::function<void(QWidget *)> action);

    int pendingCount() const { return m_actions.size(); }
    QStringList seenTitles() const { return m_titles; }
    // The main text of each dialog seen (a message box's text, else the window title).
    QStringList seenTexts() const { return m_texts; }
    // A message box's details and icon, for each dialog seen (empty and NoIcon for others).
    QStringList seenDetails() const { return m_details; }
    QList<QMessageBox::Icon> seenIcons() const { return m_icons; }
    // The class of each dialog seen, e.g. "Kalvex::FittedMessageBox".
    QStringList seenClasses() const { return m_classes; }
    void clearSeen();

private:
    void poll();

    QTimer m_timer;
    QQueue<std::function<void(QWidget *)>> m_actions;
    QPointer<QWidget> m_lastHandled;
    // Windows whose action has not returned yet: one that waits on a box of its own (a
    // confirmation) is back on top while the box closes, and is not answered a second time.
    QList<QPointer<QWidget>> m_acting;
    QStringList m_titles;
    QStringList m_texts;
    QStringList m_details;
    QStringList m_classes;
    QList<QMessageBox::Icon> m_icons;
};
