/*
 * Sends a statement once and sorts what comes back into answered, refused or answer lost. Only a
 * lost answer goes on to reopen, then to the wait for the old session to end, then to the caller's
 * readBack; where one of these gives no answer, the outcome is Unknown and its text says why.
 */
#include "ReadBackWrite.h"

#include "DatabaseTransaction.h"
#include "LostAnswerSession.h"

#include <QSqlError>

WriteOutcome ReadBackWrite::run(QSqlQuery &statement, const QSqlDatabase &connection,
                                const std::function<bool()> &reopen,
                                const std::function<Holds()> &readBack, bool *answered)
{
    *answered = false;
    // Noted first: after a lost answer, the data is read back only once this session runs
    // the statement no more.
    const QString sessionId = LostAnswerSession::idOf(connection);
    WriteOutcome outcome;
    if (statement.exec()) {
        *answered = true;
        outcome.result = WriteOutcome::Result::Done;
        return outcome;
    }
    const QSqlError error = statement.lastError();
    outcome.text = error.text();
    // Any other error means the statement was refused, so there is nothing to read back.
    if (!DatabaseTransaction::isLostConnection(error.nativeErrorCode()))
        return outcome;

    QString why;
    if (!reopen()) {
        why = QStringLiteral("the database could not be reached again to read it back");
    } else if (LostAnswerSession::waitUntilEnded(connection, sessionId, &why)) {
        switch (readBack()) {
        case Holds::Made:
            // Done while answered stays false: the caller must not take a row count or an id from
            // the statement.
            outcome.result = WriteOutcome::Result::Done;
            outcome.text.clear();
            return outcome;
        case Holds::NotMade:
            outcome.text += QStringLiteral(" - read back once it could run no more, the change "
                                           "was not made");
            return outcome;
        case Holds::Unreadable:
            why = QStringLiteral("what the data holds could not be read back");
            break;
        }
    }
    outcome.result = WriteOutcome::Result::Unknown;
    outcome.text += QStringLiteral(" - the change may have been made: %1").arg(why);
    return outcome;
}

ReadBackWrite::Holds ReadBackWrite::holdsBy(QSqlQuery &check)
{
    // No row, or NULL in the first column, counts as unreadable and not as NotMade, so run reports
    // Unknown rather than a failure it cannot prove.
    if (!check.exec() || !check.next() || check.isNull(0))
        return Holds::Unreadable;
    return check.value(0).toBool() ? Holds::Made : Holds::NotMade;
}
