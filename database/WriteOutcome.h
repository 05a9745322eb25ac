#pragma once

#include <QString>

// What one try of a write that may be tried again did, as its caller gets it back.
struct [[nodiscard]] WriteOutcome
{
    enum class Result {
        // Stored by this try.
        Done,
        // An earlier try of the same attempt had been stored after all, with other values:
        // it now holds this try's values (nothing is left twice).
        Corrected,
        // What this try asks for is stored already (by an earlier try of the same attempt, or
        // in the data's own state): nothing was changed.
        AlreadyDone,
        // The data's own state forbids the change (made or changed elsewhere): nothing was
        // changed, and trying again will not help.
        Refused,
        // Nothing was stored; the try can be made again.
        Failed,
        // The commit went out and its answer never came: the change may have been stored.
        Unknown
    };

    Result result = Result::Failed;
    // Why it failed, or what the user is told of an earlier try; empty after Done.
    QString text;
    // What the attempt stored (a submission, an order, a product version), -1 when nothing
    // is named or it is not known.
    qint64 storedId = -1;

    // A try that failed before it began (no connection, a request that cannot be made).
    static WriteOutcome failed(const QString &text)
    {
        WriteOutcome outcome;
        outcome.text = text;
        return outcome;
    }

    // True when the data now holds what the try asked for.
    bool isStored() const
    {
        return result == Result::Done || result == Result::Corrected
            || result == Result::AlreadyDone;
    }
    // False only while it cannot be told whether the change was stored.
    bool isKnown() const { return result != Result::Unknown; }
};
