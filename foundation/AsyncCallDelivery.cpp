#include "AsyncCallDelivery.h"

#include "HttpRequestRunner.h"

#include <QDebug>
#include <QMetaObject>

namespace Kalvex {

void AsyncCallDelivery::watch(QNetworkReply *reply, QObject *receiver, const QUuid &callId,
                              int timeoutMs)
{
    new AsyncCallDelivery(reply, receiver, callId, timeoutMs);
}

AsyncCallDelivery::AsyncCallDelivery(QNetworkReply *reply, QObject *receiver,
                                     const QUuid &callId, int timeoutMs)
    : QObject(reply)
    , m_reply(reply)
    , m_receiver(receiver)
    , m_callId(callId)
{
    // Direct connections: the receiver hears of each signal as the reply emits it, and on a
    // failed call the error slot runs before the finished slot.
    connect(reply, &QNetworkReply::errorOccurred, this, &AsyncCallDelivery::onError,
            Qt::DirectConnection);
    connect(reply, &QNetworkReply::sslErrors, this, &AsyncCallDelivery::onSslErrors,
            Qt::DirectConnection);
    connect(reply, &QNetworkReply::finished, this, &AsyncCallDelivery::onFinished,
            Qt::DirectConnection);
    m_timer.setSingleShot(true);
    // A coarse timer may fire a little early; the call gets its whole time-out.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AsyncCallDelivery::onTimeout);
    m_timer.start(timeoutMs);
}

void AsyncCallDelivery::onError(QNetworkReply::NetworkError code)
{
    if (m_receiver)
        QMetaObject::invokeMethod(m_receiver, "kalvexMakeHttpCallErrorSlot", Qt::DirectConnection,
                                  Q_ARG(QNetworkReply *, m_reply), Q_ARG(QUuid, m_callId),
                                  Q_ARG(QNetworkReply::NetworkError, code));
}

void AsyncCallDelivery::onSslErrors(const QList<QSslError> &errors)
{
    if (m_receiver)
        QMetaObject::invokeMethod(m_receiver, "kalvexMakeHttpCallSslErrorsSlot",
                                  Qt::DirectConnection, Q_ARG(QNetworkReply *, m_reply),
                                  Q_ARG(QUuid, m_callId), Q_ARG(QList<QSslError>, errors));
}

void AsyncCallDelivery::onFinished()
{
    m_timer.stop();
    // A status other than 2xx (a redirect) is a failed call, which Qt does not report as an
    // error: the receiver hears of it as of any other failure.
    if (m_receiver && m_reply->error() == QNetworkReply::NoError && !notSuccessText(m_reply).isEmpty())
        onError(QNetworkReply::UnknownServerError);
    if (m_receiver) {
        // From here on the reply is the receiver's to release.
        QMetaObject::invokeMethod(m_receiver, "kalvexMakeHttpCallFinishedSlot",
                                  Qt::DirectConnection, Q_ARG(QNetworkReply *, m_reply),
                                  Q_ARG(QUuid, m_callId));
        return;
    }
    m_reply->deleteLater();
}

void AsyncCallDelivery::onTimeout()
{
    if (m_reply->isFinished())
        return;
    qDebug().noquote() << QStringLiteral("No answer to an asynchronous call within %1 ms: it "
                                         "is given up.")
                              .arg(m_timer.interval());
    // Aborting emits the error (operation cancelled) and finished, as any failed call does,
    // so the reply goes to the receiver or is released.
    m_reply->abort();
}

} // namespace Kalvex
