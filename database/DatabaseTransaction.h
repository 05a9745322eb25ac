#pragma once

#include <QSqlDatabase>
#include <QString>

// One transaction on a connection, begun when the holder is made and rolled back when the
// holder goes without a successful commit, so an early return never leaves half a change.
class DatabaseTransaction
{
public:
    explicit DatabaseTransaction(QSqlDatabase &connection);
    ~DatabaseTransaction();

    DatabaseTransaction(const DatabaseTransaction &) = delete;
    DatabaseTransaction &operator=(const DatabaseTransaction &) = delete;

    // False when the transaction could not be begun; driverErrorText() says why.
    bool isActive() const { return m_active; }
    // Commits; false (and the writes rolled back) when the commit fails.
    bool commit();
    // Rolls back now; a later commit is refused.
    void rollback();
    // The driver's text of the failed begin or commit.
    QString driverErrorText() const { return m_errorText; }

private:
    QSqlDatabase &m_connection;
    bool m_active = false;
    QString m_errorText;
};
