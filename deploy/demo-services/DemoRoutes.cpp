/*
 * Answers HTTP requests in place of a real service, from a JSON file that lists routes. A request
 * goes to the first route that matches its method, path, form and query; the route may name an SQL
 * statement, whose parameters are picked out of the request and whose rows are filled into the
 * reply template. The file is read again for each request, so an edited route works without a
 * restart. Call load first, since it checks the file and sets the path that the later reads use.
 */
#include "DemoRoutes.h"

#include "ApiEnvelope.h"
#include "SentRecorder.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace {

bool globMatches(const QString &pattern, const QString &text)
{
    QString expression = QRegularExpression::escape(pattern);
    expression.replace(QLatin1String("\\*"), QLatin1String(".*"));
    return QRegularExpression(QRegularExpression::anchoredPattern(expression)).match(text).hasMatch();
}

// Takes the form field "data" as JSON text. A missing field or invalid JSON gives an empty object,
// so a lookup in it finds nothing.
QJsonObject formData(const FakeRequest &request)
{
    return QJsonDocument::fromJson(
               request.form().queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded).toUtf8())
        .object();
}

// The reply with "$rows", "$row" and "$count" replaced by what the statement gave, and the
// request's values ("$body:invoices", ...) by what the request carried.
QJsonValue substituted(const QJsonValue &value, const QJsonArray &rows,
                       const std::function<QJsonValue(const QJsonValue &)> &fromRequest)
{
    // A marker counts only as the entire string: "$count" becomes a number, while "Total $count"
    // goes on to the request lookup and comes back unchanged.
    if (value.isString()) {
        const QString text = value.toString();
        if (text == QLatin1String("$rows"))
            return rows;
        if (text == QLatin1String("$row"))
            return rows.isEmpty() ? QJsonValue(QJsonObject()) : rows.first();
        if (text == QLatin1String("$count"))
            return rows.size();
        if (text == QLatin1String("$json")) {
            // A statement that builds its reply itself (JSON_OBJECT...) gives it as its one value.
            const QJsonObject first = rows.isEmpty() ? QJsonObject() : rows.first().toObject();
            // Takes the first column by name, which must hold text. Invalid JSON ends up as an
            // empty object in the reply.
            const QByteArray json = first.isEmpty() ? QByteArray() : first.begin()->toString().toUtf8();
            const QJsonDocument document = QJsonDocument::fromJson(json);
            return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        }
        if (text == QLatin1String("$value")) {
            const QJsonObject first = rows.isEmpty() ? QJsonObject() : rows.first().toObject();
            // With several columns this is the first by name, not by its place in the SELECT.
            return first.isEmpty() ? QJsonValue() : *first.begin();
        }
        return fromRequest(value);
    }
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue &element : value.toArray())
            array.append(substituted(element, rows, fromRequest));
        return array;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        // Only values are replaced and no key is added or removed, so the iterator stays valid
        // during the walk.
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = substituted(it.value(), rows, fromRequest);
        return object;
    }
    return value;
}

// A value as a text reply writes it: a whole number in digits, a text as it is.
QString plainText(const QJsonValue &value)
{
    // QString::number writes a double with six significant digits, so 1234567 would come out as
    // "1.23457e+06"; whole numbers therefore go through qint64. Below 1e15 that conversion is
    // exact and cannot overflow. Values that are neither number nor text, such as true or null,
    // become an empty text.
    const double number = value.toDouble();
    if (value.isDouble() && number == std::floor(number) && std::fabs(number) < 1e15)
        return QString::number(qint64(number));
    return value.isDouble() ? QString::number(number) : value.toString();
}

// A text reply: "$rows" becomes the row template filled once per row ("{column}" each).
QByteArray substitutedText(QString text, const QString &rowTemplate, const QJsonArray &rows)
{
    QString filled;
    for (const QJsonValue &row : rows) {
        QString line = rowTemplate;
        const QJsonObject object = row.toObject();
        // Values are escaped for HTML, so "<" arrives as "&lt;", while the template's own markup
        // stays. A placeholder without a matching column remains in the text.
        for (auto it = object.begin(); it != object.end(); ++it)
            line.replace(QStringLiteral("{%1}").arg(it.key()), plainText(it.value()).toHtmlEscaped());
        filled += line;
    }
    text.replace(QLatin1String("$rows"), filled);
    return text.toUtf8();
}

} // namespace

// The keys of the databases map are the names that routes use, both as "{name}" inside a statement
// and in their "database" entry. The recorder may be null, and then nothing is recorded.
DemoRoutes::DemoRoutes(const QString &service,
                       const QMap<QString, RemoteQueryService::Connection> &databases,
                       SentRecorder *recorder)
    : m_service(service), m_databases(databases), m_recorder(recorder)
{
}

