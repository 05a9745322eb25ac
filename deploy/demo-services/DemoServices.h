#pragma once

#include "RemoteQueryService.h"

#include <QMap>
#include <QString>
#include <memory>
#include <vector>

class DemoRoutes;
class FakeHttpServer;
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
    };

    DemoServices();
    ~DemoServices();

    bool start(const Options &options, QString *errorText);
    // Deployment keys and values that point the program at the running stand-ins.
    QMap<QString, QString> deploymentValues() const { return m_values; }

private:
    FakeHttpServer *startServer(const Options &options, const QString &service, QString *errorText);

    std::unique_ptr<SentRecorder> m_recorder;
    std::vector<std::unique_ptr<FakeHttpServer>> m_servers;
    std::vector<std::unique_ptr<DemoRoutes>> m_routes;
    std::unique_ptr<RemoteQueryService> m_remoteQuery;
    QMap<QString, QString> m_values;
};
