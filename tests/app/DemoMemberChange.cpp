#include "DemoMemberChange.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace {

const double Above32Bits = 4294967296.0;

// The number a text of a decimal number holds; none for any other text.
std::optional<double> numberIn(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

// A number as the service writes it in a text: its digits, with as many decimals as the
// healthy text had.
QString numberText(double number, const QString &like)
{
    const int point = like.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : like.size() - point - 1;
    return QString::number(number, 'f', decimals);
}

// A number as a JSON writer gives it as a text: a whole one without a fraction.
QString numberText(double number)
{
    return number == std::floor(number) && std::fabs(number) < 1e15 ? QString::number(qint64(number))
                                                                       : QString::number(number, 'g', 15);
}

// A value below zero: the healthy one's negative, or one below it where it is not above zero.
double below(double number)
{
    return number > 0 ? -number : number - 1;
}

// A value beyond 32 bits whose low 32 bits are the healthy one's: a value cut to 32 bits
// reads as the healthy one.
double beyond(double number)
{
    return number >= 0 ? number + Above32Bits : number - Above32Bits;
}

} // namespace

QString DemoMemberChange::typeOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return numberIn(value.toString()) ? QStringLiteral("numeric text") : QStringLiteral("text");
    case QJsonValue::Bool:
        return QStringLiteral("flag");
    case QJsonValue::Array:
        return QStringLiteral("list");
    case QJsonValue::Object:
        return QStringLiteral("object");
    default:
        return QStringLiteral("null");
    }
}

bool DemoMemberChange::applies(Way way, const QString &type)
{
    switch (way) {
    case Removed:
        return true;
    case Null:
    case OfOtherType:
        return type != QLatin1String("null");
    case Negative:
    case Beyond32Bits:
        return type == QLatin1String("number") || type == QLatin1String("numeric text");
    }
    return false;
}

DemoMemberChange::DemoMemberChange(Way way, const QJsonValue &healthy) : m_way(way), m_healthy(healthy)
{
    const bool isText = healthy.isString();
    // The number a text of digits holds (0 where it holds none).
    const std::optional<double> inText = isText ? numberIn(healthy.toString()) : std::nullopt;
    const bool numericText = inText.has_value();
    const double textNumber = inText.value_or(0.0);
    switch (way) {
    case Removed:
    case Null:
        m_value = QJsonValue::Null;
        break;
    case OfOtherType:
        if (healthy.isDouble())
            m_value = numberText(healthy.toDouble());
        else if (numericText)
            m_value = textNumber;
        else if (isText)
            m_value = 7;
        else if (healthy.isBool())
            m_value = healthy.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else if (healthy.isArray()) {
            // A list told as an object, as some services write a list: each item under its index.
            QJsonObject object;
            const QJsonArray items = healthy.toArray();
            for (int i = 0; i < items.size(); ++i)
                object.insert(QString::number(i), items.at(i));
            m_value = object;
        } else if (healthy.isObject()) {
            QJsonArray values;
            const QJsonObject object = healthy.toObject();
            for (auto member = object.begin(); member != object.end(); ++member)
                values.append(member.value());
            m_value = values;
        }
        break;
    case Negative:
    case Beyond32Bits: {
        const double from = healthy.isDouble() ? healthy.toDouble() : textNumber;
        const double to = way == Negative ? below(from) : beyond(from);
        m_value = isText ? QJsonValue(numberText(to, healthy.toString())) : QJsonValue(to);
        break;
    }
    }
}

bool DemoMemberChange::keepsMeaning() const
{
    return m_way == OfOtherType && (m_healthy.isDouble() || (m_healthy.isString() && numberIn(m_healthy.toString())));
}

std::optional<double> DemoMemberChange::shownNumber() const
{
    if (m_value.isDouble())
        return m_value.toDouble();
    return m_value.isString() ? numberIn(m_value.toString()) : std::nullopt;
}

QString DemoMemberChange::shownText() const
{
    return m_value.isString() && !numberIn(m_value.toString()) ? m_value.toString() : QString();
}
