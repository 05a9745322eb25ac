#pragma once

#include "ReadId.h"
#include "WallClock.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <optional>

namespace Kalvex {

class ReplyValue;

// Reads the values of one outside service's JSON reply by the form that service sends them.
// The first value that does not fit (a member missing, null where one is required, of another
// type, out of range) fails the whole read, naming the member and the record it belongs to;
// the values read after it are zeros that must not be used. The caller asks failed() once it
// has read what it needs and tells failure() through its usual failed-read path.
class ReplyReader
{
public:
    // A reply as it came; origin names the request it answered where the request runner did
    // not see it (see ReplyReadObserver).
    explicit ReplyReader(const QByteArray &body, const QString &origin = QString());
    // A value already parsed from a reply, standing at basePath in it ("response.lists"); origin
    // names the request it answered, for tests that follow which members the program reads
    // (see ReplyReadObserver).
    static ReplyReader ofValue(const QJsonValue &root, const QString &origin,
                               const QString &basePath = QString());

    // The reply's top level (an object or a list); an empty or unreadable body fails the read.
    ReplyValue root() const;
    // root()["resource"]: the envelope of the API server and the script hosts.
    ReplyValue resource() const;

    [[nodiscard]] bool failed() const;
    // Why the read failed, naming the member and its record; empty while nothing failed.
    QString failure() const;

    // Fails the read for a reason the caller found in values it read (a record without the
    // member that names it, say); the first failure is the one told.
    void fail(const QString &reason) const;

    struct State;

private:
    friend class ReplyValue;
    ReplyReader() = default;
    std::shared_ptr<State> m_state;
};

// One value of a reply and where it stands in it ("resource[2].listId"). Each read names the
// form the service sends: a value of another form fails the reader, and the read gives a zero
// value that stands for nothing.
class ReplyValue
{
public:
    // The member of an object, or the item of a list. Reading a member of something that is
    // no object (or an item of something that is no list) fails as that value's type.
    ReplyValue operator[](const QString &member) const;
    ReplyValue operator[](const char *member) const { return (*this)[QString::fromLatin1(member)]; }
    ReplyValue at(int index) const;

    QString path() const;
    // Neither missing nor null: for members that the service may leave out.
    bool isPresent() const;
    // The value is missing (or null) and that is as good as an empty value for this member.
    bool isMissingOrNull() const { return !isPresent(); }
    // The value is null: the service's own word that there is none. A missing value fails
    // the read (the service said nothing, which is not that there is none); any other value
    // gives false, for reading in its own form.
    bool saysNone() const;

    // A record's id: a whole number above 0 in 64 bits, or a text of its digits.
    TARN_ID_READ ReadId id() const;
    // A record's id that the service makes of its own (a non-blank text) or sends as a whole
    // number above 0, read as id() reads it (its digits kept in 64 bits). A fraction, null, a
    // number beyond what is held exactly or any other value is no id and fails.
    QString idText() const;
    // A whole number, negative ones included, in 64 bits (or a text of its digits).
    qint64 wholeNumber() const;
    // A count: a whole number not below 0.
    qint64 count() const;
    // An amount or a measure: a number, or a text of a decimal number.
    double number() const;
    // A text; a number where the service sends one is not a text.
    QString text() const;
    // A text that may be absent: missing or null read as an empty text.
    QString optionalText() const;
    // A setting's value that the service sends as a text or as a number, as text (a whole
    // number without a fraction); keep raw() where it is sent back.
    QString textOrNumber() const;
    bool flag() const;
    // A date in the service's form (a QDate format string, Qt::ISODate where format is empty).
    QDate date(const QString &format = QString()) const;
    // A time in the service's form (a QDateTime format string, Qt::ISODate where format is
    // empty), read in the zone it was sent in: a text that names its zone keeps it, one that
    // names none is a wall-clock time offsetSeconds east of UTC (WallClock::Utc for UTC, a
    // venue's offset for its own clock), never a local time of this computer.
    QDateTime dateTime(const QString &format, int offsetSeconds) const;
    // A list's items; anything but a list fails.
    QVector<ReplyValue> list() const;
    // A list handed on as it came, to a view that shows each of its records as they came;
    // anything but a list fails.
    QJsonArray listAsItCame() const;
    // A record handed on as it came, to a reader of its members of its own (ofValue); anything
    // but an object fails.
    QJsonObject objectAsItCame() const;
    // A list that may be absent: missing or null read as no items.
    QVector<ReplyValue> optionalList() const;
    // Fails the read for a key (this value) that an earlier record of its list holds too, where
    // each key stands for one figure or one list of a view: neither record is that key's.
    void failAsRepeatedKey() const;
    // Requires an object (the value itself, for reading its members); its member names.
    ReplyValue object() const;
    QStringList keys() const;
    // Text with base64 content; empty, missing, null or not base64 fails.
    QByteArray base64Content() const;

    // A value that a list shows as it came: a text, a number (a whole one digit for digit),
    // true or false; empty where it is missing or null. A list or an object fails.
    QString shownText() const;
    // A value that a view needs shown (a key it selects or sends on): as shownText, but missing
    // or null fails too.
    QString requiredShownText() const;
    // The value as a filter compares it: a text, a number or true/false; invalid where it is
    // missing or null; a list or an object as the QJsonValue itself (equal to nothing).
    QVariant comparable() const;

    // Optional values: missing or null gives none, anything else is read as required.
    TARN_ID_READ std::optional<ReadId> optionalId() const;
    std::optional<qint64> optionalCount() const;
    std::optional<double> optionalNumber() const;
    std::optional<QDate> optionalDate(const QString &format = QString()) const;
    std::optional<QDateTime> optionalDateTime(const QString &format, int offsetSeconds) const;

    // The value as it came, to be handed on unchanged (sent back as it was read, kept in a
    // model for a view that shows it as it came). Counted as read.
    QJsonValue raw() const;
    // The reader this value belongs to.
    const ReplyReader &reader() const { return m_reader; }

private:
    friend class ReplyReader;
    ReplyValue(const ReplyReader &reader, const QJsonValue &value, const QString &path,
               bool missing);

    // Tells the observer and, where it does not fit, fails the reader.
    bool fits(bool ok, const QString &form, const QString &why = QString()) const;
    bool absent() const { return m_missing || m_value.isNull(); }
    QString shown() const;
    // The text a view shows for a text, a number or true/false; none for any other kind.
    std::optional<QString> showable() const;
    std::optional<qint64> whole(QString *why) const;
    // None where the value is missing or null, else what read gives (none where it fails).
    template <typename T, typename Read>
    std::optional<T> optional(const char *form, Read read) const;

    ReplyReader m_reader;
    QJsonValue m_value;
    QString m_path;
    bool m_missing = false;
};

} // namespace Kalvex
