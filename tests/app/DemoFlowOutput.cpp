/*
 * Finds where a value turns up in what a flow put out: the texts its windows showed, the text of
 * its report and the lines it sent. The constructor flattens the JSON of each sent line into a map
 * from place to leaf value, and the searches then run over those maps and the shown texts. They
 * return places written as "view: window place", "report" or "sent line: path". textsAt and sentAt
 * take these strings apart again, so a change to the format has to be made on both sides.
 */
#include "DemoFlowOutput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace {

// A text without what separates the digits of an amount or the words of a name: the
// thousands' commas, the currency sign, white space.
QString plain(const QString &text)
{
    QString plainText = text;
    // "$1,234.50" becomes "1234.50", and "New Zealand" becomes "NewZealand".
    plainText.remove(QRegularExpression(QStringLiteral("[,$\\s]")));
    return plainText;
}

// Each leaf of a JSON value under its place; a text that holds JSON (a form field carrying a
// document) is read as that document.
void addLeaves(const QString &place, const QJsonValue &value, QMap<QString, QJsonValue> *leaves)
{
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        if (text.startsWith(QLatin1Char('{')) || text.startsWith(QLatin1Char('['))) {
            // Text that only looks like JSON fails to parse, gives a null document and is kept
            // below as an ordinary text leaf. Parsed content goes on under the same place: a form
            // field data holding {"id":5} ends up as form.data.id.
            const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
            if (!document.isNull())
                return addLeaves(place, document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()),
                                 leaves);
        }
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        // Members are joined with a dot and array items get their index, as in body.items[0].id.
        // An empty object or array leaves no leaf at all.
        for (auto member = object.begin(); member != object.end(); ++member)
            addLeaves(place.isEmpty() ? member.key() : place + QLatin1Char('.') + member.key(), member.value(), leaves);
    } else if (value.isArray()) {
        const QJsonArray items = value.toArray();
        for (int i = 0; i < items.size(); ++i)
            addLeaves(QStringLiteral("%1[%2]").arg(place).arg(i), items.at(i), leaves);
    } else {
        leaves->insert(place, value);
    }
}

QString leafText(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole numbers print without a decimal part, and the 1e15 bound keeps the cast within
        // qint64. Fifteen digits hide binary rounding, so 0.1 + 0.2 reads "0.3".
        return number == std::floor(number) && std::fabs(number) < 1e15 ? QString::number(qint64(number))
                                                                           : QString::number(number, 'g', 15);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

} // namespace

DemoFlowOutput::DemoFlowOutput(const QMap<QString, ShownData> &shown, const QString &reportText,
                               const QList<QPair<QString, QString>> &sent)
    : m_shown(shown), m_reportText(reportText)
{
    for (const auto &line : sent) {
        QMap<QString, QJsonValue> leaves;
        const QJsonObject entry = QJsonDocument::fromJson(line.second.toUtf8()).object();
        // Each segment of the path as the program encoded it, decoded: a value it sent as a
        // segment of its own is found whole there.
        QJsonArray segments;
        // The path is split before it is decoded, so an encoded slash stays inside its segment:
        // "/a/b%2Fc" gives path[0] "a" and path[1] "b/c". The empty piece before the leading slash
        // is dropped by mid(1).
        const QStringList encoded = entry.value(QStringLiteral("encodedPath")).toString().split(QLatin1Char('/'));
        for (const QString &segment : encoded.mid(1))
            segments.append(QUrl::fromPercentEncoding(segment.toLatin1()));
        if (!segments.isEmpty())
            addLeaves(QStringLiteral("path"), segments, &leaves);
        // A line without a form or body still gets that leaf, with an undefined value. leafText
        // turns it into an empty text, while sentAt cannot tell it from a place that does not
        // exist.
        addLeaves(QStringLiteral("form"), entry.value(QStringLiteral("form")), &leaves);
        addLeaves(QStringLiteral("body"), entry.value(QStringLiteral("body")), &leaves);
        // Appended even when the line held no JSON object, so that the index in m_sent stays the
        // line's number in "sent N".
        m_sent.append(leaves);
    }
}

namespace {

// The figures of a text: the digits of a time of day ("As at: 07:11", the clock of a report's
// head) are no figure, so that a value never shows where the clock happens to read it.
const QRegularExpression &figures()
{
    // The lookarounds refuse digits that touch a colon, and also stop a part of a longer number
    // from matching. A hyphen straight after a digit is a dash and not a sign, so "10-12" yields
    // 10 and 12.
    static const QRegularExpression numbers(QStringLiteral("(?<![\\d.:])-?\\d+(?:\\.\\d+)?(?![\\d:])"));
    return numbers;
}

} // namespace

bool DemoFlowOutput::textShowsNumber(const QString &text, double number)
{
    // Half a cent of tolerance lets a value match its rounded form: 12.3456 is found in "12.35"
    // but not in "12.34".
    const QRegularExpression &numbers = figures();
    for (auto match = numbers.globalMatch(plain(text)); match.hasNext();)
        if (std::fabs(match.next().captured().toDouble() - number) < 0.005)
            return true;
    return false;
}

