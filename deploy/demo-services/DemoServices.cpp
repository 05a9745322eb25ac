#include "DemoServices.h"

#include "DemoRoutes.h"
#include "FakeHttpServer.h"
#include "RequestDescription.h"
#include "ReplyMutation.h"
#include "RequestFailurePlan.h"
#include "RequestLog.h"
#include "SentRecorder.h"

#include <QDebug>
#include <QRandomGenerator>
#include <QUuid>

namespace {

// A fresh random key for each start: the stand-ins and the program share it through the
// deployment file that is written at the same time, so no key is built in.
QString randomBase64Key(int bytes)
{
    QByteArray key(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(key.data()), bytes / 4);
    return QString::fromLatin1(key.toBase64());
}

// The healthy answer with the planned change made, told as the planned failure; where the
// change cannot be made (no such member), the healthy answer, and, unless the plan changes
// every answer of the request (not all of which need hold the member), a warning that says why.
FakeReply changedAnswer(const QString &service, const RequestDescription &description, FakeReply answer,
                        const ReplyMutation &mutation, RequestLog *log)
{
    QString error;
    if (!mutation.apply(&answer.body, &error)) {
        if (mutation.ofEveryAnswer())
            return answer;
        qWarning().noquote() << QStringLiteral("%1 stand-in: the planned change of %2 in the answer to %3 was not made: %4")
                                    .arg(service, mutation.member(), description.text(), error);
        return answer;
    }
    if (log)
        log->noteFailed(service, description);
    return answer;
}

} // namespace

DemoServices::DemoServices() = default;
DemoServices::~DemoServices() = default;

FakeHttpServer *DemoServices::startServer(const Options &options, const QString &service,
                                          QString *errorText)
{
    auto routes = std::make_unique<DemoRoutes>(service, options.databases, m_recorder.get());
    if (!routes->load(options.routesDir + QStringLiteral("/%1.json").arg(service), errorText))
        return nullptr;
    auto server = std::make_unique<FakeHttpServer>(options.certificateFile, options.keyFile);
    if (server->port() == 0) {
        *errorText = QStringLiteral("The %1 stand-in cannot listen on a loopback port.").arg(service);
        return nullptr;
    }
    answerFrom(server.get(), service, routes.get());
    m_routes.push_back(std::move(routes));
    m_servers.push_back(std::move(server));
    return m_servers.back().get();
}

void DemoServices::answerFrom(FakeHttpServer *server, const QString &service, const DemoRoutes *routes)
{
    RequestLog *log = m_requestLog.get();
    RequestFailurePlan *plan = m_failurePlan.get();
    server->setHandler([service, routes, log, plan](const FakeRequest &request) {
        if (!log && !plan)
            return routes->answer(request);
        const RequestDescription description(request, routes->routeFor(request));
        if (log)
            log->note(service, description);
        FakeReply failure;
        ReplyMutation mutation;
        if (plan && plan->failsNow(service, description.text(), &failure, &mutation)) {
            if (!mutation.isEmpty())
                return changedAnswer(service, description, routes->answer(request), mutation, log);
            // An answer to be lost: the request is done as the service does it first.
            if (failure.kind == FakeReply::DropConnection)
                routes->answer(request);
            if (log)
                log->noteFailed(service, description);
            return failure;
        }
        FakeReply reply = routes->answer(request);
        if (log && plan && description.reads() && plan->recordsReplies())
            log->noteReply(service, description, reply.body);
        return reply;
    });
}

bool DemoServices::start(const Options &options, QString *errorText)
{
    m_recorder = std::make_unique<SentRecorder>(options.sentFile);
    if (options.logRequests)
        m_requestLog = std::make_unique<RequestLog>();
    if (!options.failRequestFile.isEmpty())
        m_failurePlan = std::make_unique<RequestFailurePlan>(options.failRequestFile);
    // The live invoicing interface and its test organisation are two services, as in
    // production: a run is a test run by the host it goes to.
    const char *const services[] = {"api", "scripts", "legacy", "status", "gateway", "storage",
                                    "bookings", "invoicing", "invoicing-sandbox", "updates", "files"};
    QMap<QString, QString> hosts;
    for (const char *service : services) {
        FakeHttpServer *server = startServer(options, QLatin1String(service), errorText);
        if (!server)
            return false;
        hosts.insert(QLatin1String(service), server->hostAndPort());
    }

    // The scripts host also runs the remote queries on the console database, unless a route
    // answers that path (a route for every path makes the whole host fail).
    const QString scriptsKey = randomBase64Key(32);
    FakeHttpServer *scripts = m_servers.at(1).get();
    DemoRoutes *scriptRoutes = m_routes.at(1).get();
    m_remoteQuery = std::make_unique<RemoteQueryService>(
        *scripts, options.databases.value(QStringLiteral("console")), QStringLiteral("tarnconsole"),
        scriptsKey.toLatin1());
    RemoteQueryService *remoteQuery = m_remoteQuery.get();
    scriptRoutes->setOwnPath(QStringLiteral("/runDatabaseQuery.php"),
                             [remoteQuery](const FakeRequest &request) { return remoteQuery->answer(request); });
    answerFrom(scripts, QStringLiteral("scripts"), scriptRoutes);

    m_values = {
        {QStringLiteral("api/defaultHost"), hosts.value(QStringLiteral("api"))},
        {QStringLiteral("api/stagingHost"), hosts.value(QStringLiteral("api"))},
        {QStringLiteral("api/conveyorHost"), hosts.value(QStringLiteral("api"))},
        {QStringLiteral("api/signingKey"), randomBase64Key(32)},
        {QStringLiteral("legacy/scriptsHost"), hosts.value(QStringLiteral("scripts"))},
        {QStringLiteral("legacy/scriptsKey"), scriptsKey},
        {QStringLiteral("legacy/apiHost"), hosts.value(QStringLiteral("legacy"))},
        {QStringLiteral("legacy/statusHost"), hosts.value(QStringLiteral("status"))},
        {QStringLiteral("sendgrid/gatewayHost"), hosts.value(QStringLiteral("gateway"))},
        {QStringLiteral("storage/endpoint"), hosts.value(QStringLiteral("storage"))},
        {QStringLiteral("storage/accessKeyId"), QStringLiteral("DEMOACCESSKEY")},
        {QStringLiteral("storage/secretKey"), randomBase64Key(24)},
        {QStringLiteral("bookings/australiaHost"), hosts.value(QStringLiteral("bookings"))},
        {QStringLiteral("bookings/newZealandHost"), hosts.value(QStringLiteral("bookings"))},
        {QStringLiteral("invoicing/australiaHost"), hosts.value(QStringLiteral("invoicing"))},
        {QStringLiteral("invoicing/newZealandHost"), hosts.value(QStringLiteral("invoicing"))},
        {QStringLiteral("invoicing/sandboxHost"), hosts.value(QStringLiteral("invoicing-sandbox"))},
        {QStringLiteral("invoicing/signingKey"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
        {QStringLiteral("updater/host"), hosts.value(QStringLiteral("updates"))},
        {QStringLiteral("consoleFiles/webHost"), hosts.value(QStringLiteral("files"))},
    };
    return true;
}