// Writes to routes only on success. An empty array is accepted; a JSON object at the top level is
// not.
bool DemoRoutes::read(const QString &routesFile, QJsonArray *routes, QString *errorText)
{
    QFile file(routesFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *errorText = QStringLiteral("Cannot read %1: %2").arg(routesFile, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isArray()) {
        *errorText = QStringLiteral("%1 is not a JSON array of routes: %2")
                         .arg(routesFile, parseError.errorString());
        return false;
    }
    *routes = document.array();
    return true;
}

// The parsed routes are dropped, since this is only a check that the file can be read. A failed
// load keeps the path set before.
bool DemoRoutes::load(const QString &routesFile, QString *errorText)
{
    QJsonArray routes;
    if (!read(routesFile, &routes, errorText))
        return false;
    m_routesFile = routesFile;
    return true;
}

FakeReply DemoRoutes::answer(const FakeRequest &request) const
{
    // Recorded before a route is sought, so a request that nothing answers, or whose statement
    // fails, is on record too.
    if (request.method != "GET" && m_recorder)
        m_recorder->record(m_service, request);
    QJsonArray routes;
    QString errorText;
    // The file was readable at load but may have been changed since, so a broken edit shows up
    // here as a 500 with the reason.
    if (!read(m_routesFile, &routes, &errorText)) {
        qWarning().noquote() << QStringLiteral("%1 stand-in: %2").arg(m_service, errorText);
        return FakeReply::withStatus(500, errorText.toUtf8());
    }
    const QJsonObject route = firstMatch(routes, request);
    if (!route.isEmpty())
        return replyFor(route, request);
    // The handler comes after the routes, so a route in the file for the same path takes
    // precedence over it.
    if (m_ownHandler && request.path == m_ownPath)
        return m_ownHandler(request);
    qWarning().noquote() << QStringLiteral("%1 stand-in: nothing answers %2 %3")
                                .arg(m_service, QString::fromLatin1(request.method),
                                     QString::fromUtf8(request.target));
    return FakeReply::json(ApiEnvelope::failure(
        QStringLiteral("The demo's %1 stand-in does not answer %2").arg(m_service, request.path)));
}

// Finds the route without recording the request or running its statement. An unreadable file gives
// the same empty object as no match.
QJsonObject DemoRoutes::routeFor(const FakeRequest &request) const
{
    QJsonArray routes;
    QString errorText;
    return read(m_routesFile, &routes, &errorText) ? firstMatch(routes, request) : QJsonObject();
}

QJsonObject DemoRoutes::firstMatch(const QJsonArray &routes, const FakeRequest &request) const
{
    for (const QJsonValue &value : routes) {
        const QJsonObject route = value.toObject();
        if (matches(route, request))
            return route;
    }
    return QJsonObject();
}

// All conditions must hold. A route without a method accepts every method, but one without a path
// matches only an empty path. Form and query fields that the route does not mention are ignored.
bool DemoRoutes::matches(const QJsonObject &route, const FakeRequest &request) const
{
    const QString method = route.value(QStringLiteral("method")).toString();
    if (!method.isEmpty() && method.toLatin1() != request.method)
        return false;
    if (!globMatches(route.value(QStringLiteral("path")).toString(), request.path))
        return false;
    const QJsonObject form = route.value(QStringLiteral("form")).toObject();
    const QUrlQuery posted = request.form();
    // The expected value must be written as text in the route, since a JSON number reads as an
    // empty string here. An empty expected value also matches a field that is absent.
    for (auto it = form.begin(); it != form.end(); ++it)
        if (posted.queryItemValue(it.key(), QUrl::FullyDecoded) != it.value().toString())
            return false;
    const QJsonObject query = route.value(QStringLiteral("query")).toObject();
    for (auto it = query.begin(); it != query.end(); ++it)
        if (request.query.queryItemValue(it.key(), QUrl::FullyDecoded) != it.value().toString())
            return false;
    return true;
}

// Turns one entry of a route into a value: "$source:name" is looked up in the request, and
// everything else, including an unknown "$" form, is returned as it stands.
QJsonValue DemoRoutes::parameter(const QJsonValue &spec, const FakeRequest &request) const
{
    const QString text = spec.toString();
    if (!spec.isString() || !text.startsWith(QLatin1Char('$')))
        return spec;
    // Everything after the first colon is the name, so a name may itself contain colons.
    const QString name = text.section(QLatin1Char(':'), 1);
    // Segments count from 0 and empty ones are skipped: for "/venues/12/orders", "$path:1" gives
    // "12". An index past the end gives an empty text.
    if (text.startsWith(QLatin1String("$path:")))
        return request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts).value(name.toInt());
    if (text.startsWith(QLatin1String("$query:")))
        return request.query.queryItemValue(name, QUrl::FullyDecoded);
    // An item the request repeats (one per venue, say), as a list for FIND_IN_SET.
    if (text.startsWith(QLatin1String("$queryAll:")))
        return request.query.allQueryItemValues(name, QUrl::FullyDecoded).join(QLatin1Char(','));
    if (text.startsWith(QLatin1String("$form:")))
        return request.form().queryItemValue(name, QUrl::FullyDecoded);
    if (text.startsWith(QLatin1String("$data:")))
        return formData(request).value(name);
    // Reaches only the top-level members of a JSON object body.
    if (text.startsWith(QLatin1String("$body:")))
        return QJsonDocument::fromJson(request.body).object().value(name);
    // The whole body as text, for a statement that reads a JSON body (JSON_TABLE).
    if (text == QLatin1String("$bodyText"))
        return QString::fromUtf8(request.body);
    return spec;
}

