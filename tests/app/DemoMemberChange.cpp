/*
 * Makes one wrong value out of a healthy JSON value and can tell from the result which kind of
 * wrong it is. The constructor does all the making and stores the way, the healthy value and the
 * changed one; the other non-static methods only read these. The static methods work on type
 * names: typeOf gives the name, applies says which ways fit it, kindName words the outcome. kind()
 * goes the opposite way to the constructor, undoing or remaking each change and comparing, so a
 * change in how a value is made has to be matched there.
 */
#include "DemoMemberChange.h"

#include "DemoWallTime.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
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
    // With "12.50" as the model there are two decimals, so -12.5 becomes "-12.50"; a model without
    // a point gives none.
    const int point = like.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : like.size() - point - 1;
    return QString::number(number, 'f', decimals);
}

// A number as a JSON writer gives it as a text: a whole one without a fraction.
QString numberText(double number)
{
    // The bound keeps the cast to qint64 in range and exact, since a double holds each whole
    // number of that size; 201.0 gives "201", while 12.5 goes through the general form.
    return number == std::floor(number) && std::fabs(number) < 1e15 ? QString::number(qint64(number))
                                                                       : QString::number(number, 'g', 15);
}

// A value below zero: the healthy one's negative, or one below it where it is not above zero.
double below(double number)
{
    // 201 becomes -201, 0 becomes -1 and -5 becomes -6: the result is below the healthy number as
    // well as below zero, and kind() tests for both.
    return number > 0 ? -number : number - 1;
}

// A value beyond 32 bits whose low 32 bits are the healthy one's: a value cut to 32 bits
// reads as the healthy one.
double beyond(double number)
{
    // Moving away from zero keeps the sign: 201 becomes 4294967497 and -5 becomes -4294967301. The
    // remainder by Above32Bits is then the healthy magnitude, which kind() looks for.
    return number >= 0 ? number + Above32Bits : number - Above32Bits;
}

// A number with many digits: the healthy one with nine decimals more.
double withManyDigits(double number)
{
    return number + 0.123456789;
}

// The significant digits of a number as a text of it gives them ("201.123456789": 12).
int significantDigits(QString text)
{
    text = text.section(QLatin1Char('e'), 0, 0).section(QLatin1Char('E'), 0, 0);
    text.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    // Zeros in front carry no precision, so "0.123456789" counts nine; zeros at the end stay, so
    // "12.50" counts four.
    while (text.startsWith(QLatin1Char('0')))
        text.remove(0, 1);
    return text.size();
}

// What the text ways put inside a text.
QString markerOf(DemoMemberChange::Way way)
{
    switch (way) {
    case DemoMemberChange::FourByteCharacter:
        return QString::fromUtf8("\xF0\x9F\x8E\x88");
    case DemoMemberChange::QuestionMark:
        return QStringLiteral("?");
    case DemoMemberChange::Hash:
        return QStringLiteral("#");
    case DemoMemberChange::Slash:
        return QStringLiteral("/");
    case DemoMemberChange::Percent:
        // An escaped slash rather than a bare percent sign, so a step that decodes the text once
        // too often turns it into "/".
        return QStringLiteral("%2F");
    default:
        return QString();
    }
}

// The text with the marker inside it, in its middle (between two characters, never inside one).
QString withInside(const QString &text, const QString &marker)
{
    int middle = text.size() / 2;
    // Splitting a surrogate pair would leave two broken halves, so the place moves past the low
    // half; the size check comes first because at() needs a valid index.
    if (middle > 0 && middle < text.size() && text.at(middle).isLowSurrogate())
        ++middle;
    return text.left(middle) + marker + text.mid(middle);
}

} // namespace

QString DemoMemberChange::typeOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        // The test is whether a number is there, not its value, so "0" is numeric text too.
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
    const bool number = type == QLatin1String("number") || type == QLatin1String("numeric text");
    switch (way) {
    case Removed:
        return true;
    case Null:
    case OfOtherType:
        return type != QLatin1String("null");
    case Negative:
    case Beyond32Bits:
    case LongFraction:
        return number;
    case FourByteCharacter:
    case DotSegment:
    case QuestionMark:
    case Hash:
    case Slash:
    case Percent:
        return type == QLatin1String("text");
    case DaylightGap:
        // The type alone can't tell a time from other texts; the overload that takes the form
        // decides this way.
        return false;
    }
    return false;
}

