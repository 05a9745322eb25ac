#pragma once

#include "RemoteQueryService.h"

#include <QMap>
#include <QString>
#include <memory>
#include <vector>

class DemoRoutes;
class FakeHttpServer;
class RequestFailurePlan;
class RequestLog;
class SentRecorder;

// Starts every stand-in service of the demo on its own loopback HTTPS port, proven by the
// demo CA's server certificate, and tells the deployment values that point the program at
// them. They answer until the object goes.
class DemoServices
{
public:
    struct Options
    {
        QString certificateFile;
        QString keyFile;
        QString routesDir;
        QString sentFile;
        QMap<QString, RemoteQueryService::Connection> databases; // "headoffice", "console"
        // Each request told on standard output (RequestLog).
        bool logRequests = false;
        // A file that may name a request to fail (RequestFailurePlan); empty, none fails.
        QString failRequestFile;
    };

    DemoServices();
    ~DemoServices();

    [[nodiscard]] bool start(const Options &options, QString *errorText);
    // Deployment keys and values that point the program at the running stand-ins.
    QMap<QString, QString> deploymentValues() const { return m_values; }

private:
    FakeHttpServer *startServer(const Options &options, const QString &service, QString *errorText);
    void answerFrom(FakeHttpServer *server, const QString &service, const DemoRoutes *routes);

    // Declared so that they go in this order: the remote query service, which lets go of its
    // server; the servers, whose threads call the routes; then the routes and the records.
    std::unique_ptr<SentRecorder> m_recorder;
    std::unique_ptr<RequestLog> m_requestLog;
    std::unique_ptr<RequestFailurePlan> m_failurePlan;
    std::vector<std::unique_ptr<DemoRoutes>> m_routes;
    std::vector<std::unique_ptr<FakeHttpServer>> m_servers;
    std::unique_ptr<RemoteQueryService> m_remoteQuery;
    QMap<QString, QString> m_values;
};
