#include "Database.h"

#include "ClockHelpers.h"
#include "CommandInputGuard.h"
#include "DatabaseCharacterSet.h"
#include "DatabaseConnectOptions.h"
#include "DatabaseStatement.h"
#include "DatabaseText.h"
#include "DatabaseWaitBounds.h"
#include "DeploymentConfig.h"
#include "HttpRequestRunner.h"
#include "SqlHelpers.h"
#include "WholeText.h"
#include "WriteAttemptTable.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace {

const char *const DatabaseDriver = "QMYSQL";
const char *const ServerLookupPath = "/scripts/getTARNMySQLServer.php";
const char *const WebsiteHostKey = "hosts/franchiseWebsite";
const int ServerLookupTimeoutMs = 30000;
const char *const Hidden = "(hidden)";

} // namespace

QCA::SecureArray TARNCommon::SERVER_DB_PRIMARYSERVERNAME()
{
    return DeploymentConfig::instance().secureValue(QStringLiteral("database/host"));
}

Database::Database(const QCA::SecureArray &user, const QCA::SecureArray &password,
                   const QCA::SecureArray &host, const QCA::SecureArray &port,
                   const QCA::SecureArray &databaseName, Kalvex::SendgridInterface *mailer)
    : mailer(mailer)
    , settings(QStringLiteral("Vornholm"), QStringLiteral("TARN"))
    , connectionUser(user)
    , connectionPassword(password)
    , connectionHost(host)
    , connectionPort(port)
    , connectionDatabaseName(databaseName)
{
    venueId = settings.value(QStringLiteral("VenueID"), NoVenue).toInt();

    connectToDatabase(user, password, host, port, databaseName);

    if (ensureDbOpen()) {
        if (host == TARNCommon::SERVER_DB_PRIMARYSERVERNAME()) {
            orderCondition = QStringLiteral(" disregardOrderProductFromInvoice=false ");
            adminMode = true;
        }
    } else {
        // The database name is a connection value: it is never part of a shown text.
        lastError += QStringLiteral("\n%1\nCan't connect to database\n  %2.\nError is %3.\n"
                                    "Are you connected to the Internet?")
                         .arg(errorContext(QStringLiteral("Database::Database"), __LINE__),
                              QLatin1String(Hidden),
                              withoutConnectionValues(database.lastError().text()));
    }
}

Database::~Database()
{
    const QString connectionName = database.connectionName();
    database.close();
    database = QSqlDatabase();
    if (!connectionName.isEmpty())
        QSqlDatabase::removeDatabase(connectionName);
}

std::unique_ptr<Database> Database::fromDeployment(Kalvex::SendgridInterface *mailer,
                                                   QString *errorText)
{
    const DeploymentConfig &config = DeploymentConfig::instance();
    QString missing;
    const QCA::SecureArray user = config.requireSecureValue(QStringLiteral("database/user"), &missing);
    const QCA::SecureArray host = config.requireSecureValue(QStringLiteral("database/host"), &missing);
    const QCA::SecureArray port = config.requireSecureValue(QStringLiteral("database/port"), &missing);
    const QCA::SecureArray name = config.requireSecureValue(QStringLiteral("database/name"), &missing);
    // An account may have an empty password, but the key must be there.
    if (missing.isEmpty() && !config.contains(QStringLiteral("database/password")))
        missing = DeploymentConfig::missingValueText(QStringLiteral("database/password"));
    if (!missing.isEmpty()) {
        if (errorText)
            *errorText = missing;
        return nullptr;
    }
    const QCA::SecureArray password = config.secureValue(QStringLiteral("database/password"));
    return std::make_unique<Database>(user, password, host, port, name, mailer);
}

