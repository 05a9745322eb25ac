/*
 * Parses a JSON reply and reads its values by the form each caller expects, keeping one failure
 * for the whole read. A reader holds a shared State; values walk down from root() or resource(),
 * each carrying the reader, its JSON value and its path. The typed reads check the form and pass
 * the verdict to fits(), which tells the test observer and records the first failure in the State.
 * A value that does not fit comes back as zero, empty or none, so the caller has to ask failed()
 * before it uses what it read.
 */
#include "ReplyReader.h"

#include "IdOut.h"
#include "NumberText.h"
#include "ReplyReadObserver.h"
#include "WallClock.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QVariant>

#include <cmath>

namespace Kalvex {

// Copies of a reader, and the values made from it, point at the same State, so a failure found
// through one value is seen by all of them. That is also why fail() can be const.
struct ReplyReader::State
{
    QJsonValue root;
    bool rootMissing = false;
    QString origin;
    QString basePath;
    QByteArray bodyHash;
    QString failure;
};

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Kalvex::ReplyReader", text);
}

// Doubles hold every whole number up to 2^53 exactly; past that a number sent as a JSON
// fraction or exponent is no longer the one the service meant.
constexpr double ExactDoubleLimit = 9007199254740992.0;

// Stricter than toLongLong(), which would also take a leading plus sign or surrounding spaces.
const QRegularExpression &wholeTextPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^-?[0-9]+$"));
    return pattern;
}

// "12", "-3.5", "5." and ".5" match; a lone "." and an exponent such as "1e3" do not.
const QRegularExpression &decimalTextPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^-?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)$"));
    return pattern;
}

// Line breaks may stand inside the text, as in wrapped base64, and at most two padding signs at
// its end. The "-" and "_" of the URL-safe alphabet do not match.
const QRegularExpression &base64Pattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9+/\\r\\n]+={0,2}\\s*$"));
    return pattern;
}

QString typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return tr("null");
    case QJsonValue::Bool:
        return tr("true or false");
    case QJsonValue::Double:
        return tr("a number");
    case QJsonValue::String:
        return tr("a text");
    case QJsonValue::Array:
        return tr("a list");
    case QJsonValue::Object:
        return tr("an object");
    case QJsonValue::Undefined:
        break;
    }
    return tr("missing");
}

// The form a read asked for, as a failure names it.
QString formName(const QString &form)
{
    // The texts are only marked for translation here, because tr(name) below gets a variable that
    // the translation tools cannot collect. The keys must equal the form strings the reads pass to
    // fits(); a form without an entry is told untranslated.
    static const QHash<QString, const char *> names{
        {QStringLiteral("id"), QT_TRANSLATE_NOOP("Kalvex::ReplyReader", "a record's id")},
        {QStringLiteral("count"), QT_TRANSLATE_NOOP("Kalvex::ReplyReader", "a count")},
        {QStringLiteral("whole number"), QT_TRANSLATE_NOOP("Kalvex::ReplyReader", "a whole number")},
        {QStringLiteral("number"), QT_TRANSLATE_NOOP("Kalvex::ReplyReader", "a number")},
        {QStringLiteral("text"), QT_TRANSLATE_NOOP("Kalvex::ReplyReader", "a text")},
        {QStringLiteral("flag"), QT_TRANSLATE_NOOP("Kalvex::ReplyReader", "true or false")},
        {QStringLiteral("date"), QT_TRANSLATE_NOOP("Kalvex::ReplyReader", "a date")},
        {QStringLiteral("dateTime"), QT_TRANSLATE_NOOP("Kalvex::ReplyReader", "a time")},
        {QStringLiteral("list"), QT_TRANSLATE_NOOP("Kalvex::ReplyReader", "a list")},
        {QStringLiteral("object"), QT_TRANSLATE_NOOP("Kalvex::ReplyReader", "a record")},
        {QStringLiteral("base64"), QT_TRANSLATE_NOOP("Kalvex::ReplyReader", "a file's content")},
        {QStringLiteral("required shown"), QT_TRANSLATE_NOOP("Kalvex::ReplyReader", "a value to show")},
        {QStringLiteral("none or a value"), QT_TRANSLATE_NOOP("Kalvex::ReplyReader", "a value, or null for none")},
    };
    const char *name = names.value(form);
    return name ? tr(name) : form;
}

} // namespace

