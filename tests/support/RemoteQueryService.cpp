/*
 * Answers a fake server's requests by running the statements they carry on a real database.
 * answer() is the server's handler: it passes on other paths, checks the signature, notes the
 * statement and returns a queued reply or that of run(), which calls execute() and shapes the
 * result as JSON. One mutex guards the queue, the noted statements, the refusal count and the
 * handler for other paths, and it is released before a statement or that handler runs. The server
 * must outlive this object, whose destructor still uses it.
 */
#include "RemoteQueryService.h"

#include "DatabaseCharacterSet.h"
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

// Holds the status alone, without results or numRowsAffected; the refusals and errors of run()
// have this form.
QJsonObject statusReply(const QString &status)
{
    return QJsonObject{{QStringLiteral("status"), status}};
}

// A value as the service sends it: JSON text, null for SQL NULL.
QJsonValue jsonText(const QVariant &value)
{
    // Has to come before the type checks: a null of a text column would otherwise become an empty
    // string, which is a different value.
    if (value.isNull())
        return QJsonValue(QJsonValue::Null);
    // A fixed format, because QVariant's own text for a date and time is the ISO form with a "T"
    // in the middle. Fractions of a second are dropped.
    if (value.type() == QVariant::DateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (value.type() == QVariant::Date)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (value.type() == QVariant::ByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

// A value as a JSON API sends it: numbers as numbers, the rest as the service's text.
QJsonValue jsonTyped(const QVariant &value)
{
    // A null value still carries its column's type, so it is sent to the default branch by hand;
    // as an Int it would come out as 0 instead of JSON null.
    switch (value.isNull() ? QMetaType::UnknownType : int(value.type())) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return jsonText(value);
    }
}

} // namespace

// Copies the connection details and keeps no reference to the TestDatabase object. Signatures are
// checked with the test key above.
RemoteQueryService::RemoteQueryService(FakeHttpServer &server, const TestDatabase &database,
                                       const QString &databaseKey)
    : RemoteQueryService(server,
                         Connection{database.host(), database.port(), database.user(),
                                    database.password(), database.databaseName()},
                         databaseKey, TestScriptsKey)
{
}

RemoteQueryService::RemoteQueryService(FakeHttpServer &server, const Connection &connection,
                                       const QString &databaseKey, const QByteArray &base64Key)
    : m_server(server), m_databaseKey(databaseKey), m_connection(connection),
      m_base64Key(base64Key)
{
    // The handler holds this object's address, so the service must stay alive and in place until
    // the destructor takes the handler back.
    m_server.setHandler([this](const FakeRequest &request) { return answer(request); });
}

RemoteQueryService::~RemoteQueryService()
{
    m_server.setHandler(nullptr);
}

// The program signs with the same key that isSignedWell() checks with. The values go into the
// shared configuration instance, and the destructor does not restore the earlier ones.
void RemoteQueryService::configureDeployment() const
{
    DeploymentConfig::instance().setValue(QLatin1String(TARNCommon::ScriptsKeyKey),
                                          QString::fromLatin1(m_base64Key));
    DeploymentConfig::instance().setValue(QLatin1String(TARNCommon::ScriptsHostKey),
                                          m_server.hostAndPort());
}

// Used up by requests that pass the signature check; a refused request leaves the queue as it is.
void RemoteQueryService::queueScriptedReply(const FakeReply &reply)
{
    QMutexLocker lock(&m_mutex);
    m_scripted.append(reply);
}

// Has the same form as the answer to a failing statement, so a caller cannot tell the two apart.
FakeReply RemoteQueryService::badStatusReply(const QString &status)
{
    return FakeReply::json(QJsonDocument(statusReply(status)).toJson(QJsonDocument::Compact));
}

FakeReply RemoteQueryService::noReply()
{
    return FakeReply::withStatus(503);
}

// Returns a copy made under the lock, so a test can go through it while further requests are
// noted.
QList<RemoteQueryService::Statement> RemoteQueryService::statements() const
{
    QMutexLocker lock(&m_mutex);
    return m_statements;
}

// Counts every 403 that answer() gives: bad signatures, and also other paths when no handler is
// set for them.
int RemoteQueryService::refusedSignatures() const
{
    QMutexLocker lock(&m_mutex);
    return m_refused;
}

// The handler for other paths, the connection and the key stay in force.
void RemoteQueryService::clear()
{
    QMutexLocker lock(&m_mutex);
    m_scripted.clear();
    m_statements.clear();
    m_refused = 0;
}

void RemoteQueryService::setOtherScripts(std::function<FakeReply(const FakeRequest &)> handler)
{
    QMutexLocker lock(&m_mutex);
    m_otherScripts = std::move(handler);
}

// Builds the header anew from the body, the key and the nonce and time that the request names,
// then compares it as a whole. The user and the signature are therefore checked without being
// taken out one by one.
bool RemoteQueryService::isSignedWell(const FakeRequest &request) const
{
    // "trn <user>:<signature>:<nonce>:<time>" over the Base64 MD5 of the posted body.
    const QByteArray authorization = request.header("Authorization");
    // After the four characters of "trn " are dropped, "trn u:s:n:t" gives u, s, n and t, with the
    // nonce at index 2 and the time at index 3.
    const QList<QByteArray> parts = authorization.mid(4).split(':');
    // The count must be tested before at(2) and at(3), which may not be called beyond the end of
    // the list.
    return authorization.startsWith("trn ") && parts.size() == 4
           && TARNCommon::signatureHeaderFor(TARNCommon::bodyDigest(request.body),
                                             QByteArray::fromBase64(m_base64Key), parts.at(2),
                                             parts.at(3))
                  == authorization;
}

FakeReply RemoteQueryService::answer(const FakeRequest &request)
{
    if (request.path != QLatin1String("/runDatabaseQuery.php")) {
        std::function<FakeReply(const FakeRequest &)> otherScripts;
        {
            // Only the copy is made under the lock. The handler may itself call this service, and
            // the mutex is not recursive, so calling it while locked could block for good.
            QMutexLocker lock(&m_mutex);
            otherScripts = m_otherScripts;
        }
        if (otherScripts)
            return otherScripts(request);
    }
    if (request.path != QLatin1String("/runDatabaseQuery.php") || !isSignedWell(request)) {
        QMutexLocker lock(&m_mutex);
        ++m_refused;
        return FakeReply::withStatus(403, "Forbidden");
    }

    // The form field is percent-decoded first and then read as JSON. Text that is not a JSON
    // object gives an empty object, hence a statement with an empty key, text and parameter list,
    // which is still noted.
    const QJsonObject data =
        QJsonDocument::fromJson(request.form().queryItemValue(QStringLiteral("data"),
                                                              QUrl::FullyDecoded)
                                    .toUtf8())
            .object();
    const Statement statement{data.value(QStringLiteral("database")).toString(),
                              data.value(QStringLiteral("queryString")).toString(),
                              data.value(QStringLiteral("queryParams")).toArray()};
    {
        // Noting the statement and taking the scripted reply happen under one lock, so concurrent
        // requests get replies in the order in which they are noted. The statement is noted before
        // it runs, so a failing one is listed too.
        QMutexLocker lock(&m_mutex);
        m_statements.append(statement);
        if (!m_scripted.isEmpty())
            return m_scripted.takeFirst();
    }
    return run(statement);
}

RemoteQueryService::Result RemoteQueryService::execute(const Connection &connection,
                                                       const QString &queryString,
                                                       const QJsonArray &queryParams,
                                                       bool typedValues)
{
    // The calling thread makes and drops its own connection for each statement: a connection
    // belongs to the thread that opened it.
    static QAtomicInt counter;
    // The counter keeps names apart between threads; addDatabase() with a name in use would
    // replace that other connection.
    const QString connectionName =
        QStringLiteral("remote-query-%1").arg(counter.fetchAndAddRelaxed(1));
    // Declared outside the block below, which has to end before removeDatabase(): the connection
    // may not be removed while db or a query still refers to it.
    Result result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
        db.setHostName(connection.host);
        db.setPort(connection.port);
        db.setUserName(connection.user);
        db.setPassword(connection.password);
        db.setDatabaseName(connection.databaseName);
        QString openError;
        if (!DatabaseCharacterSet::open(db, &openError)) {
            result.error = QStringLiteral("Error connecting: %1").arg(openError);
        } else {
            QSqlQuery query(db);
            bool ran = false;
            // Without parameters the text is run directly, since MySQL cannot prepare every kind
            // of statement.
            if (queryParams.isEmpty()) {
                ran = query.exec(queryString);
            } else {
                // Values are bound in array order to the positional placeholders. If preparing
                // fails, ran stays false, exec() is skipped and lastError() still tells why.
                ran = query.prepare(queryString);
                for (const QJsonValue &value : queryParams)
                    query.addBindValue(value.toVariant());
                ran = ran && query.exec();
            }
            if (!ran) {
                result.error = QStringLiteral("Error: %1").arg(query.lastError().text());
            } else {
                result.ok = true;
                while (query.next()) {
                    const QSqlRecord record = query.record();
                    QJsonObject row;
                    // Rows are keyed by name, so of two columns with the same name the later one
                    // wins: SELECT 1 AS n, 2 AS n leaves only 2.
                    for (int field = 0; field < record.count(); ++field)
                        row.insert(record.fieldName(field), typedValues ? jsonTyped(record.value(field))
                                                                      : jsonText(record.value(field)));
                    result.rows.append(row);
                }
                // A row that could not be fetched ends the rows as the last one does: it is an
                // error, not the end of the rows.
                if (query.lastError().isValid()) {
                    result.ok = false;
                    result.error = QStringLiteral("Error: %1").arg(query.lastError().text());
                    // Rows already read are dropped, so a failed result never carries a part of
                    // them.
                    result.rows = QJsonArray();
                }
                // MySQL reports the number of rows read as affected for a SELECT; 0 keeps reading
                // from looking like a change.
                result.numRowsAffected = query.isSelect() ? 0 : query.numRowsAffected();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return result;
}

FakeReply RemoteQueryService::run(const Statement &statement)
{
    auto reply = [](const QJsonObject &object) {
        return FakeReply::json(QJsonDocument(object).toJson(QJsonDocument::Compact));
    };
    // Another key is answered before the database is contacted.
    if (statement.databaseKey != m_databaseKey)
        return reply(statusReply(QStringLiteral("Unknown database")));

    const Result result = execute(m_connection, statement.queryString, statement.queryParams);
    if (!result.ok)
        return reply(statusReply(result.error));
    // The service names its database by its key, not by the name it has on the server.
    QJsonArray results;
    // SHOW TABLES names its column after the database: with the key tarnconsole, a column
    // Tables_in_test1 is sent as Tables_in_tarnconsole. Other columns keep their names.
    for (const QJsonValue &value : result.rows) {
        QJsonObject row;
        const QJsonObject original = value.toObject();
        for (auto it = original.begin(); it != original.end(); ++it) {
            const QString key = it.key().startsWith(QLatin1String("Tables_in_"))
                                    ? QStringLiteral("Tables_in_") + m_databaseKey
                                    : it.key();
            row.insert(key, it.value());
        }
        results.append(row);
    }
    // A statement that gives no rows still gets a results array, an empty one.
    return reply(QJsonObject{{QStringLiteral("status"), QStringLiteral("OK")},
                             {QStringLiteral("results"), results},
                             {QStringLiteral("numRowsAffected"), result.numRowsAffected}});
}
