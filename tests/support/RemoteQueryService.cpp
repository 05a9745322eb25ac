#include "RemoteQueryService.h"

#include "DeploymentConfig.h"
#include "SignedScriptCalls.h"
#include "TestDatabase.h"

#include <QAtomicInt>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// A Base64 scripts key for the tests; the service checks signatures made with it.
const char *const TestScriptsKey = "c3RhZmYtcmVtb3RlLXF1ZXJ5LXRlc3Qta2V5LTAx";

QJsonObject statusReply(const QString &status)
{
    return QJsonObject{{QStringLiteral("status"), status}};
}

// A value as the service sends it: JSON text, null for SQL NULL.
QJsonValue jsonText(const QVariant &value)
{
    if (value.isNull())
        return QJsonValue(QJsonValue::Null);
    if (value.type() == QVariant::DateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (value.type() == QVariant::Date)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (value.type() == QVariant::ByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

} // namespace

RemoteQueryService::RemoteQueryService(FakeHttpServer &server, const TestDatabase &database,
                                       const QString &databaseKey)
    : m_server(server), m_databaseKey(databaseKey), m_host(database.host()),
      m_port(database.port()), m_user(database.user()), m_password(database.password()),
      m_databaseName(database.databaseName())
{
    m_server.setHandler([this](const FakeRequest &request) { return answer(request); });
}

RemoteQueryService::~RemoteQueryService()
{
    m_server.setHandler(nullptr);
}

void RemoteQueryService::configureDeployment() const
{
    DeploymentConfig::instance().setValue(QLatin1String(TARNCommon::ScriptsKeyKey),
                                          QLatin1String(TestScriptsKey));
    DeploymentConfig::instance().setValue(QLatin1String(TARNCommon::ScriptsHostKey),
                                          m_server.hostAndPort());
}

void RemoteQueryService::queueScriptedReply(const FakeReply &reply)
{
    QMutexLocker lock(&m_mutex);
    m_scripted.append(reply);
}

FakeReply RemoteQueryService::badStatusReply(const QString &status)
{
    return FakeReply::json(QJsonDocument(statusReply(status)).toJson(QJsonDocument::Compact));
}

FakeReply RemoteQueryService::noReply()
{
    return FakeReply::withStatus(503);
}

QList<RemoteQueryService::Statement> RemoteQueryService::statements() const
{
    QMutexLocker lock(&m_mutex);
    return m_statements;
}

int RemoteQueryService::refusedSignatures() const
{
    QMutexLocker lock(&m_mutex);
    return m_refused;
}

void RemoteQueryService::clear()
{
    QMutexLocker lock(&m_mutex);
    m_scripted.clear();
    m_statements.clear();
    m_refused = 0;
}

FakeReply RemoteQueryService::answer(const FakeRequest &request)
{
    // "trn <user>:<signature>:<nonce>:<time>" over the Base64 MD5 of the posted body.
    const QByteArray authorization = request.header("Authorization");
    const QList<QByteArray> parts = authorization.mid(4).split(':');
    const bool signedWell =
        authorization.startsWith("trn ") && parts.size() == 4
        && TARNCommon::signatureHeaderFor(TARNCommon::bodyDigest(request.body),
                                          QByteArray::fromBase64(TestScriptsKey), parts.at(2),
                                          parts.at(3))
               == authorization;
    if (request.path != QLatin1String("/runDatabaseQuery.php") || !signedWell) {
        QMutexLocker lock(&m_mutex);
        ++m_refused;
        return FakeReply::withStatus(403, "Forbidden");
    }

    const QJsonObject data =
        QJsonDocument::fromJson(request.form().queryItemValue(QStringLiteral("data"),
                                                              QUrl::FullyDecoded)
                                    .toUtf8())
            .object();
    const Statement statement{data.value(QStringLiteral("database")).toString(),
                              data.value(QStringLiteral("queryString")).toString(),
                              data.value(QStringLiteral("queryParams")).toArray()};
    {
        QMutexLocker lock(&m_mutex);
        m_statements.append(statement);
        if (!m_scripted.isEmpty())
            return m_scripted.takeFirst();
    }
    return run(statement);
}

FakeReply RemoteQueryService::run(const Statement &statement)
{
    auto reply = [](const QJsonObject &object) {
        return FakeReply::json(QJsonDocument(object).toJson(QJsonDocument::Compact));
    };
    if (statement.databaseKey != m_databaseKey)
        return reply(statusReply(QStringLiteral("Unknown database")));

    // The server's thread makes and drops its own connection for each request: a connection
    // belongs to the thread that opened it.
    static QAtomicInt counter;
    const QString connectionName =
        QStringLiteral("remote-query-%1").arg(counter.fetchAndAddRelaxed(1));
    QJsonObject answer;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
        db.setHostName(m_host);
        db.setPort(m_port);
        db.setUserName(m_user);
        db.setPassword(m_password);
        db.setDatabaseName(m_databaseName);
        if (!db.open()) {
            answer = statusReply(QStringLiteral("Error connecting: %1").arg(db.lastError().text()));
        } else {
            QSqlQuery query(db);
            bool ran = false;
            if (statement.queryParams.isEmpty()) {
                ran = query.exec(statement.queryString);
            } else {
                ran = query.prepare(statement.queryString);
                for (const QJsonValue &value : statement.queryParams)
                    query.addBindValue(value.toVariant());
                ran = ran && query.exec();
            }
            if (!ran) {
                answer = statusReply(QStringLiteral("Error: %1").arg(query.lastError().text()));
            } else {
                QJsonArray results;
                while (query.next()) {
                    const QSqlRecord record = query.record();
                    QJsonObject row;
                    for (int field = 0; field < record.count(); ++field) {
                        QString key = record.fieldName(field);
                        // The service names its database by its key, not the test's name.
                        if (key.startsWith(QLatin1String("Tables_in_")))
                            key = QStringLiteral("Tables_in_") + m_databaseKey;
                        row.insert(key, jsonText(record.value(field)));
                    }
                    results.append(row);
                }
                answer = QJsonObject{{QStringLiteral("status"), QStringLiteral("OK")},
                                     {QStringLiteral("results"), results},
                                     {QStringLiteral("numRowsAffected"),
                                      query.isSelect() ? 0 : query.numRowsAffected()}};
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return reply(answer);
}
