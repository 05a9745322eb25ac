#pragma once

#include <QProcess>
#include <QString>

class TestDatabase;

// Another user's session that holds a lock on the test database: a client process of its own
// runs the lock statements and then sleeps, holding the lock, for holdSeconds at most, so that
// a test whose program waits on it ends with a message rather than by CTest's time-out. The
// lock goes when the object is released or destroyed: the server ends the session (a server
// does not notice a client that went while its statement sleeps).
class HeldLock
{
public:
    explicit HeldLock(TestDatabase &database, int holdSeconds = 30);
    ~HeldLock();

    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;

    // Takes the lock ("LOCK TABLES Venue WRITE", "BEGIN; SELECT ... FOR UPDATE"); false, with
    // a warning that says why, when the session could not take it.
    bool take(const QString &lockStatements);
    void release();

private:
    TestDatabase &m_database;
    const int m_holdSeconds;
    QProcess m_locker;
    QString m_sessionId; // the locker's session on the server, once it holds the lock
};
