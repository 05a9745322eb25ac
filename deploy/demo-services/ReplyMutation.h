#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// One member of a stand-in's JSON answer changed, as a test asks for it: the member at a place
// ("resource[0].orderTotal", "response.lists", "[0].name") removed, or given another value
// (null included). The rest of the answer stays as the stand-in made it.
class ReplyMutation
{
public:
    ReplyMutation() = default;
    // The change a plan names: {"member": "...", "remove": true} or {"member": "...", "value": ...};
    // empty where the plan names no member.
    static ReplyMutation fromPlan(const QJsonObject &plan);

    // The value of the member at a place in a JSON body; undefined where the body holds none.
    static QJsonValue valueAt(const QByteArray &body, const QString &member);

    bool isEmpty() const { return m_member.isEmpty(); }
    QString member() const { return m_member; }
    // Whether the plan changes every answer of its request (occurrence 0), some of which may
    // not hold the member: those are answered as they are, without a word.
    bool ofEveryAnswer() const { return m_ofEveryAnswer; }

    // The body with the member changed; false, with the body as it was and why, where the body is
    // no JSON or holds no such member.
    [[nodiscard]] bool apply(QByteArray *body, QString *error) const;

private:
    QString m_member;
    bool m_remove = false;
    bool m_ofEveryAnswer = false;
    QJsonValue m_value;
};