bool DemoMemberChange::applies(Way way, const QString &type, const QString &form)
{
    if (way != DaylightGap)
        return applies(way, type);
    const QString read = form.startsWith(QLatin1String("optional ")) ? form.mid(9) : form;
    return type == QLatin1String("text") && (read == QLatin1String("dateTime") || read == QLatin1String("date"));
}

QString DemoMemberChange::kindName(Way way, const QString &type)
{
    const QString number = type == QLatin1String("number") ? QStringLiteral("a number") : QStringLiteral("digits");
    switch (way) {
    case Removed:
        return QStringLiteral("removed");
    case Null:
        return QStringLiteral("null");
    case OfOtherType:
        if (type == QLatin1String("number"))
            return QStringLiteral("a number as the text of its digits");
        if (type == QLatin1String("numeric text"))
            return QStringLiteral("digits as a number");
        if (type == QLatin1String("flag"))
            return QStringLiteral("a flag as a text");
        if (type == QLatin1String("list"))
            return QStringLiteral("a list as an object");
        if (type == QLatin1String("object"))
            return QStringLiteral("an object as a list");
        return QStringLiteral("a text as a number");
    case Negative:
        return number + QStringLiteral(" below zero");
    case Beyond32Bits:
        return number + QStringLiteral(" beyond 32 bits");
    case LongFraction:
        return number + QStringLiteral(" with more than six significant digits");
    case FourByteCharacter:
        return QStringLiteral("a text with a four-byte character");
    case DotSegment:
        return QStringLiteral("the text ..");
    case QuestionMark:
    case Hash:
    case Slash:
    case Percent:
        // Cutting to one character makes "%2F" read as "%", the wording kinds() lists; the other
        // three markers are one character already.
        return QStringLiteral("a text with ") + markerOf(way).left(1);
    case DaylightGap:
        return QStringLiteral("a time inside the daylight-saving gap");
    }
    return QString();
}

QStringList DemoMemberChange::kinds()
{
    // These texts must match kindName's word for word, because kind() answers in kindName's
    // wording; a way added or reworded there needs the same here.
    return {QStringLiteral("removed"),
            QStringLiteral("null"),
            QStringLiteral("a number as the text of its digits"),
            QStringLiteral("digits as a number"),
            QStringLiteral("a text as a number"),
            QStringLiteral("a flag as a text"),
            QStringLiteral("a list as an object"),
            QStringLiteral("an object as a list"),
            QStringLiteral("a number below zero"),
            QStringLiteral("digits below zero"),
            QStringLiteral("a number beyond 32 bits"),
            QStringLiteral("digits beyond 32 bits"),
            QStringLiteral("a number with more than six significant digits"),
            QStringLiteral("digits with more than six significant digits"),
            QStringLiteral("a text with a four-byte character"),
            QStringLiteral("the text .."),
            QStringLiteral("a text with ?"),
            QStringLiteral("a text with #"),
            QStringLiteral("a text with /"),
            QStringLiteral("a text with %"),
            QStringLiteral("a time inside the daylight-saving gap")};
}

QJsonValue DemoMemberChange::sampleOf(const QString &type)
{
    if (type == QLatin1String("number"))
        return 201;
    if (type == QLatin1String("numeric text"))
        return QStringLiteral("12.50");
    if (type == QLatin1String("text"))
        return QStringLiteral("Party bookers 2026");
    if (type == QLatin1String("flag"))
        return true;
    if (type == QLatin1String("list"))
        return QJsonArray{QJsonObject{{"id", 201}}, QJsonObject{{"id", 202}}};
    if (type == QLatin1String("object"))
        return QJsonObject{{"id", 201}, {"name", "Party bookers 2026"}};
    return QJsonValue::Null;
}

