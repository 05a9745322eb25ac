#include "DatabaseTransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The server's own id of the session; a reconnect, silent or not, gets a new one.
QString sessionId(QSqlDatabase &connection)
{
    QSqlQuery query(connection);
    if (!query.exec(QStringLiteral("SELECT CONNECTION_ID()")) || !query.next())
        return QString();
    return query.value(0).toString();
}

} // namespace

DatabaseTransaction::DatabaseTransaction(QSqlDatabase &connection)
    : m_connection(connection)
{
    m_active = m_connection.transaction();
    if (!m_active) {
        m_errorText = m_connection.lastError().text();
        return;
    }
    m_connectionId = sessionId(m_connection);
    if (m_connectionId.isEmpty()) {
        m_errorText = connectionLostText();
        m_connectionLost = true;
        rollback();
    }
}

DatabaseTransaction::~DatabaseTransaction()
{
    rollback();
}

QString DatabaseTransaction::connectionLostText()
{
    return QStringLiteral("The connection to the database was lost before the change was "
                          "saved; nothing of it was stored");
}

bool DatabaseTransaction::isLostConnection(const QString &nativeErrorCode)
{
    // The client library's codes for a server that went away or a reply that never came.
    return nativeErrorCode == QLatin1String("2006") || nativeErrorCode == QLatin1String("2013")
        || nativeErrorCode == QLatin1String("2055");
}

bool DatabaseTransaction::onItsConnection()
{
    if (m_connectionLost)
        return false;
    if (sessionId(m_connection) == m_connectionId)
        return true;
    m_connectionLost = true;
    m_errorText = connectionLostText();
    return false;
}

bool DatabaseTransaction::exec(QSqlQuery &query)
{
    if (!m_active || m_stepFailed || !onItsConnection()) {
        m_stepFailed = true;
        return false;
    }
    if (query.exec())
        return true;
    m_stepFailed = true;
    if (isLostConnection(query.lastError().nativeErrorCode()))
        m_connectionLost = true;
    return false;
}

QString DatabaseTransaction::failureText(const QSqlQuery &query) const
{
    const QString driverText = query.lastError().text();
    if (m_connectionLost && driverText.trimmed().isEmpty())
        return connectionLostText();
    if (m_connectionLost)
        return driverText + QStringLiteral(" - ") + connectionLostText();
    return driverText;
}

bool DatabaseTransaction::commit()
{
    if (!m_active)
        return false;
    if (m_stepFailed || !onItsConnection()) {
        rollback();
        return false;
    }
    if (m_connection.commit()) {
        m_active = false;
        return true;
    }
    const QSqlError error = m_connection.lastError();
    m_errorText = error.text();
    if (isLostConnection(error.nativeErrorCode())) {
        // The COMMIT may have reached the server before its answer was lost: trying the
        // whole change again could store it twice.
        m_outcomeUnknown = true;
        m_errorText += QStringLiteral(" - the connection was lost while saving: the change "
                                      "may have been saved: check before trying again");
    }
    // A commit that did not go through must not leave the writes pending on the connection.
    rollback();
    return false;
}

void DatabaseTransaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    // On a lost connection the server has already taken the transaction back; the ROLLBACK
    // then changes nothing, and lets the client library reconnect for the next call.
    m_connection.rollback();
}
