/*
 * Builds the JSON bytes through QJsonDocument, so quotes and line breaks in a message come out
 * escaped.
 */
#include "ApiEnvelope.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ApiEnvelope {

QByteArray success(const QJsonValue &resource)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("success"), true},
                                     {QStringLiteral("message"), QString()},
                                     {QStringLiteral("resource"), resource}})
        .toJson();
}

// A failure carries no resource key at all, not even a null one.
QByteArray failure(const QString &message)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("success"), false},
                                     {QStringLiteral("message"), message}})
        .toJson();
}

} // namespace ApiEnvelope
