// A source the reply-read check must judge: every way of converting a reply's value outside the
// reader, each on a line that ends "// named", which the check must report, beside clean twins
// and the program's own JSON marked so, on lines that end "// passes", which it must let pass.
// It is compiled by the check only, never built into a program.
#include "PlantedReplyRead.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

// A mark at the definition silences no use: each use is judged where it is.
#define PLANTED_COUNT(reply) ((reply).value(QStringLiteral("count")).toInt()) // own JSON: not so

void plantedValueReads(const QJsonObject &reply, const QJsonArray &list)
{
    const QJsonValue value = reply.value(QStringLiteral("value")); // passes
    int number = value.toInt(); // named
    number += value.toInt(1); // named
    double fraction = value.toDouble(); // named
    fraction += value.toDouble(0.5); // named
    bool truth = value.toBool(); // named
    truth = truth || value.toBool(true); // named
    QString text = value.toString(); // named
    text += value.toString(QStringLiteral("none")); // named
    QJsonArray array = value.toArray(); // named
    array = value.toArray(list); // named
    QJsonObject object = value.toObject(); // named
    object = value.toObject(reply); // named
    QVariant variant = value.toVariant(); // named
    const bool isNumber = value.isDouble(); // passes
    Q_UNUSED(number)
    Q_UNUSED(fraction)
    Q_UNUSED(truth)
    Q_UNUSED(text)
    Q_UNUSED(array)
    Q_UNUSED(object)
    Q_UNUSED(variant)
    Q_UNUSED(isNumber)
}

void plantedReferenceReads(QJsonObject &reply)
{
    int number = reply[QStringLiteral("count")].toInt(); // named
    number += reply[QStringLiteral("count")].toInt(1); // named
    double fraction = reply[QStringLiteral("price")].toDouble(); // named
    fraction += reply[QStringLiteral("price")].toDouble(0.5); // named
    bool truth = reply[QStringLiteral("open")].toBool(); // named
    truth = truth || reply[QStringLiteral("open")].toBool(true); // named
    QString text = reply[QStringLiteral("name")].toString(); // named
    text += reply[QStringLiteral("name")].toString(QStringLiteral("none")); // named
    const QJsonArray array = reply[QStringLiteral("list")].toArray(); // named
    const QJsonObject object = reply[QStringLiteral("record")].toObject(); // named
    const QVariant variant = reply[QStringLiteral("any")].toVariant(); // named
    Q_UNUSED(number)
    Q_UNUSED(fraction)
    Q_UNUSED(truth)
    Q_UNUSED(text)
    Q_UNUSED(array)
    Q_UNUSED(object)
    Q_UNUSED(variant)
}

void plantedWholeConversions(const QJsonObject &reply, const QJsonArray &list, const QByteArray &body)
{
    const QJsonValue value = reply.value(QStringLiteral("value"));
    const QJsonDocument document = QJsonDocument::fromJson(body); // passes
    const int id = reply.toVariantMap()[QStringLiteral("id")].toInt(); // named
    QVariant variant = reply.toVariantHash(); // named
    variant = list.toVariantList(); // named
    variant = QJsonDocument::fromJson(body).toVariant(); // named
    variant = QVariant(value).toInt(); // named
    variant = QVariant(reply); // named
    variant = QVariant(list); // named
    variant = QVariant(document); // named
    QVariant implicitly = value; // named
    variant = QVariant::fromValue(value); // named
    variant = QVariant::fromValue(reply); // named
    variant = QVariant::fromValue(list); // named
    variant = QVariant::fromValue(document); // named
    const qint64 whole = QCborValue::fromJsonValue(value).toInteger(); // named
    const QCborArray cborList = QCborArray::fromJsonArray(list); // named
    const QCborMap cborMap = QCborMap::fromJsonObject(reply); // named
    const int plain = QVariant(42).toInt() + QCborValue(7).toInteger(); // passes
    Q_UNUSED(id)
    Q_UNUSED(implicitly)
    Q_UNUSED(whole)
    Q_UNUSED(cborList)
    Q_UNUSED(cborMap)
    Q_UNUSED(plain)
}

int plantedMacroAndMarkedReads(const QJsonObject &reply, const QJsonObject &settings)
{
    int number = PLANTED_COUNT(reply); // named
    number += PLANTED_COUNT(settings); // own JSON: settings it wrote itself // passes
    number += settings.value(QStringLiteral("count")).toInt(); // own JSON: settings it wrote itself // passes
    return number + plantedHeaderCount(reply) + plantedHeaderList(QJsonArray()).size()
           + plantedHeaderSetting(settings);
}
