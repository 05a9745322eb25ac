/*
 * Keeps one random id for as long as the same request text is tried again.
 */
#include "WriteAttempt.h"

#include <QUuid>

QString WriteAttempt::idFor(const QString &request)
{
    if (m_id.isEmpty() || m_request != request) {
        m_id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_request = request;
    }
    return m_id;
}

void WriteAttempt::end()
{
    m_id.clear();
    m_request.clear();
}
