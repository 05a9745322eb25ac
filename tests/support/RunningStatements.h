#pragma once

#include <QString>

class TestDatabase;

// The statements that other sessions of the test server still run: a statement whose answer
// the program gave up on (after its read time-out, say) goes on on the server until it ends,
// and what it stored can be judged only then.
namespace RunningStatements {

// Waits until no other session on database's own schema runs a statement whose text holds
// naming (a table's name, say; a session that ended, or sits idle, runs none), for timeoutMs at
// most. Sessions on other schemas are other tests', which share the server and may load their
// own data meanwhile. False, with what still runs in still, when one does then or the server's
// process list cannot be read.
[[nodiscard]] bool waitUntilNone(TestDatabase &database, const QString &naming,
                                 int timeoutMs, QString *still);

} // namespace RunningStatements
