// The demo's outside services: starts the stand-ins, prepares the console database, writes
// the deployment file that points the program at them and answers until it is stopped.

#include "DemoConsoleDatabase.h"
#include "DemoDeploymentFile.h"
#include "DemoServices.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTextStream>
#include <QtCrypto>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The two ends of one socket pair: the signal handler writes to [0] and the notifier in the event
// loop watches [1]. They sit at file scope because a signal handler receives nothing but the
// signal number.
int signalPipe[2];

// A signal can interrupt the program at any point, even inside an allocation or a Qt call, so this
// does nothing but write(), which is async-signal-safe. Quitting itself is left to the event loop.
void onStopSignal(int)
{
    // The value of the byte means nothing; its arrival is what makes the other end readable. The
    // negation counts as a use of write()'s result, which a bare void cast does not for GCC's
    // unused-result warning.
    const char byte = 1;
    (void)!::write(signalPipe[0], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so the servers close their ports on the way out.
void quitOnStopSignals()
{
    // Without a pair the handlers are not installed, so both signals keep their default action and
    // end the process at once. The pair comes first so that a handler never writes to an unset
    // descriptor.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    // Needs the application object to exist, since qApp owns the notifier. A signal that comes
    // after the handlers are set but before exec() is not lost: its byte waits in the socket until
    // the loop runs.
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, &QCoreApplication::quit);
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGINT, onStopSignal);
}

} // namespace

int main(int argc, char *argv[])
{
    // QCA has to stay initialised for as long as anything uses it. Locals are destroyed in reverse
    // order, so being declared first makes this go last, after the services and the application.
    QCA::Initializer cryptoInit;
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-ins for the demo's outside services"));
    parser.addHelpOption();
    // Each name serves as the option, as its help text and, in the loop below, as the check that
    // it was given. A new required option needs an entry here and nothing more to be enforced.
    const QStringList required = {"ca-dir", "routes", "example-config", "config-out", "data-dir",
                                  "db-host", "db-port", "db-user", "db-password", "headoffice",
                                  "console", "console-schema", "console-data",
                                  "console-venue-data"};
    for (const QString &name : required)
        parser.addOption(QCommandLineOption(name, name, QStringLiteral("value")));
    const QCommandLineOption logRequests(QStringLiteral("log-requests"),
                                         QStringLiteral("Tell each request received on standard output"));
    parser.addOption(logRequests);
    const QCommandLineOption failRequest(QStringLiteral("fail-request"),
                                         QStringLiteral("Answer the request that the JSON file names (read at every request) "
                                                        "with a failure"),
                                         QStringLiteral("file"));
    parser.addOption(failRequest);
    // Ends the process itself on --help or an unknown option, so the code below sees a command
    // line that parsed.
    parser.process(app);
    QTextStream err(stderr);
    // An empty value counts as missing too, so an empty --db-password is refused. The first gap
    // ends the run with 2, while failures later in the start end it with 1.
    for (const QString &name : required) {
        if (parser.value(name).isEmpty()) {
            err << "tarn_demo_services: --" << name << " is missing\n";
            return 2;
        }
    }

    // Both databases are reached on the same server with the same login; the database name is all
    // that differs.
    auto connection = [&parser](const QString &database) {
        return RemoteQueryService::Connection{parser.value(QStringLiteral("db-host")),
                                              parser.value(QStringLiteral("db-port")).toInt(),
                                              parser.value(QStringLiteral("db-user")),
                                              parser.value(QStringLiteral("db-password")), database};
    };
    const RemoteQueryService::Connection headOffice = connection(parser.value(QStringLiteral("headoffice")));
    const RemoteQueryService::Connection console = connection(parser.value(QStringLiteral("console")));

    QString error;
    const DemoConsoleDatabase::Files consoleFiles{parser.value(QStringLiteral("console-schema")),
                                                  parser.value(QStringLiteral("console-data")),
                                                  parser.value(QStringLiteral("console-venue-data"))};
    // Done before the services start, as they are handed a connection to this database. A failure
    // ends the run with no service started.
    if (!DemoConsoleDatabase::prepare(console, headOffice, consoleFiles, &error)) {
        err << "tarn_demo_services: the console database: " << error << '\n';
        return 1;
    }

    const QString dataDir = parser.value(QStringLiteral("data-dir"));
    const QString depositLogFolder = dataDir + QStringLiteral("/deposit-log");
    // Creates missing parents as well, so the data folder itself exists from here on for the file
    // of sent requests named below.
    QDir().mkpath(depositLogFolder);
    const QString caDir = parser.value(QStringLiteral("ca-dir"));
    DemoServices::Options options;
    options.certificateFile = caDir + QStringLiteral("/server.crt");
    options.keyFile = caDir + QStringLiteral("/server.key");
    options.routesDir = parser.value(QStringLiteral("routes"));
    options.sentFile = dataDir + QStringLiteral("/sent-to-services.jsonl");
    // The services get the connections under these fixed names, whatever the databases are called
    // on the command line.
    options.databases = {{QStringLiteral("headoffice"), headOffice}, {QStringLiteral("console"), console}};
    options.logRequests = parser.isSet(logRequests);
    options.failRequestFile = parser.value(failRequest);
    DemoServices services;
    if (!services.start(options, &error)) {
        err << "tarn_demo_services: " << error << '\n';
        return 1;
    }

    // Starts from what the running services report. An insert below replaces an entry that has the
    // same key.
    QMap<QString, QString> values = services.deploymentValues();
    values.insert(QStringLiteral("tls/extraCaFile"), caDir + QStringLiteral("/ca.crt"));
    values.insert(QStringLiteral("database/host"), headOffice.host);
    values.insert(QStringLiteral("database/port"), QString::number(headOffice.port));
    values.insert(QStringLiteral("database/name"), headOffice.databaseName);
    values.insert(QStringLiteral("database/user"), headOffice.user);
    values.insert(QStringLiteral("database/password"), headOffice.password);
    values.insert(QStringLiteral("consoleDatabase/ConsoleDbHost"), console.host);
    values.insert(QStringLiteral("consoleDatabase/ConsoleDbPort"), QString::number(console.port));
    values.insert(QStringLiteral("consoleDatabase/ConsoleDbName"), console.databaseName);
    values.insert(QStringLiteral("consoleDatabase/ConsoleDbSyncUser"), console.user);
    values.insert(QStringLiteral("consoleDatabase/ConsoleDbSyncPassword"), console.password);
    // The administrator entries repeat the sync login, because the command line gives one database
    // user for everything.
    values.insert(QStringLiteral("consoleDatabase/ConsoleDbAdminUser"), console.user);
    values.insert(QStringLiteral("consoleDatabase/ConsoleDbAdminPassword"), console.password);
    values.insert(QStringLiteral("audit/depositLogFolder"), depositLogFolder);
    if (!DemoDeploymentFile::write(parser.value(QStringLiteral("example-config")), values,
                                   parser.value(QStringLiteral("config-out")), &error)) {
        err << "tarn_demo_services: " << error << '\n';
        return 1;
    }

    quitOnStopSignals();
    // Printed last and flushed by Qt::endl, so a process waiting on this output sees it at once
    // even through a pipe. By then the services have started, the deployment file is written and
    // the stop handlers have been set up.
    QTextStream(stdout) << "ready" << Qt::endl;
    return app.exec();
}
