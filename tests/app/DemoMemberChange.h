#pragma once

#include <QJsonValue>
#include <QString>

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
    };

    // The JSON type of a healthy value as the read test's table names it: "number", "numeric
    // text" (a text of a decimal number), "text", "flag", "list", "object" or "null".
    static QString typeOf(const QJsonValue &value);
    // Whether the way makes a wrong value of a member of that type: a value below zero or
    // beyond 32 bits only of a number (or a text of one), another type not of null.
    static bool applies(Way way, const QString &type);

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
    // What a user reads of the changed value where a view shows it: its number, or its text;
    // none for a flag, a list, an object or null.
    std::optional<double> shownNumber() const;
    QString shownText() const;

private:
    Way m_way;
    QJsonValue m_healthy;
    QJsonValue m_value;
};