bool DemoFlowOutput::textShowsNumberWhole(const QString &text, double number)
{
    // No tolerance here: 12.5 is found in "12.50", but 12.3456 is not found in "12.35".
    const QRegularExpression &numbers = figures();
    for (auto match = numbers.globalMatch(plain(text)); match.hasNext();)
        if (match.next().captured().toDouble() == number)
            return true;
    return false;
}

bool DemoFlowOutput::textShowsText(const QString &text, const QString &shown)
{
    const QString needle = plain(shown);
    // Every text contains the empty one, so a needle with nothing left after plain() has to be
    // refused.
    return !needle.isEmpty() && plain(text).contains(needle);
}

std::optional<double> DemoFlowOutput::numberOf(const QJsonValue &value)
{
    // The whole text must be a plain decimal: "-12.50" is a number, while "1,200" and "1e3" stay
    // text.
    static const QRegularExpression decimal(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    if (value.isDouble())
        return value.toDouble();
    if (value.isString() && decimal.match(value.toString()).hasMatch())
        return value.toString().toDouble();
    return std::nullopt;
}

bool DemoFlowOutput::findable(const QJsonValue &value)
{
    // Short values would turn up by chance. The whole numbers from -9 to 9 are refused, while 10
    // and 7.5 pass. Text of digits is judged as a number, so "007" counts as 7 and is refused;
    // other text needs three characters after plain().
    if (const std::optional<double> number = numberOf(value))
        return std::fabs(*number) >= 10 || *number != std::floor(*number);
    return value.isString() && plain(value.toString()).size() >= 3;
}

QStringList DemoFlowOutput::placesShowing(const QJsonValue &value) const
{
    const std::optional<double> number = numberOf(value);
    const auto shows = [&](const QString &text) {
        // A shown text only has to contain the value, since it may stand within a sentence or a
        // row.
        return number ? textShowsNumber(text, *number) : textShowsText(text, value.toString());
    };
    QStringList places = shownPlacesWhere(shows);
    for (int line = 0; line < m_sent.size(); ++line)
        for (auto member = m_sent.at(line).cbegin(); member != m_sent.at(line).cend(); ++member) {
            // A sent leaf has to be the value as a whole. Numbers are compared by amount, so 12.5
            // also matches a leaf sent as the text "12.50".
            const std::optional<double> sentNumber = numberOf(member.value());
            if (number ? sentNumber && std::fabs(*sentNumber - *number) < 0.005 : leafText(member.value()) == value.toString())
                places << QStringLiteral("sent %1: %2").arg(line).arg(member.key());
        }
    return places;
}

QStringList DemoFlowOutput::shownPlacesWhere(const std::function<bool(const QString &)> &shows) const
{
    QStringList places;
    for (auto window = m_shown.cbegin(); window != m_shown.cend(); ++window)
        for (auto place = window->places.cbegin(); place != window->places.cend(); ++place)
            if (std::any_of(place->cbegin(), place->cend(), shows))
                places << QStringLiteral("view: %1 %2").arg(window.key(), place.key());
    // The report is tested even when it is empty, so shows has to cope with an empty text.
    if (shows(m_reportText))
        places << QStringLiteral("report");
    return places;
}

QStringList DemoFlowOutput::placesWhere(const std::function<bool(const QString &)> &shows) const
{
    // The caller's test sees sent leaves as leafText writes them, so a number sent as 40 is tested
    // as "40".
    QStringList places = shownPlacesWhere(shows);
    for (int line = 0; line < m_sent.size(); ++line)
        for (auto member = m_sent.at(line).cbegin(); member != m_sent.at(line).cend(); ++member)
            if (shows(leafText(member.value())))
                places << QStringLiteral("sent %1: %2").arg(line).arg(member.key());
    return places;
}

QStringList DemoFlowOutput::textsAt(const QString &place) const
{
    if (place == QLatin1String("report"))
        return {m_reportText};
    if (place.startsWith(QLatin1String("view: "))) {
        const QString windowAndPlace = place.mid(6);
        // The window's name ends at the first space, so it may hold none itself, while the place
        // may: "view: VenueDlg name field" reads the place "name field" of VenueDlg. Unknown names
        // give an empty list.
        const QString window = windowAndPlace.section(QLatin1Char(' '), 0, 0);
        return m_shown.value(window).places.value(windowAndPlace.section(QLatin1Char(' '), 1));
    }
    const QJsonValue sent = sentAt(place);
    return sent.isUndefined() ? QStringList() : QStringList{leafText(sent)};
}

QJsonValue DemoFlowOutput::sentAt(const QString &place) const
{
    static const QRegularExpression sentPlace(QStringLiteral("^sent (\\d+): (.*)$"));
    const QRegularExpressionMatch match = sentPlace.match(place);
    // A place of another form becomes line -1, so it ends in the same undefined result as a line
    // out of range or a path the line does not have.
    const int line = match.hasMatch() ? match.captured(1).toInt() : -1;
    if (line < 0 || line >= m_sent.size())
        return QJsonValue(QJsonValue::Undefined);
    return m_sent.at(line).value(match.captured(2), QJsonValue(QJsonValue::Undefined));
}