ReplyReader::ReplyReader(const QByteArray &body, const QString &origin)
    : m_state(std::make_shared<State>())
{
    m_state->origin = origin;
    // The body is hashed only while a hook is set. A path the request runner noted for the same
    // body wins over the origin the caller gave.
    if (ReplyReadObserver::isSet()) {
        m_state->bodyHash = ReplyReadObserver::hashOf(body);
        const QString seen = ReplyReadObserver::requestPathOf(m_state->bodyHash);
        if (!seen.isEmpty())
            m_state->origin = seen;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || document.isNull()) {
        // A reader whose body did not parse has already failed. Its root counts as missing, so
        // later reads give empty values and leave this first reason in place.
        m_state->rootMissing = true;
        m_state->failure = body.trimmed().isEmpty()
                               ? tr("The server's answer is empty.")
                               : tr("The server's answer is no JSON document (%1 at character %2).")
                                     .arg(error.errorString())
                                     .arg(error.offset);
        return;
    }
    // A parsed document holds either a list or an object at its top, so whatever is no list is
    // taken as an object.
    m_state->root = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// The new reader has a State of its own: a failure in it does not reach the reader the value came
// from, so the caller asks both. With basePath "response.lists", the first item is named
// "response.lists[0]".
ReplyReader ReplyReader::ofValue(const QJsonValue &root, const QString &origin, const QString &basePath)
{
    ReplyReader reader;
    reader.m_state = std::make_shared<State>();
    reader.m_state->root = root;
    reader.m_state->origin = origin;
    reader.m_state->basePath = basePath;
    return reader;
}

ReplyValue ReplyReader::root() const
{
    return ReplyValue(*this, m_state->root, m_state->basePath, m_state->rootMissing);
}

// A top level that is a list or another non-object fails the read here already, through
// operator[].
ReplyValue ReplyReader::resource() const
{
    return root()[QStringLiteral("resource")];
}

bool ReplyReader::failed() const
{
    return !m_state->failure.isEmpty();
}

QString ReplyReader::failure() const
{
    return m_state->failure;
}

// Later reasons are dropped, since they often only follow from the first. The reason must not be
// empty, because an empty failure text is what failed() takes as no failure.
void ReplyReader::fail(const QString &reason) const
{
    if (m_state->failure.isEmpty())
        m_state->failure = reason;
}

// An undefined value counts as missing whatever the caller passed, so m_missing alone tells a
// missing member from a null one.
ReplyValue::ReplyValue(const ReplyReader &reader, const QJsonValue &value, const QString &path,
                       bool missing)
    : m_reader(reader)
    , m_value(value)
    , m_path(path)
    , m_missing(missing || value.isUndefined())
{
}

// Looking up a member that is not there does not fail by itself; it gives a missing value, and the
// read made on that value decides. Null is not missing here, so a member of a null record fails at
// once as a wrong type. For a record that may be null, ask isPresent() first. The path grows with
// each step: "resource[2]" and "listId" give "resource[2].listId".
ReplyValue ReplyValue::operator[](const QString &member) const
{
    const QString path = m_path.isEmpty() ? member : m_path + QLatin1Char('.') + member;
    if (!m_value.isObject()) {
        // The member of a missing record is missing too; that of a value of another type
        // tells that type, where the record should have been an object.
        if (!m_missing)
            fits(false, QStringLiteral("object"));
        return ReplyValue(m_reader, QJsonValue(QJsonValue::Undefined), path, true);
    }
    const QJsonObject object = m_value.toObject();
    return ReplyValue(m_reader, object.value(member), path, !object.contains(member));
}

// An index below 0 or past the end gives a missing value without failing, so the failure comes
// only when that value is read as required. An item of null or of another type fails at once, as
// no list.
ReplyValue ReplyValue::at(int index) const
{
    const QString path = QStringLiteral("%1[%2]").arg(m_path).arg(index);
    const QJsonArray array = m_value.toArray();
    if (!m_value.isArray() || index < 0 || index >= array.size()) {
        if (!m_value.isArray() && !m_missing)
            fits(false, QStringLiteral("list"));
        return ReplyValue(m_reader, QJsonValue(QJsonValue::Undefined), path, true);
    }
    return ReplyValue(m_reader, array.at(index), path, false);
}

// Three outcomes: null gives true, any other value false, and a missing one false with the reader
// failed. False alone therefore does not prove that there is a value to read.
bool ReplyValue::saysNone() const
{
    if (m_missing) {
        fits(false, QStringLiteral("none or a value"));
        return false;
    }
    fits(true, QStringLiteral("none or a value"));
    return m_value.isNull();
}

QString ReplyValue::path() const
{
    return m_path.isEmpty() ? tr("the whole answer") : m_path;
}

// Reported to the observer as fitting whatever the answer is, because asking whether a member is
// there must not fail the read.
bool ReplyValue::isPresent() const
{
    fits(true, QStringLiteral("presence"));
    return !absent();
}

QString ReplyValue::shown() const
{
    if (m_missing)
        return tr("missing");
    QString text;
    switch (m_value.type()) {
    case QJsonValue::String:
        text = QLatin1Char('"') + m_value.toString() + QLatin1Char('"');
        break;
    case QJsonValue::Double:
    case QJsonValue::Bool:
    case QJsonValue::Null:
        // A JSON document holds only a list or an object at its top, so the value is written as a
        // list of one and its brackets are cut off: [12.5] becomes 12.5.
        text = QString::fromUtf8(QJsonDocument(QJsonArray{m_value}).toJson(QJsonDocument::Compact));
        text = text.mid(1, text.size() - 2);
        break;
    case QJsonValue::Array:
        return tr("a list");
    case QJsonValue::Object:
        return tr("an object");
    case QJsonValue::Undefined:
        return tr("missing");
    }
    // Keeps a long text from flooding the message: 37 characters and three dots make the limit of
    // 40.
    if (text.size() > 40)
        text = text.left(37) + QStringLiteral("...");
    return text;
}

// The typed reads end here. The result speaks of this value only: one that fits gives true even
// after an earlier failure, so a plausible value does not show that the read as a whole succeeded.
bool ReplyValue::fits(bool ok, const QString &form, const QString &why) const
{
    // The observer hears of the value before the failure check below, so tests also see the reads
    // made after the first failure.
    if (ReplyReadObserver::isSet()) {
        ReplyMemberRead read;
        read.requestPath = m_reader.m_state->origin;
        read.bodyHash = m_reader.m_state->bodyHash;
        read.member = m_path;
        read.form = form;
        read.fits = ok;
        ReplyReadObserver::tell(read);
    }
    if (ok)
        return true;
    // A member of an earlier record that failed already tells the read's failure.
    if (m_reader.failed())
        return false;
    // The caller's own reason comes first. Without one the text is built from the types: a text
    // read as a list gives "is a text, not a list".
    const QString problem = !why.isEmpty()
                                ? why
                                : m_missing ? tr("is missing")
                                            : tr("is %1, not %2").arg(typeName(m_value), formName(form));
    // The value itself is quoted only where it is a single one; for a list, an object or a missing
    // member the type says enough.
    if (m_path.isEmpty())
        m_reader.fail(tr("The server's answer could not be read: it %1.").arg(problem));
    else if (m_missing || m_value.isArray() || m_value.isObject())
        m_reader.fail(tr("The server's answer could not be read: its member %1 %2.").arg(m_path, problem));
    else
        m_reader.fail(tr("The server's answer could not be read: its member %1 %2 (%3).")
                          .arg(m_path, problem, shown()));
    return false;
}

// Does the shared work of id(), wholeNumber(), count() and textOrNumber(). It reports nothing to
// fits() itself: where it gives none it fills why, which must not be null, and the caller decides
// whether that is a failure.
std::optional<qint64> ReplyValue::whole(QString *why) const
{
    if (m_value.isString()) {
        const QString text = m_value.toString();
        if (!wholeTextPattern().match(text).hasMatch()) {
            *why = tr("is no whole number");
            return std::nullopt;
        }
        bool ok = false;
        // Digits alone do not make it fit: "9223372036854775808" passes the pattern but is one
        // above the largest qint64, so ok comes back false.
        const qint64 number = text.toLongLong(&ok);
        if (!ok) {
            *why = tr("is beyond the numbers this program can hold");
            return std::nullopt;
        }
        return number;
    }
    if (!m_value.isDouble()) {
        *why = m_missing ? tr("is missing") : tr("is %1, not a whole number").arg(typeName(m_value));
        return std::nullopt;
    }
    // Qt keeps a whole number of the reply in 64 bits; a fraction or an exponent comes as a
    // double, exact only up to 2^53.
    const QVariant variant = m_value.toVariant();
    if (variant.userType() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = m_value.toDouble();
    // A double of 1000.0 goes on and gives 1000, while 1.5 stops here. NaN stops here too, since
    // it is unequal to itself.
    if (std::trunc(number) != number) {
        *why = tr("is no whole number");
        return std::nullopt;
    }
    // Has to come before the cast, which is undefined for a double outside the range of qint64.
    // Infinity passes the check above and is caught here.
    if (std::fabs(number) > ExactDoubleLimit) {
        *why = tr("is beyond the numbers this program can hold exactly");
        return std::nullopt;
    }
    return static_cast<qint64>(number);
}

ReadId ReplyValue::id() const
{
    QString why;
    const std::optional<qint64> number = whole(&why);
    // Replaces the empty reason of a number that read well but is 0 or negative, so the message
    // does not complain about its type.
    if (number && *number <= 0)
        why = tr("is no record's id");
    return fits(number && *number > 0, QStringLiteral("id"), why) ? *number : 0;
}

QString ReplyValue::idText() const
{
    // A text is returned as it came, without trimming or a check for digits: "A-17" is an id here,
    // and "007" keeps its zeros where id() would give 7.
    if (m_value.isString()) {
        const QString text = m_value.toString();
        return fits(!text.trimmed().isEmpty(), QStringLiteral("id"), tr("is an empty text, which is no record's id"))
                   ? text
                   : QString();
    }
    const ReadId number = id();
    // id() gives 0 where it fails, and that must not go out as an id. failed() covers the whole
    // reader, so a good number also gives an empty text after an earlier failure.
    return m_reader.failed() ? QString() : IdOut::text(number);
}

// 0 is both a good value and the answer of a failed read; only failed() tells them apart. The same
// holds for count() and number().
qint64 ReplyValue::wholeNumber() const
{
    QString why;
    const std::optional<qint64> number = whole(&why);
    return fits(number.has_value(), QStringLiteral("whole number"), why) ? *number : 0;
}

qint64 ReplyValue::count() const
{
    QString why;
    const std::optional<qint64> number = whole(&why);
    if (number && *number < 0)
        why = tr("is below 0, which no count is");
    return fits(number && *number >= 0, QStringLiteral("count"), why) ? *number : 0;
}

double ReplyValue::number() const
{
    QString why;
    bool ok = false;
    double number = 0;
    if (m_value.isDouble()) {
        number = m_value.toDouble();
        ok = std::isfinite(number);
    } else if (m_value.isString()) {
        const QString text = m_value.toString();
        ok = decimalTextPattern().match(text).hasMatch();
        // A text of the right form can still be too large for a double, so ok is taken again from
        // the conversion.
        if (ok)
            number = text.toDouble(&ok);
        if (!ok)
            why = tr("is no number");
    } else {
        why = m_missing ? tr("is missing") : tr("is %1, not a number").arg(typeName(m_value));
    }
    return fits(ok, QStringLiteral("number"), why) ? number : 0;
}

QString ReplyValue::text() const
{
    return fits(m_value.isString(), QStringLiteral("text")) ? m_value.toString() : QString();
}

// Only a missing or null member is excused. A number or a list in its place fails as it does in
// text().
QString ReplyValue::optionalText() const
{
    if (absent()) {
        fits(true, QStringLiteral("optional text"));
        return QString();
    }
    return fits(m_value.isString(), QStringLiteral("text")) ? m_value.toString() : QString();
}

QString ReplyValue::textOrNumber() const
{
    if (m_value.isString())
        return fits(true, QStringLiteral("textOrNumber")) ? m_value.toString() : QString();
    if (m_value.isDouble()) {
        fits(true, QStringLiteral("textOrNumber"));
        QString why;
        // A reason given here is dropped on purpose: a fraction or a number too large for whole()
        // is no failure for this read, and numberText() writes it instead.
        const std::optional<qint64> number = whole(&why);
        if (number)
            return QString::number(*number);
        return numberText(m_value.toDouble());
    }
    fits(false, QStringLiteral("textOrNumber"),
         m_missing ? tr("is missing") : tr("is %1, not a text or a number").arg(typeName(m_value)));
    return QString();
}

// False stands for a sent false as well as for a value that is no flag.
bool ReplyValue::flag() const
{
    return fits(m_value.isBool(), QStringLiteral("flag")) && m_value.toBool();
}

QDate ReplyValue::date(const QString &format) const
{
    QDate date;
    if (m_value.isString()) {
        const QString text = m_value.toString();
        date = format.isEmpty() ? QDate::fromString(text, Qt::ISODate) : QDate::fromString(text, format);
    }
    // The form is named only where a text came that did not parse. For other values the reason
    // stays empty, and fits() says "is missing" or names the type it found.
    const QString why = m_value.isString() ? tr("is no date of the form %1").arg(format.isEmpty() ? QStringLiteral("yyyy-MM-dd") : format)
                                           : QString();
    return fits(date.isValid(), QStringLiteral("date"), why) ? date : QDate();
}

QDateTime ReplyValue::dateTime(const QString &format, int offsetSeconds) const
{
    QDateTime moment;
    // For a value that is no text the moment stays invalid, which is what fails the read below.
    if (m_value.isString())
        moment = WallClock::parsed(m_value.toString(), format, offsetSeconds);
    const QString why = m_value.isString()
                            ? tr("is no time of the form %1")
                                  .arg(format.isEmpty() ? QStringLiteral("yyyy-MM-ddTHH:mm:ss") : format)
                            : QString();
    return fits(moment.isValid(), QStringLiteral("dateTime"), why) ? moment : QDateTime();
}

// The items share this reader, so a misfit in one of them fails the whole read. An empty list in
// the reply fits and gives no items, the same result as a failed read.
QVector<ReplyValue> ReplyValue::list() const
{
    QVector<ReplyValue> items;
    if (!fits(m_value.isArray(), QStringLiteral("list")))
        return items;
    const QJsonArray array = m_value.toArray();
    items.reserve(array.size());
    // The index goes into each item's path, so a failure names its record: item 2 of "resource" is
    // "resource[2]".
    for (int index = 0; index < array.size(); ++index)
        items.append(ReplyValue(m_reader, array.at(index), QStringLiteral("%1[%2]").arg(m_path).arg(index), false));
    return items;
}

// Only the outer type is checked. What the caller then takes from the array passes by fits(), so
// it neither fails this reader nor reaches the observer. The same holds for objectAsItCame().
QJsonArray ReplyValue::listAsItCame() const
{
    return fits(m_value.isArray(), QStringLiteral("list")) ? m_value.toArray() : QJsonArray();
}

QJsonObject ReplyValue::objectAsItCame() const
{
    return fits(m_value.isObject(), QStringLiteral("object")) ? m_value.toObject() : QJsonObject();
}

// A list that is there is reported by list() under its own form, so the observer hears of the
// member once either way.
QVector<ReplyValue> ReplyValue::optionalList() const
{
    if (absent()) {
        fits(true, QStringLiteral("optional list"));
        return {};
    }
    return list();
}

// Called on the key's own value, so the message names the later record and quotes the key that
// repeats.
void ReplyValue::failAsRepeatedKey() const
{
    fits(false, QStringLiteral("unique key"), tr("repeats a key that an earlier record of its list holds"));
}

// Returns the value even where it is no object, so a chain of member reads can go on; those reads
// give empty values, and the first failure stays.
ReplyValue ReplyValue::object() const
{
    fits(m_value.isObject(), QStringLiteral("object"));
    return *this;
}

// QJsonObject gives the names sorted, not in the order the reply had them.
QStringList ReplyValue::keys() const
{
    return fits(m_value.isObject(), QStringLiteral("object")) ? m_value.toObject().keys()
                                                               : QStringList();
}

QByteArray ReplyValue::base64Content() const
{
    QByteArray content;
    QString why;
    if (m_value.isString()) {
        const QString text = m_value.toString();
        if (text.trimmed().isEmpty())
            why = tr("is empty, where a file's content is");
        else if (!base64Pattern().match(text).hasMatch())
            why = tr("is no file content (base64)");
        else
            content = QByteArray::fromBase64(text.toLatin1());
    }
    // Asks for decoded bytes, not only for a matching text: a single "A" passes the pattern but
    // decodes to nothing, so it fails as well.
    return fits(!content.isEmpty(), QStringLiteral("base64"), why) ? content : QByteArray();
}

// Tells the observer nothing, so that shownText() and requiredShownText() can each report under a
// form of their own.
std::optional<QString> ReplyValue::showable() const
{
    switch (m_value.type()) {
    case QJsonValue::String:
        return m_value.toString();
    case QJsonValue::Bool:
        return m_value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // Ids, counts and amounts must read exactly; six significant digits would turn 1234567
        // into 1.23457e+06.
        const QVariant variant = m_value.toVariant();
        if (variant.userType() == QMetaType::LongLong)
            return QString::number(variant.toLongLong());
        const double number = m_value.toDouble();
        // A whole value held as a double is written without a fraction, 250.0 as "250"; 2.5 goes
        // on to numberText(). The limit also keeps the cast within the range of qint64.
        if (std::trunc(number) == number && std::fabs(number) <= ExactDoubleLimit)
            return QString::number(static_cast<qint64>(number));
        return numberText(number);
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
    case QJsonValue::Array:
    case QJsonValue::Object:
        break;
    }
    return std::nullopt;
}

// An empty result can mean missing, null, an empty text or a failure.
QString ReplyValue::shownText() const
{
    if (absent()) {
        fits(true, QStringLiteral("shown"));
        return QString();
    }
    const std::optional<QString> text = showable();
    if (text) {
        fits(true, QStringLiteral("shown"));
        return *text;
    }
    fits(false, QStringLiteral("shown"), tr("is %1, not a value to show").arg(typeName(m_value)));
    return QString();
}

QString ReplyValue::requiredShownText() const
{
    const std::optional<QString> text = absent() ? std::nullopt : showable();
    // For null or a missing member the reason stays empty and fits() words it: null becomes "is
    // null, not a value to show". An empty text is a value and passes.
    const QString why = absent() || text ? QString() : tr("is %1, not a value to show").arg(typeName(m_value));
    return fits(text.has_value(), QStringLiteral("required shown"), why) ? *text : QString();
}

// Reported as fitting for any type, so it never fails the reader; null and missing both become an
// invalid QVariant.
QVariant ReplyValue::comparable() const
{
    fits(true, QStringLiteral("raw"));
    switch (m_value.type()) {
    case QJsonValue::Bool:
        return m_value.toBool();
    case QJsonValue::Double:
        return m_value.toDouble();
    case QJsonValue::String:
        return m_value.toString();
    case QJsonValue::Object:
    case QJsonValue::Array:
        // Wrapped as a QJsonValue, not turned into a QVariantList or QVariantMap, so a filter does
        // not compare its contents.
        return QVariant::fromValue(m_value);
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QVariant();
}

// read runs only where there is a value, and reports it under the required form; an absent one is
// reported here as "optional id" and the like. It runs before this returns, so the callers'
// lambdas may hold this and format by reference.
template <typename T, typename Read>
std::optional<T> ReplyValue::optional(const char *form, Read read) const
{
    if (absent()) {
        fits(true, QStringLiteral("optional ") + QLatin1String(form));
        return std::nullopt;
    }
    const T value = read();
    // Asks the whole reader, so none also comes back after an earlier member failed. None means
    // absent only while failed() is false.
    return m_reader.failed() ? std::nullopt : std::optional<T>(value);
}

std::optional<ReadId> ReplyValue::optionalId() const
{
    return optional<ReadId>("id", [this] { return id(); });
}

std::optional<qint64> ReplyValue::optionalCount() const
{
    return optional<qint64>("count", [this] { return count(); });
}

// Keeps a sent 0 apart from no value: 0 gives 0, null gives none.
std::optional<double> ReplyValue::optionalNumber() const
{
    return optional<double>("number", [this] { return number(); });
}

std::optional<QDate> ReplyValue::optionalDate(const QString &format) const
{
    return optional<QDate>("date", [this, &format] { return date(format); });
}

std::optional<QDateTime> ReplyValue::optionalDateTime(const QString &format, int offsetSeconds) const
{
    return optional<QDateTime>("dateTime", [this, &format, offsetSeconds] { return dateTime(format, offsetSeconds); });
}

// Never fails: a missing member comes back as an undefined QJsonValue, null as null.
QJsonValue ReplyValue::raw() const
{
    fits(true, QStringLiteral("raw"));
    return m_value;
}

} // namespace Kalvex