// Runs the route's statement, if it has one, and shapes the reply by the first of "resource",
// "bytes" and "json" that the route contains, else as text. A route without SQL works with an
// empty row list, so it can serve a fixed reply.
FakeReply DemoRoutes::replyFor(const QJsonObject &route, const FakeRequest &request) const
{
    QJsonArray rows;
    const QString sql = route.value(QStringLiteral("sql")).toString();
    if (!sql.isEmpty()) {
        // The demo's database names are written into the statement ("{headoffice}",
        // "{console}"); nothing from the request is.
        QString statement = sql;
        for (auto it = m_databases.cbegin(); it != m_databases.cend(); ++it)
            statement.replace(QStringLiteral("{%1}").arg(it.key()),
                              QStringLiteral("`%1`").arg(it.value().databaseName));
        QJsonArray params;
        // Parameters are passed separately, in the order the route lists them, which must be the
        // order of the statement's placeholders.
        for (const QJsonValue &spec : route.value(QStringLiteral("params")).toArray())
            params.append(parameter(spec, request));
        // A route that names no database uses "headoffice", and "typed" is true unless the route
        // says otherwise.
        const RemoteQueryService::Result result = RemoteQueryService::execute(
            m_databases.value(route.value(QStringLiteral("database")).toString(QStringLiteral("headoffice"))),
            statement, params, route.value(QStringLiteral("typed")).toBool(true));
        if (!result.ok) {
            qWarning().noquote() << QStringLiteral("%1 stand-in: %2 failed: %3")
                                        .arg(m_service, request.path, result.error);
            return FakeReply::json(ApiEnvelope::failure(result.error));
        }
        rows = result.rows;
    }

    const auto fromRequest = [this, &request](const QJsonValue &spec) { return parameter(spec, request); };
    FakeReply reply;
    if (route.contains(QStringLiteral("resource"))) {
        reply = FakeReply::json(ApiEnvelope::success(
            substituted(route.value(QStringLiteral("resource")), rows, fromRequest)));
    } else if (route.contains(QStringLiteral("bytes"))) {
        // A stored object: as many bytes as the statement gives, or none such when it gives no row.
        const QJsonValue size = substituted(route.value(QStringLiteral("bytes")), rows, fromRequest);
        // No row means 404 even when the route gives a fixed size. The size must be a JSON number,
        // so a number delivered as text is also answered with 404.
        if (rows.isEmpty() || !size.isDouble() || size.toDouble() < 0)
            return FakeReply::withStatus(404, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                              "<Error><Code>NoSuchKey</Code></Error>")
                .withHeader("Content-Type", "application/xml");
        // Only the length carries information: a size of 2048 gives 2048 times the letter b.
        reply = FakeReply::ok(QByteArray(int(size.toDouble()), 'b'), "application/octet-stream");
    } else if (route.contains(QStringLiteral("json"))) {
        // A body that is neither array nor object, such as a single number, is sent as an empty
        // object.
        const QJsonValue body = substituted(route.value(QStringLiteral("json")), rows, fromRequest);
        reply = FakeReply::json(body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                               : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact));
    } else {
        reply = FakeReply::ok(substitutedText(route.value(QStringLiteral("text")).toString(),
                                              route.value(QStringLiteral("rowTemplate")).toString(), rows),
                              route.value(QStringLiteral("contentType"))
                                  .toString(QStringLiteral("text/plain"))
                                  .toLatin1());
    }
    // Set last, so the route's status replaces the one the reply was built with. The 404 for a
    // stored object has already returned and is not affected.
    reply.status = route.value(QStringLiteral("status")).toInt(200);
    return reply;
}
