/*
 * Builds tables of canned server replies for tests of API clients, each row pairing a reply with
 * the texts to expect in the client's reason. In the first table the body carries the requested
 * resource, and the status marks the failure. The other two tables vary the resource itself: of
 * the wrong type, absent or null.
 */
#include "FailedCallReplies.h"

#include "ApiEnvelope.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// The object is a copy, so adding to it leaves the caller's value alone; a resource member already
// in it would be replaced.
QByteArray body(QJsonObject object, const QJsonValue &resource)
{
    object.insert(QStringLiteral("resource"), resource);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
} // namespace

QList<FailedCallReply> failedCallReplies(const QJsonValue &resource)
{
    const QString status500 = QStringLiteral("HTTP status 500");
    const QString status400 = QStringLiteral("HTTP status 400");
    const QString status302 = QStringLiteral("HTTP status 302");
    // In the first row's pattern, (.|\n)* lets line breaks stand between message and status, which
    // a plain dot would not match: "probe failure", a new line, then "HTTP status 500" matches,
    // while the reverse order does not.
    return {
        {QStringLiteral("500 with the server's message only"),
         FakeReply::withStatus(500, body({{"message", "probe failure"}}, resource)),
         QStringLiteral("probe failure(.|\\n)*HTTP status 500"), status500,
         QStringLiteral("probe failure")},
        {QStringLiteral("500 without success"), FakeReply::withStatus(500, body({}, resource)),
         status500, status500, QString()},
        {QStringLiteral("400 saying success"),
         FakeReply::withStatus(400, body({{"success", true}}, resource)), status400, status400, QString()},
        {QStringLiteral("500 saying success"),
         FakeReply::withStatus(500, body({{"success", true}, {"message", ""}}, resource)),
         status500, status500, QString()},
        // A proxy or a lapsed sign-in sends the request elsewhere; what it sends is no answer.
        {QStringLiteral("302 saying success"),
         FakeReply::withStatus(302, body({{"success", true}}, resource)).withHeader("Location", "/login"),
         status302, status302, QString()},
    };
}

QList<NotAListReply> notAListReplies()
{
    // One reason serves all three rows, whatever type stands in place of the list; the array
    // nested under rows does not count as the list either.
    const QString reason = QStringLiteral("The server's answer holds no list.");
    return {
        {QStringLiteral("an object for the list"),
         FakeReply::json(ApiEnvelope::success(QJsonObject{{"rows", QJsonArray{QJsonObject{{"id", 1}}}}})), reason},
        {QStringLiteral("a text for the list"), FakeReply::json(ApiEnvelope::success(QStringLiteral("none today"))), reason},
        {QStringLiteral("a number for the list"), FakeReply::json(ApiEnvelope::success(3)), reason},
    };
}

QList<NotAListReply> listNotCarriedReplies()
{
    // The reasons differ in their last word: "missing" when the key is absent, "null" when it is
    // there without a value.
    return {
        {QStringLiteral("the list left out"), FakeReply::json(R"({"success": true})"),
         QStringLiteral("The server's answer could not be read: its member resource is missing")},
        {QStringLiteral("the list as null"), FakeReply::json(ApiEnvelope::success(QJsonValue::Null)),
         QStringLiteral("The server's answer could not be read: its member resource is null")},
    };
}
