#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QTimer>
#include <QUuid>

namespace Kalvex {

// The reply of an asynchronous call on its way: hands the reply's signals to the receiver's
// three kalvexMakeHttpCall*Slot slots, ends the call when its time-out passes without an
// answer, and releases the reply when no receiver is there to take it (none was given, or it
// is gone). It lives as a child of the reply.
class AsyncCallDelivery : public QObject
{
public:
    static void watch(QNetworkReply *reply, QObject *receiver, const QUuid &callId,
                      int timeoutMs);

private:
    AsyncCallDelivery(QNetworkReply *reply, QObject *receiver, const QUuid &callId,
                      int timeoutMs);

    void onFinished();
    void onError(QNetworkReply::NetworkError code);
    void onSslErrors(const QList<QSslError> &errors);
    void onTimeout();

    QNetworkReply *m_reply;
    QPointer<QObject> m_receiver;
    QUuid m_callId;
    QTimer m_timer;
};

} // namespace Kalvex
