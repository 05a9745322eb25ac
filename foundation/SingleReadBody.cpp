/*
 * Serves a byte array strictly forward through QIODevice, open for reading from construction on.
 */
#include "SingleReadBody.h"

#include <cstring>

namespace Kalvex {

SingleReadBody::SingleReadBody(const QByteArray &data, QObject *parent)
    : QIODevice(parent), m_data(data)
{
    open(QIODevice::ReadOnly);
}

qint64 SingleReadBody::bytesAvailable() const
{
    // The base class may have read ahead into its own buffer; those bytes are past m_position but
    // still unread by the caller.
    return m_data.size() - m_position + QIODevice::bytesAvailable();
}

qint64 SingleReadBody::readData(char *data, qint64 maxSize)
{
    const qint64 count = qMin(maxSize, qint64(m_data.size()) - m_position);
    // At the end -1 tells the reader that no more will come; 0 answers an empty request before
    // that.
    if (count <= 0)
        return m_position >= m_data.size() ? -1 : 0;
    std::memcpy(data, m_data.constData() + m_position, size_t(count));
    m_position += count;
    return count;
}

qint64 SingleReadBody::writeData(const char *, qint64)
{
    return -1;
}

} // namespace Kalvex
