#include "RepeatableWrite.h"

#include "DatabaseStatement.h"
#include "DatabaseTransaction.h"
#include "WriteAttempt.h"
#include "WriteAttemptTable.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

WriteOutcome ended(WriteOutcome::Result result, qint64 storedId = -1)
{
    WriteOutcome outcome;
    outcome.result = result;
    outcome.storedId = storedId;
    return outcome;
}

} // namespace

RepeatableWrite::RepeatableWrite(QSqlDatabase &connection, QString &errorText,
                                 std::function<QString(const QString &)> hideConnectionValues,
                                 const QString &schemaFile)
    : connection(connection), errorText(errorText), m_hide(std::move(hideConnectionValues)),
      m_schemaFile(schemaFile)
{
}

RepeatableWrite::State RepeatableWrite::checkState(DatabaseTransaction &)
{
    return State::Open;
}

bool RepeatableWrite::holdsTheseValues(DatabaseTransaction &, qint64, bool &same)
{
    same = true;
    return true;
}

bool RepeatableWrite::correct(DatabaseTransaction &, qint64)
{
    return true;
}

QSqlQuery RepeatableWrite::statement() const
{
    return DatabaseStatement::on(connection);
}

QSqlQuery RepeatableWrite::rowLock(const QString &table, const QString &keyColumn,
                                   const QVariant &key) const
{
    QSqlQuery lock = statement();
    lock.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %1=? FOR UPDATE").arg(keyColumn, table));
    lock.addBindValue(key);
    return lock;
}

QString RepeatableWrite::forStep(Step step, const QString &begin, const QString &attempt,
                                 const QString &commit)
{
    switch (step) {
    case Step::Begin:
        return begin;
    case Step::Attempt:
        return attempt;
    case Step::Commit:
        break;
    }
    return commit;
}

QString RepeatableWrite::correctedText(qint64) const
{
    return QString();
}

WriteOutcome RepeatableWrite::run(WriteAttempt *attempt)
{
    m_noEarlierTry = false;
    WriteOutcome outcome = tryOnce(attempt ? attempt->idFor(request()) : QString());
    outcome.text = errorText;
    // The attempt ends once the data is known to hold it, or once this try found no earlier
    // try stored and ended with a known result. A try that failed before that (the
    // connection down, say) learnt nothing of an earlier try whose answer was lost, and one
    // that failed after finding it leaves it stored: the attempt stays open.
    if (attempt && (outcome.isStored() || (m_noEarlierTry && outcome.isKnown())))
        attempt->end();
    return outcome;
}

WriteOutcome RepeatableWrite::tryOnce(const QString &attemptId)
{
    using Result = WriteOutcome::Result;
    // Every step below belongs to one change: an early return rolls all of it back.
    DatabaseTransaction transaction(connection);
    if (!transaction.isActive()) {
        failStep(Step::Begin, transaction.driverErrorText());
        return ended(Result::Failed);
    }
    const int textBeforeLock = errorText.size();
    if (!lock(transaction)) {
        // What the write depends on may have changed since an earlier try of this attempt
        // was stored (its venue deleted, say): a try again is told by that earlier try.
        if (attemptId.isEmpty())
            return ended(Result::Failed);
        transaction.rollback();
        return earlierTryOrFailure(attemptId, textBeforeLock);
    }

    if (!attemptId.isEmpty()) {
        bool found = false;
        qint64 storedId = -1;
        if (!claimAttempt(transaction, attemptId, found, storedId))
            return ended(Result::Failed);
        if (found) {
            // An earlier try of this attempt was stored after all: its answer was lost.
            bool same = true;
            if (!holdsTheseValues(transaction, storedId, same))
                return ended(Result::Failed);
            if (same) {
                errorText += alreadyDoneText(storedId);
                return ended(Result::AlreadyDone, storedId);
            }
            if (!correct(transaction, storedId))
                return ended(Result::Failed);
            return commit(transaction, Result::Corrected, storedId);
        }
    }

    switch (checkState(transaction)) {
    case State::AlreadyDone:
        return ended(Result::AlreadyDone);
    case State::Refused:
        return ended(Result::Refused);
    case State::Open:
        break;
    }
    qint64 storedId = -1;
    if (!write(transaction, storedId))
        return ended(Result::Failed);
    if (!attemptId.isEmpty() && !noteStored(transaction, attemptId, storedId))
        return ended(Result::Failed);
    return commit(transaction, Result::Done, storedId);
}

