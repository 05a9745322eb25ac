#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// One member of a stand-in's healthy JSON answer given a wrong value in one way, as a service
// that changed its forms (or a proxy before it) sends it: the read test answers a read so and
// looks at what the program makes of it.
class DemoMemberChange
{
public:
    enum Way {
        Removed,      // the member is not there
        Null,         // it is null
        OfOtherType,  // a number as a text of its digits, a text as a number, a list as an object...
        Negative,     // a number below zero
        Beyond32Bits, // a number beyond 32 bits whose low 32 bits are the healthy one's
        // Values a service may well send, each of which some way of passing a value on loses:
        LongFraction,      // a number with more than six significant digits
        FourByteCharacter, // a text with a character beyond the basic plane (an emoji) inside it
        DotSegment,        // the text ".."
        QuestionMark,      // a text with a "?" inside it
        Hash,              // a text with a "#" inside it
        Slash,             // a text with a "/" inside it
        Percent,           // a text with a "%2F" inside it
        DaylightGap,       // a time of the same form inside the test zone's daylight-saving gap
    };

    // The JSON type of a healthy value as the read test's table names it: "number", "numeric
    // text" (a text of a decimal number), "text", "flag", "list", "object" or "null".
    static QString typeOf(const QJsonValue &value);
    // Whether the way makes a wrong value of a member of that type: a value below zero, beyond
    // 32 bits or of many digits only of a number (or a text of one), the characters only of a
    // text, another type not of null.
    static bool applies(Way way, const QString &type);
    // The same, of a member the program reads in that form: a time inside the daylight-saving
    // gap only of a member it reads as a time ("dateTime", "date", optional or not).
    static bool applies(Way way, const QString &type, const QString &form);
    // The kind of value that the way makes of a member of that type ("a list as an object",
    // "digits beyond 32 bits"), as kind() names what a change made.
    static QString kindName(Way way, const QString &type);
    // Every kind of value the read test must make, each of which some way of passing a value
    // on gets wrong.
    static QStringList kinds();
    // A healthy value of the type, as the services send one: for counting the kinds the ways
    // make of the types a table holds.
    static QJsonValue sampleOf(const QString &type);

    DemoMemberChange(Way way, const QJsonValue &healthy);

    Way way() const { return m_way; }
    bool removes() const { return m_way == Removed; }
    // Whether the answer holds no value in the member's place: it is removed or null.
    bool removesValue() const { return m_way == Removed || m_way == Null; }
    // What the answer holds in the member's place (null where it is removed).
    QJsonValue value() const { return m_value; }
    // Whether the changed value means what the healthy one means: a number sent as a text of
    // its digits, or a text of digits sent as the number.
    bool keepsMeaning() const;
    // Whether the changed value is one of the healthy one's type that a service may send, to be
    // shown and sent as it came: a text with any character, a number with many digits.
    bool keepsType() const;
    // Whether the changed value is one the program must take as sent, where telling it as not
    // read is a fault: a valid time that this computer's zone has no local time for.
    bool mustBeTaken() const { return m_way == DaylightGap; }
    // What a user reads of the changed value where a view shows it: its number, or its text;
    // none for a flag, a list, an object or null.
    std::optional<double> shownNumber() const;
    QString shownText() const;
    // The text a list shows of the changed value in its cell, by which a filter of the list
    // judges it: a text as it is, a number as its digits, the empty text where the value is
    // removed or null; none for a flag, a list or an object.
    std::optional<QString> listedText() const;
    // The kind of value the change made of the healthy one, told from the two values alone
    // (kindName's words); "unknown" where it is of no kind the ways make.
    QString kind() const;

private:
    Way m_way;
    QJsonValue m_healthy;
    QJsonValue m_value;
};
