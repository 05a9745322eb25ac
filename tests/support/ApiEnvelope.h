#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

// Reply bodies in the API server's envelope {"success", "message", "resource"}, for the fake
// server's scripted replies.
namespace ApiEnvelope {
QByteArray success(const QJsonValue &resource);
QByteArray failure(const QString &message);
} // namespace ApiEnvelope
