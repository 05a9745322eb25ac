#pragma once

#include "WriteOutcome.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>

class DatabaseTransaction;
class WriteAttempt;

// The one way a write that may be tried again is made. In one transaction it locks what it
// depends on, claims its attempt in the table WriteAttempt, asks the data's own state,
// writes, and notes on the attempt what it stored. A later try of an attempt that was stored
// changes nothing when it carries the same values, and corrects in place what the earlier
// try stored when the user changed the form meanwhile, so nothing is ever left twice. Each
// write says what to lock, what to write and how to compare and correct; the order of the
// steps, the attempt's record and the outcome are the same for all.
class RepeatableWrite
{
public:
    virtual ~RepeatableWrite() = default;
    RepeatableWrite(const RepeatableWrite &) = delete;
    RepeatableWrite &operator=(const RepeatableWrite &) = delete;

    // One try of attempt, which ends once the try learns the attempt's outcome. Without an
    // attempt the try is a request of its own that is never made again: nothing is noted,
    // the state alone decides. Failures, and what the user is told of an earlier try, are
    // appended to the error text, which the outcome carries too.
    [[nodiscard]] WriteOutcome run(WriteAttempt *attempt);

protected:
    // What the data's own state says of a new change.
    enum class State { Open, AlreadyDone, Refused };
    // The mechanism's own steps, for their failure texts.
    enum class Step { Begin, Attempt, Commit };

    // connection is where the write and its attempt's row go; hideConnectionValues takes the
    // connection's values out of a driver text; schemaFile gives that database the table
    // WriteAttempt, for the user to run where the table is missing.
    RepeatableWrite(QSqlDatabase &connection, QString &errorText,
                    std::function<QString(const QString &)> hideConnectionValues,
                    const QString &schemaFile);

    // What a try asks for; the tries of one attempt ask for the same ("copy of 3 to 5").
    virtual QString request() const = 0;
    // Locks what the write depends on, so its tries, and other sessions, take turns.
    [[nodiscard]] virtual bool lock(DatabaseTransaction &transaction) = 0;
    // The data's own state before a new change (an order finalised, offsets moved already);
    // AlreadyDone and Refused append their text. Open by default.
    virtual State checkState(DatabaseTransaction &transaction);
    // The change; storedId names what it made, where there is something to name.
    [[nodiscard]] virtual bool write(DatabaseTransaction &transaction, qint64 &storedId) = 0;
    // Whether what an earlier try of the attempt stored holds this try's values already.
    // Writes whose tries carry nothing the user can change leave it true.
    [[nodiscard]] virtual bool holdsTheseValues(DatabaseTransaction &transaction, qint64 storedId, bool &same);
    // Makes what the earlier try stored hold this try's values.
    [[nodiscard]] virtual bool correct(DatabaseTransaction &transaction, qint64 storedId);
    // What the user is told of an earlier try: stored with these values, or corrected now.
    virtual QString alreadyDoneText(qint64 storedId) const = 0;
    virtual QString correctedText(qint64 storedId) const;
    // A failure of one of the mechanism's own steps; reason is the driver's text.
    virtual QString stepFailureText(Step step, const QString &reason) const = 0;

    QString hidden(const QString &text) const { return m_hide(text); }
    // A statement on the connection (the wait on the database marked), and one prepared as a
    // locking read of the row of table whose keyColumn holds key.
    QSqlQuery statement() const;
    QSqlQuery rowLock(const QString &table, const QString &keyColumn, const QVariant &key) const;
    // Of the three texts, the one that names step.
    static QString forStep(Step step, const QString &begin, const QString &attempt,
                           const QString &commit);

    QSqlDatabase &connection;
    QString &errorText;

private:
    WriteOutcome tryOnce(const QString &attemptId);
    // Adds the attempt's row, or finds it there already (found), naming storedId. A row of
    // that id noted for another request is not this attempt's: the try fails.
    [[nodiscard]] bool claimAttempt(DatabaseTransaction &transaction, const QString &attemptId, bool &found,
                      qint64 &storedId);
    // After a failed lock: AlreadyDone when an earlier try of the attempt was stored with
    // this try's values (the lock's failure text, from textBeforeLock on, gives way to what
    // the user is told of it); otherwise Failed, the lock's failure standing.
    WriteOutcome earlierTryOrFailure(const QString &attemptId, int textBeforeLock);
    [[nodiscard]] bool noteStored(DatabaseTransaction &transaction, const QString &attemptId, qint64 storedId);
    WriteOutcome commit(DatabaseTransaction &transaction, WriteOutcome::Result result,
                        qint64 storedId);
    void failStep(Step step, const QString &reason);

    std::function<QString(const QString &)> m_hide;
    const QString m_schemaFile;
    // True once this try knows that no earlier try of its attempt was stored: it added the
    // attempt's row, or found that row noted for another request.
    bool m_noEarlierTry = false;
};
