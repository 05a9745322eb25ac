#pragma once

#include <QSqlDatabase>
#include <QString>

class QSqlQuery;

// One transaction on a connection, begun when the holder is made and rolled back when the
// holder goes without a successful commit, so an early return never leaves half a change.
// Its statements run through exec(), which never goes on after a failed step and never runs
// a step on a connection other than the one the transaction began on: the client library
// reconnects by itself, and a step on the new connection would be stored on its own, outside
// the transaction that the server has already rolled back.
class DatabaseTransaction
{
public:
    explicit DatabaseTransaction(QSqlDatabase &connection);
    ~DatabaseTransaction();

    DatabaseTransaction(const DatabaseTransaction &) = delete;
    DatabaseTransaction &operator=(const DatabaseTransaction &) = delete;

    // False when the transaction could not be begun; driverErrorText() says why.
    bool isActive() const { return m_active; }
    // Executes one prepared statement of the transaction. False, with nothing sent, once a
    // step has failed or when the connection was replaced since the transaction began;
    // false too when the statement itself fails. Either way the transaction is over.
    [[nodiscard]] bool exec(QSqlQuery &query);
    // Why the last exec() failed: the lost connection, or the statement's own driver text.
    QString failureText(const QSqlQuery &query) const;
    // Commits; false (and the writes rolled back) when the commit fails or a step failed.
    [[nodiscard]] bool commit();
    // True once the connection was found lost or replaced during the transaction.
    bool connectionLost() const { return m_connectionLost; }
    // True after a commit whose answer never came: the server may have stored the change.
    bool outcomeUnknown() const { return m_outcomeUnknown; }
    // Rolls back now; a later commit is refused.
    void rollback();
    // The driver's text of the failed begin or commit (with the advice to check first when
    // the commit's outcome is unknown), or the lost connection's text.
    QString driverErrorText() const { return m_errorText; }

    // What a transaction whose connection was replaced or lost before its commit reports.
    static QString connectionLostText();
    // Whether a statement's error code is the client library's for a server that went away
    // or an answer that never came: the statement may have been run.
    static bool isLostConnection(const QString &nativeErrorCode);

private:
    // True while the connection is still the one the transaction began on.
    bool onItsConnection();

    QSqlDatabase &m_connection;
    bool m_active = false;
    bool m_stepFailed = false;
    bool m_connectionLost = false;
    bool m_outcomeUnknown = false;
    QString m_connectionId;
    QString m_errorText;
};
