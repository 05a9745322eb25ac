#pragma once

class QNetworkAccessManager;
class QNetworkReply;

namespace Kalvex {

// The access managers behind the request runner. Requests on the GUI thread share one
// manager; a request on any other thread gets one of its own, released when that thread
// finishes, because a manager must stay on the thread that made it. A request that must not
// share connections gets a manager of its own, released with its reply. No manager outlives
// the application: whatever is still open when it ends is released then, replies included.
class RequestAccessManagers
{
public:
    // The shared manager on the GUI thread, otherwise a new one for this request.
    static QNetworkAccessManager *forCurrentThread();
    // A new manager for one request; pass it to releaseWithReply once the request is sent.
    static QNetworkAccessManager *ownForOneRequest();
    // The manager goes when the reply is destroyed.
    static void releaseWithReply(QNetworkAccessManager *manager, QNetworkReply *reply);
};

} // namespace Kalvex