DemoMemberChange::DemoMemberChange(Way way, const QJsonValue &healthy) : m_way(way), m_healthy(healthy)
{
    const bool isText = healthy.isString();
    // The number a text of digits holds (0 where it holds none).
    const std::optional<double> inText = isText ? numberIn(healthy.toString()) : std::nullopt;
    const bool numericText = inText.has_value();
    const double textNumber = inText.value_or(0.0);
    switch (way) {
    // Both ways store null, so m_way alone tells a removed member from a null one; whoever builds
    // the answer has to ask removes().
    case Removed:
    case Null:
        m_value = QJsonValue::Null;
        break;
    case OfOtherType:
        // A text of digits must be tried before other texts, or "12.50" would become 7 and lose
        // its meaning. A healthy null matches no branch and leaves the default value, null.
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
            // [a, b] becomes {"0": a, "1": b}. QJsonObject orders its keys as texts ("10" before
            // "2"), so kind() looks the items up by key.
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
    case LongFraction: {
        const double to = withManyDigits(healthy.isDouble() ? healthy.toDouble() : textNumber);
        // The shortest form that reads back as the same double is used, not the healthy text's
        // decimals, which would round the added digits away: "12.50" gives "12.623456789".
        m_value = isText ? QJsonValue(QString::number(to, 'g', QLocale::FloatingPointShortest)) : QJsonValue(to);
        break;
    }
    case FourByteCharacter:
    case QuestionMark:
    case Hash:
    case Slash:
    case Percent:
        m_value = withInside(healthy.toString(), markerOf(way));
        break;
    case DotSegment:
        m_value = QStringLiteral("..");
        break;
    case DaylightGap:
        m_value = DemoWallTime::gapLike(healthy.toString());
        break;
    }
}

bool DemoMemberChange::keepsMeaning() const
{
    // A number and a text of digits keep their number through the change of type; a plain text
    // became 7, and flags, lists and objects are not counted.
    return m_way == OfOtherType && (m_healthy.isDouble() || (m_healthy.isString() && numberIn(m_healthy.toString())));
}

bool DemoMemberChange::keepsType() const
{
    // This rests on the order of the enum: LongFraction and the ways after it count as values to
    // be shown as sent. A new way has to be placed on the right side of it.
    return m_way >= LongFraction;
}

std::optional<double> DemoMemberChange::shownNumber() const
{
    if (m_value.isDouble())
        return m_value.toDouble();
    // Digits in a text count as a number, so 201 sent as "201" still shows 201; shownText leaves
    // such texts out, so a value never has both.
    return m_value.isString() ? numberIn(m_value.toString()) : std::nullopt;
}

QString DemoMemberChange::shownText() const
{
    return m_value.isString() && !numberIn(m_value.toString()) ? m_value.toString() : QString();
}

std::optional<QString> DemoMemberChange::listedText() const
{
    // An empty text is an answer, unlike the missing one at the end: the list still has a cell for
    // the filter to judge.
    if (removesValue())
        return QString();
    if (m_value.isString())
        return m_value.toString();
    if (m_value.isDouble())
        return numberText(m_value.toDouble());
    return std::nullopt;
}

