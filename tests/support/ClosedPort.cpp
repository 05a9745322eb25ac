/*
 * Borrows a system-chosen loopback port and returns its number, or 0 on failure.
 */
#include "ClosedPort.h"

#include <QTcpServer>

quint16 closedLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    return probe.serverPort();
}
