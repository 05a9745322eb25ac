#pragma once

#include <QCoreApplication>
#include <QString>

class QObject;

// A change sent to an outside service from one window (a new note, a document, invoices)
// that is sent at most once from there: once a send's answer was lost, so that the change may
// have been made, or once it is known made where the window would offer it again, the window
// sends it no more, and a press that would send it again is refused with a box saying so and
// how to see what the service holds. A window opened afresh reads what the service holds and
// may send it again.
class UnconfirmedChangeGuard
{
    Q_DECLARE_TR_FUNCTIONS(UnconfirmedChangeGuard)

public:
    // owner: the window whose life bounds the refusal (null: the program's session);
    // request: what names the change at the service ("POST /api/Notes", "AddFacilitySafety/12");
    // whatWasSent: a phrase such as "The new note"; whatToCheck: where the user sees whether
    // it was made ("the venue's notes").
    UnconfirmedChangeGuard(QObject *owner, const QString &request, const QString &whatWasSent,
                           const QString &whatToCheck);

    // True, once the user was told why, where an earlier send of the request from the owner
    // may have been made, or was made: the caller sends nothing.
    [[nodiscard]] bool refused() const;
    // The send's answer was lost: tells the user that it may have been made (a box titled
    // title, cause in it) and refuses every later send of it from the owner.
    void tellUnconfirmed(const QString &title, const QString &cause) const;
    // The same, where the caller tells the user in a box of its own.
    void noteUnconfirmed() const;
    // The change was made, and what the owner would send next would make it again.
    void noteMade() const;
    // Whether a send of the request from the owner may have been made, or was.
    bool isNoted() const;

private:
    void note(bool made) const;

    QObject *m_owner;
    QString m_request;
    QString m_whatWasSent;
    QString m_whatToCheck;
};