QString DemoMemberChange::kind() const
{
    const QString unknown = QStringLiteral("unknown");
    const QString type = typeOf(m_healthy);
    // The values can't tell this way from Null, as both hold null, so m_way is asked.
    if (m_way == Removed)
        return kindName(Removed, type);
    if (m_value.isNull() || m_value.isUndefined())
        return kindName(Null, type);
    // A time moved into the gap (a text of digits too: "202610040230").
    if (m_healthy.isString() && m_value.isString() && DemoWallTime(m_value.toString()).inGap())
        return kindName(DaylightGap, type);
    // The healthy number (0 where the healthy value is none).
    const bool healthyIsNumber = m_healthy.isDouble() || (m_healthy.isString() && numberIn(m_healthy.toString()));
    const double from = m_healthy.isDouble() ? m_healthy.toDouble() : numberIn(m_healthy.toString()).value_or(0.0);
    // Of another type, meaning the same where it can.
    if (m_healthy.isDouble() && m_value.isString())
        return numberIn(m_value.toString()) == std::optional<double>(from) ? kindName(OfOtherType, type) : unknown;
    // A plain text has no number to compare, so any number passes, as the constructor's 7 does; a
    // text of digits must give exactly its own number.
    if (m_healthy.isString() && m_value.isDouble())
        return !healthyIsNumber || m_value.toDouble() == from ? kindName(OfOtherType, type) : unknown;
    if (m_healthy.isBool())
        return m_value.toString() == (m_healthy.toBool() ? QLatin1String("true") : QLatin1String("false"))
                   ? kindName(OfOtherType, type) : unknown;
    if (m_healthy.isArray()) {
        const QJsonArray items = m_healthy.toArray();
        const QJsonObject object = m_value.toObject();
        bool same = m_value.isObject() && object.size() == items.size();
        for (int i = 0; same && i < items.size(); ++i)
            same = object.value(QString::number(i)) == items.at(i);
        return same ? kindName(OfOtherType, type) : unknown;
    }
    if (m_healthy.isObject()) {
        QJsonArray values;
        const QJsonObject object = m_healthy.toObject();
        for (auto member = object.begin(); member != object.end(); ++member)
            values.append(member.value());
        return m_value.isArray() && m_value.toArray() == values ? kindName(OfOtherType, type) : unknown;
    }
    // A number of the same type as the healthy one, made otherwise.
    if (healthyIsNumber) {
        const std::optional<double> number = m_value.isDouble() ? std::optional<double>(m_value.toDouble())
                                                                 : numberIn(m_value.toString());
        if (!number)
            return unknown;
        // This must come before the test for a negative: -5 moved beyond 32 bits is -4294967301,
        // which is below zero and below -5 as well. Its remainder, 5, is the healthy magnitude.
        if (std::fabs(*number) >= Above32Bits && std::fmod(std::fabs(*number), Above32Bits) == std::fabs(from))
            return kindName(Beyond32Bits, type);
        const QString written = m_value.isString() ? m_value.toString()
                                                    : QString::number(*number, 'g', QLocale::FloatingPointShortest);
        // Comparing with the healthy number matters where that was negative already: -1 with many
        // digits is -0.876543211, which is not lower and goes on to the next test. As this test
        // comes first, 12.345678 turned to -12.345678 is told as below zero despite its eight
        // digits.
        if (*number < 0 && *number < from)
            return kindName(Negative, type);
        // A fraction is required as well as the digits, so a long whole number such as 12345678 is
        // not taken for one.
        if (*number != std::floor(*number) && significantDigits(written) > 6)
            return kindName(LongFraction, type);
        return unknown;
    }
    // A text with a character of its own inside it, or "..".
    const QString healthyText = m_healthy.toString();
    const QString text = m_value.toString();
    if (text == QLatin1String(".."))
        return kindName(DotSegment, type);
    for (int at = 0; at + 1 < text.size(); ++at)
        if (text.at(at).isHighSurrogate() && text.at(at + 1).isLowSurrogate() && QString(text).remove(at, 2) == healthyText)
            return kindName(FourByteCharacter, type);
    // Percent goes in as three characters, so the search takes out the whole marker: "Party
    // boo%2Fkers 2026" without it is "Party bookers 2026" again.
    const QPair<Way, QString> inserted[] = {{QuestionMark, QStringLiteral("?")}, {Hash, QStringLiteral("#")},
                                            {Slash, QStringLiteral("/")}, {Percent, QStringLiteral("%2F")}};
    // The healthy text may hold the character already ("12/05"): any place of it may be the one
    // put in.
    for (const auto &character : inserted)
        for (int at = text.indexOf(character.second); at >= 0; at = text.indexOf(character.second, at + 1))
            if (QString(text).remove(at, character.second.size()) == healthyText)
                return kindName(character.first, type);
    // An unchanged text ends here too, since taking a marker out makes it shorter than the healthy
    // one.
    return unknown;
}
