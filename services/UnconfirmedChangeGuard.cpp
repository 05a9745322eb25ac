/*
 * Remembers, per owner and request, which changes were sent without an answer or are known to be
 * made, and refuses to send them again. The notes live in one table shared by all guards, so a
 * guard may be created afresh for each press and still find what an earlier one noted. A caller
 * asks refused() before sending and notes the outcome afterwards.
 */
#include "UnconfirmedChangeGuard.h"

#include "FittedMessageBox.h"
#include "UnconfirmedChange.h"

#include <QHash>
#include <QObject>

namespace {

// The requests each owner sent that may have been made (false) or were made (true); an
// owner's entry goes with it.
QHash<const QObject *, QHash<QString, bool>> &notedRequests()
{
    static QHash<const QObject *, QHash<QString, bool>> requests;
    return requests;
}

} // namespace

UnconfirmedChangeGuard::UnconfirmedChangeGuard(QObject *owner, const QString &request,
                                               const QString &whatWasSent,
                                               const QString &whatToCheck)
    : m_owner(owner), m_request(request), m_whatWasSent(whatWasSent), m_whatToCheck(whatToCheck)
{
}

bool UnconfirmedChangeGuard::isNoted() const
{
    return notedRequests().value(m_owner).contains(m_request);
}

bool UnconfirmedChangeGuard::refused() const
{
    const QHash<QString, bool> noted = notedRequests().value(m_owner);
    if (!noted.contains(m_request))
        return false;
    // Without an owner the note lasts for the rest of the session, so the text does not advise
    // reopening a window.
    const QString where = m_owner ? tr("from this window") : tr("earlier in this session");
    const QString howToSee = m_owner ? tr("Check %1 (close this window and open it again to read "
                                          "them afresh).")
                                           .arg(m_whatToCheck)
                                     : tr("Check %1.").arg(m_whatToCheck);
    const QString text =
        noted.value(m_request)
            ? tr("%1 was already made %2.  It is not sent again, so that it is not made twice.  %3")
            : tr("%1 was sent %2, and no answer said whether it arrived, so it may have been made "
                 "all the same.  It is not sent again, so that it is not made twice.  %3");
    // Names and server texts in it are shown as they are, never as markup.
    Kalvex::FittedMessageBox::showBox(nullptr, QMessageBox::Warning,
                                      noted.value(m_request) ? tr("Already Made") : tr("Not Sent Again"),
                                      text.arg(m_whatWasSent, where, howToSee), QString(),
                                      QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
    return true;
}

void UnconfirmedChangeGuard::note(bool made) const
{
    auto &requests = notedRequests();
    // Tested before the entry is created below, so each owner is connected once. The lambda uses
    // the pointer only as a key. Removing the entry also keeps a later window at the same address
    // from inheriting these notes.
    if (m_owner && !requests.contains(m_owner)) {
        const QObject *owner = m_owner;
        QObject::connect(m_owner, &QObject::destroyed, [owner]() { notedRequests().remove(owner); });
    }
    requests[m_owner].insert(m_request, made);
}

void UnconfirmedChangeGuard::noteUnconfirmed() const
{
    note(false);
}

void UnconfirmedChangeGuard::noteMade() const
{
    note(true);
}

void UnconfirmedChangeGuard::tellUnconfirmed(const QString &title, const QString &cause) const
{
    // Noted before the box appears, so the refusal already holds while it is open.
    noteUnconfirmed();
    TARNCommon::showUnconfirmedChange(title, m_whatWasSent, m_whatToCheck, cause);
}
