// A header the reply-read check must judge as it judges a source: conversions of a reply's
// values in inline code, on lines that end "// named", beside the program's own JSON marked so,
// on lines that end "// passes". It is compiled by the check only, never built into a program.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>

inline int plantedHeaderCount(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("count")).toInt(); // named
}

inline QVariantList plantedHeaderList(const QJsonArray &reply)
{
    return reply.toVariantList(); // named
}

inline int plantedHeaderSetting(const QJsonObject &settings)
{
    return settings.value(QStringLiteral("width")).toInt(); // own JSON: settings it wrote itself // passes
}
