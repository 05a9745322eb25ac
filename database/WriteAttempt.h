#pragma once

#include <QString>

// One request of the user to write something, from the press that asks for it until its
// outcome is known. A try made again after an unknown outcome ("may have been saved") is the
// same attempt, whatever the form holds by then; a press after a known outcome, or one that
// asks for something else, begins a new attempt. The write stores the attempt's id with its
// change, so a later try of the attempt finds what an earlier one stored.
class WriteAttempt
{
public:
    // The id a try of request goes under: the open attempt's when it asked for the same
    // request, otherwise a new attempt's, open from now on.
    QString idFor(const QString &request);
    // Ends the attempt: the write has learnt whether it is stored.
    void end();
    // True from the first try until the write learns the attempt's outcome.
    bool isOpen() const { return !m_id.isEmpty(); }

private:
    QString m_id;
    QString m_request;
};
