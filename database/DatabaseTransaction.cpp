#include "DatabaseTransaction.h"

#include <QSqlError>

DatabaseTransaction::DatabaseTransaction(QSqlDatabase &connection)
    : m_connection(connection)
{
    m_active = m_connection.transaction();
    if (!m_active)
        m_errorText = m_connection.lastError().text();
}

DatabaseTransaction::~DatabaseTransaction()
{
    rollback();
}

bool DatabaseTransaction::commit()
{
    if (!m_active)
        return false;
    if (m_connection.commit()) {
        m_active = false;
        return true;
    }
    m_errorText = m_connection.lastError().text();
    // A commit that did not go through must not leave the writes pending on the connection.
    rollback();
    return false;
}

void DatabaseTransaction::rollback()
{
    if (!m_active)
        return;
    m_connection.rollback();
    m_active = false;
}