void Database::connectToDatabase(const QCA::SecureArray &user, const QCA::SecureArray &password,
                                 const QCA::SecureArray &host, const QCA::SecureArray &port,
                                 const QCA::SecureArray &databaseName)
{
    // Host, database name and user are connection values: the line only says that it happens.
    qDebug().noquote() << QStringLiteral("Connecting to %1 (%2) with %3")
                              .arg(QLatin1String(Hidden), QLatin1String(Hidden),
                                   QLatin1String(Hidden));

    const QString nameText = secureArrayText(databaseName);
    QString connectionName = nameText;
    for (int counter = 0; QSqlDatabase::contains(connectionName); ++counter)
        connectionName = nameText + QString::number(counter);

    database = QSqlDatabase::addDatabase(QLatin1String(DatabaseDriver), connectionName);
    if (!database.isValid()) {
        lastError = QStringLiteral("%1\nCan't access database - MYSQL driver not loaded.")
                        .arg(errorContext(QStringLiteral("Database::connectToDatabase"), __LINE__));
    }

    database.setDatabaseName(nameText);
    database.setHostName(secureArrayText(host));
    database.setPort(secureArrayText(port).toInt(nullptr, 10));
    database.setUserName(secureArrayText(user));
    database.setPassword(secureArrayText(password));
    // TLS and the connect time-out come from the deployment values. Values that cannot be
    // used keep the connection shut (ensureDbOpen says why): never a quiet fall-back to an
    // unchecked connection.
    connectOptionsError.clear();
    database.setConnectOptions(TARNCommon::databaseConnectOptions(&connectOptionsError));
}

bool Database::isDbAlive(QSqlDatabase &connection)
{
    if (!connection.isOpen())
        return false;
    QSqlQuery probe(connection);
    probe.prepare(QStringLiteral("SELECT 1"));
    return probe.exec();
}

bool Database::ensureDbOpen()
{
    // Nearly every operation begins here (the few that do not reconnect make their statements
    // with DatabaseStatement): the command that calls it waits on the server, and input made
    // meanwhile is dropped.
    Kalvex::CommandInputGuard::waitOnDatabase();
    if (!connectOptionsError.isEmpty()) {
        lastError = QStringLiteral("%1\nCan't open database.\n\nError is %2")
                        .arg(errorContext(QStringLiteral("Database::ensureDbOpen"), __LINE__),
                             connectOptionsError);
        return false;
    }
    // The probe asks for the session's lock wait: a session that the client library opened
    // anew after a lost connection has the server's default (a year) until it is set again.
    switch (DatabaseWaitBounds::sessionState(database)) {
    case 1:
        return true;
    case 0:
        return setUpSession(false);
    default:
        break;
    }
    if (database.open())
        return setUpSession(true);

    const QString triedHost = database.hostName();
    lastError = QStringLiteral("%1\nCan't open database.\n\nError is %2.\nHostname is %3")
                    .arg(errorContext(QStringLiteral("Database::ensureDbOpen"), __LINE__),
                         withoutConnectionValues(database.lastError().text()),
                         withoutConnectionValues(triedHost));

    // Only the primary host, or the host this computer prefers, may fall back to the host
    // that the franchise's server lookup names.
    const QString serverToUse = settings.value(QStringLiteral("ServerToUse")).toString();
    if (triedHost != secureArrayText(TARNCommon::SERVER_DB_PRIMARYSERVERNAME())
        && triedHost != serverToUse)
        return false;

    const QString lookedUp = lookUpFallbackHost();
    if (lookedUp.isEmpty())
        return false;

    const int triedPort = database.port();
    const int colon = lookedUp.indexOf(QLatin1Char(':'));
    database.setHostName(colon < 0 ? lookedUp : lookedUp.left(colon));
    if (colon >= 0)
        database.setPort(lookedUp.mid(colon + 1).toInt());
    if (!database.open()) {
        // Back to the host that was tried, so that the next check may fall back again
        // instead of staying on a host that does not answer.
        database.setHostName(triedHost);
        database.setPort(triedPort);
        return false;
    }

    lastError.clear();
    if (!setUpSession(true))
        return false;
    sendFallbackNotice(triedHost, lookedUp);
    return true;
}

