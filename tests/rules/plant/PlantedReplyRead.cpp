// A source the reply-read check must judge: one value of a reply converted outside the reader,
// which it must report, beside the same conversion marked as the program's own JSON, which it
// must let pass. It is compiled by the check only, never built into a program.
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

int plantedUnmarkedRead(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("count")).toInt();
}

int plantedMarkedRead(const QJsonObject &settings)
{
    return settings.value(QStringLiteral("count")).toInt(); // own JSON: settings it wrote itself
}

QString plantedRefRead(QJsonObject &reply)
{
    return reply[QStringLiteral("name")].toString();
}

int plantedVariantRead(const QVariant &value)
{
    // A QVariant is not a reply value: the check must not report it.
    return value.toInt();
}
