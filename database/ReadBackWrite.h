#pragma once

#include "WriteOutcome.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <functional>

// A write of one statement whose outcome, when its answer was lost, is read back from the
// data. The read waits until the session that sent the statement runs it no more
// (LostAnswerSession): a statement still waiting on the server (for another session's lock,
// say) could otherwise change the data after it was read.
class ReadBackWrite
{
public:
    // What the data holds after the statement.
    enum class Holds { Made, NotMade, Unreadable };

    // Runs statement (prepared and bound on connection). Done when the server answered it
    // (answered set: the caller reads what it did from the statement), Failed with the
    // server's reason when it refused it. When its answer was lost: reopen makes the
    // connection usable again, and readBack, asked once the statement can run no more, tells
    // what it did: Done or Failed as the data shows, Unknown when that cannot be read (the
    // text says why). Texts hold the driver's words as they come: the caller hides what they
    // must not show.
    [[nodiscard]] static WriteOutcome run(QSqlQuery &statement, const QSqlDatabase &connection,
                                          const std::function<bool()> &reopen,
                                          const std::function<Holds()> &readBack,
                                          bool *answered);
    // What a read-back that asks one truth value (the order stands at the new time, say)
    // finds: check (prepared and bound) run, and its first row's value.
    static Holds holdsBy(QSqlQuery &check);
};