bool Database::setUpSession(bool opened)
{
    QString sessionError;
    // The character set is the client library's own: a session that it opened anew after a
    // lost connection speaks it already.
    if (opened && !DatabaseCharacterSet::applyTo(database, &sessionError)) {
        // Never a statement on a session that would store "?" in a character's place.
        database.close();
        lastError = QStringLiteral("%1\nCan't open database.\n\nError is %2")
                        .arg(errorContext(QStringLiteral("Database::ensureDbOpen"), __LINE__),
                             withoutConnectionValues(sessionError));
        return false;
    }
    if (!DatabaseWaitBounds::applyTo(database, &sessionError)) {
        lastError = QStringLiteral("%1\nCan't open database.\n\nError is %2")
                        .arg(errorContext(QStringLiteral("Database::ensureDbOpen"), __LINE__),
                             withoutConnectionValues(sessionError));
        return false;
    }
    if (opened)
        WriteAttemptTable::bringUpToDate(database);
    return true;
}

QString Database::lookUpFallbackHost()
{
    QString missing;
    const QString websiteHost =
        DeploymentConfig::instance().requireValue(QLatin1String(WebsiteHostKey), &missing);
    if (websiteHost.isEmpty()) {
        lastError += QLatin1Char('\n') + missing;
        return QString();
    }

    QString requestError;
    const QUrl url = Kalvex::UrlMaker(ServerLookupPath).onHost(websiteHost, &requestError);
    QByteArray body;
    if (!url.isEmpty())
        body = Kalvex::runQNetworkRequest(url, QUrlQuery(), true, &requestError, nullptr, ServerLookupTimeoutMs,
                                          false, Kalvex::HttpPost);

    // A time-out text, an error page or anything else but a bare host name is never taken
    // as a host to connect to.
    const QString answer = Kalvex::wholeUtf8Text(body).trimmed();
    if (!requestError.isEmpty() || !isPlausibleHost(answer)) {
        qDebug() << "Database::ensureDbOpen: the server lookup gave no usable host";
        return QString();
    }
    return answer;
}

bool Database::isPlausibleHost(const QString &text)
{
    static const QRegularExpression hostPattern(QStringLiteral(
        "^[A-Za-z0-9](?:[A-Za-z0-9.-]{0,251}[A-Za-z0-9])?(?::([0-9]{1,5}))?$"));
    const QRegularExpressionMatch match = hostPattern.match(text);
    if (!match.hasMatch())
        return false;
    if (match.capturedLength(1) > 0) {
        const int port = match.captured(1).toInt();
        return port > 0 && port <= 65535;
    }
    return true;
}

QSqlQuery Database::prepareSelectQuery(QSqlDatabase &connection, const QStringList &columns,
                                       const QStringList &tables, const QStringList &conditions,
                                       const QStringList &orderings)
{
    return prepareSelectQuery(connection, columns, tables, conditions, QStringList(), orderings);
}

QSqlQuery Database::prepareSelectQuery(QSqlDatabase &connection, const QStringList &columns,
                                       const QStringList &tables, const QStringList &conditions,
                                       const QStringList &groupings,
                                       const QStringList &orderings)
{
    QSqlQuery query = DatabaseStatement::on(connection);
    query.prepare(buildSelectStatement(columns, tables, conditions, groupings, orderings));
    return query;
}

QDateTime Database::localToUtc(const QDateTime &localDateTime)
{
    return toUtcDateTime(localDateTime);
}

QString Database::errorContext(const QString &qualifiedMethod, int line)
{
    return QStringLiteral("%1->%2").arg(qualifiedMethod).arg(line);
}

QString Database::secureArrayText(const QCA::SecureArray &value)
{
    const QByteArray bytes = value.toByteArray();
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

QString Database::driverErrorText(const QSqlQuery &query) const
{
    return withoutConnectionValues(query.lastError().text());
}

QString Database::withoutConnectionValues(const QString &text) const
{
    QStringList values;
    for (const QCA::SecureArray *value :
         {&connectionHost, &connectionUser, &connectionPassword, &connectionDatabaseName,
          &connectionPort}) {
        values.append(secureArrayText(*value));
    }
    values.append(secureArrayText(TARNCommon::SERVER_DB_PRIMARYSERVERNAME()));
    return DatabaseText::hideValues(text, values);
}

WriteOutcome Database::writeWithReadBack(QSqlQuery &statement,
                                         const std::function<ReadBackWrite::Holds()> &readBack)
{
    bool answered = false;
    return ReadBackWrite::run(statement, database, [this]() { return ensureDbOpen(); }, readBack,
                              &answered);
}