bool RepeatableWrite::claimAttempt(DatabaseTransaction &transaction, const QString &attemptId,
                                   bool &found, qint64 &storedId)
{
    // Adding the row, rather than looking for it first, takes no lock on a range of ids: two
    // sessions with attempts of their own never wait for each other here. A row already
    // there (a key taken) is left as it is, and then read.
    QSqlQuery claim = statement();
    claim.prepare(QStringLiteral("INSERT IGNORE INTO WriteAttempt (attemptId, request, "
                                 "attemptedDateTimeUTC) VALUES (?, ?, UTC_TIMESTAMP())"));
    claim.addBindValue(attemptId);
    claim.addBindValue(request());
    if (!transaction.exec(claim)) {
        // A database set up before the table existed, whose account may not create it.
        failStep(Step::Attempt, WriteAttemptTable::isMissing(claim.lastError())
                                    ? WriteAttemptTable::missingTableText(m_schemaFile)
                                    : transaction.failureText(claim));
        return false;
    }
    found = claim.numRowsAffected() == 0;
    m_noEarlierTry = !found;
    if (!found)
        return true;

    QSqlQuery stored = statement();
    stored.prepare(QStringLiteral(
        "SELECT storedId, request FROM WriteAttempt WHERE attemptId=? FOR UPDATE"));
    stored.addBindValue(attemptId);
    if (!transaction.exec(stored)) {
        failStep(Step::Attempt, transaction.failureText(stored));
        return false;
    }
    if (!stored.next()) {
        failStep(Step::Attempt, QStringLiteral("the attempt's row could not be read back"));
        return false;
    }
    // What an earlier try of this attempt stored is what this try asked for: a row noted for
    // something else names what another request stored, which this try must neither take as
    // done nor correct. Nothing of this attempt was stored under that id.
    if (stored.value(1).toString() != request()) {
        m_noEarlierTry = true;
        failStep(Step::Attempt,
                 QStringLiteral("This try's attempt is noted for another request (%1), not "
                                "for this one (%2): nothing was changed.  Try again to make it "
                                "as a new request.")
                     .arg(stored.value(1).toString(), request()));
        return false;
    }
    storedId = stored.isNull(0) ? -1 : stored.value(0).toLongLong();
    return true;
}

WriteOutcome RepeatableWrite::earlierTryOrFailure(const QString &attemptId, int textBeforeLock)
{
    using Result = WriteOutcome::Result;
    DatabaseTransaction lookup(connection);
    if (!lookup.isActive())
        return ended(Result::Failed);
    QSqlQuery stored = statement();
    stored.prepare(QStringLiteral("SELECT storedId, request FROM WriteAttempt WHERE attemptId=?"));
    stored.addBindValue(attemptId);
    // Not found, or not readable: the lock's failure stands, and the attempt stays open.
    if (!lookup.exec(stored) || !stored.next() || stored.value(1).toString() != request())
        return ended(Result::Failed);
    const qint64 storedId = stored.isNull(0) ? -1 : stored.value(0).toLongLong();
    bool same = true;
    if (!holdsTheseValues(lookup, storedId, same))
        return ended(Result::Failed);
    if (!same) {
        // Stored, but with the values of the earlier try; this try's cannot be stored now.
        errorText += alreadyDoneText(storedId);
        return ended(Result::Failed, storedId);
    }
    errorText.truncate(textBeforeLock);
    errorText += alreadyDoneText(storedId);
    return ended(Result::AlreadyDone, storedId);
}

bool RepeatableWrite::noteStored(DatabaseTransaction &transaction, const QString &attemptId,
                                 qint64 storedId)
{
    QSqlQuery note = statement();
    note.prepare(QStringLiteral("UPDATE WriteAttempt SET storedId=? WHERE attemptId=?"));
    note.addBindValue(storedId >= 0 ? QVariant(storedId) : QVariant(QVariant::LongLong));
    note.addBindValue(attemptId);
    if (transaction.exec(note))
        return true;
    failStep(Step::Attempt, transaction.failureText(note));
    return false;
}

WriteOutcome RepeatableWrite::commit(DatabaseTransaction &transaction,
                                     WriteOutcome::Result result, qint64 storedId)
{
    if (!transaction.commit()) {
        failStep(Step::Commit, transaction.driverErrorText());
        return ended(transaction.outcomeUnknown() ? WriteOutcome::Result::Unknown
                                                  : WriteOutcome::Result::Failed);
    }
    if (result == WriteOutcome::Result::Corrected)
        errorText += correctedText(storedId);
    return ended(result, storedId);
}

void RepeatableWrite::failStep(Step step, const QString &reason)
{
    errorText += stepFailureText(step, hidden(reason));
}
