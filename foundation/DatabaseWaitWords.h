#pragma once

#include "MessageMaterial.h"

#include <QString>

namespace Kalvex {

// The program's words for a database statement that one of its waits ended: the server's wait
// for another session's lock, or the client's wait for a server that sent no answer. Every box
// says them alike, naming the bound the program set; the database's own text stays in the
// details.
class DatabaseWaitWords
{
public:
    // The bounds the connections carry, in seconds, as the database layer sets them.
    static void setBounds(int lockWaitSeconds, int answerWaitSeconds);
    // The program's sentence for a line that tells such a wait; empty for any other line.
    static QString sentenceFor(const QString &line);
    // The readable part of a message with each line that tells a wait replaced by its
    // sentence, and that line among the material; where only the material or the box's
    // details tell the wait, the sentence is added to the readable part.
    static MessageMaterial named(const MessageMaterial &parts, const QString &details);
};

} // namespace Kalvex
