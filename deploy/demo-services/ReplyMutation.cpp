/*
 * Finds one member in a JSON body by a written place and either reads it or changes it. The place
 * is split into steps, and childOf follows them one at a time. Qt hands out JSON children as
 * copies, so change rebuilds each container with withChild on the way back up to the root. The
 * body is written only once the whole change has succeeded.
 */
#include "ReplyMutation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QVariant>

namespace {

// A step into a value: a member of an object, or an item of a list (index >= 0).
struct Step
{
    QString member;
    int index = -1;
};

QList<Step> stepsOf(const QString &place, bool *ok)
{
    // \G ties each match to the end of the one before, so matching stops at the first character
    // that fits no step, and an end short of the place's size then tells a malformed place.
    // "resource[0].id" gives the member resource, the index 0 and the member id; "a..b" stops
    // after a and is refused, as is an empty place.
    static const QRegularExpression step(QStringLiteral("\\G(?:\\.?([^.\\[\\]]+)|\\[(\\d+)\\])"));
    QList<Step> steps;
    int at = 0;
    for (auto match = step.globalMatch(place); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        steps.append(found.captured(2).isEmpty() ? Step{found.captured(1), -1} : Step{QString(), found.captured(2).toInt()});
        at = found.capturedEnd();
    }
    *ok = at == place.size() && !steps.isEmpty();
    return steps;
}

// The value a step leads to inside value; false where value holds none there.
bool childOf(const QJsonValue &value, const Step &step, QJsonValue *child)
{
    if (step.index < 0) {
        if (!value.isObject() || !value.toObject().contains(step.member))
            return false;
        *child = value.toObject().value(step.member);
        return true;
    }
    if (!value.isArray() || step.index >= value.toArray().size())
        return false;
    *child = value.toArray().at(step.index);
    return true;
}

// Value with what the step leads to replaced by child, or removed where child is null.
QJsonValue withChild(const QJsonValue &value, const Step &step, const QJsonValue *child)
{
    if (step.index < 0) {
        QJsonObject object = value.toObject();
        if (child)
            object.insert(step.member, *child);
        else
            object.remove(step.member);
        return object;
    }
    // The index must be in range here, which childOf has checked on the same value before change
    // calls this.
    QJsonArray array = value.toArray();
    if (child)
        array.replace(step.index, *child);
    else
        array.removeAt(step.index);
    return array;
}

// Changes the member that the steps from "from" on lead to inside value; false where it is not there.
bool change(QJsonValue *value, const QList<Step> &steps, int from, bool remove, const QJsonValue &to)
{
    QJsonValue child;
    if (!childOf(*value, steps.at(from), &child))
        return false;
    const bool last = from == steps.size() - 1;
    // The deeper change comes first, so a step missing further down returns before value is
    // touched. For "a[1].b" the item's b is set, then the item goes back into the list, and the
    // list into the root.
    if (!last && !change(&child, steps, from + 1, remove, to))
        return false;
    *value = withChild(*value, steps.at(from), !last ? &child : remove ? nullptr : &to);
    return true;
}

// A list at the top stays a list, so that a place may begin with an index, as "[0].name" does.
QJsonValue rootOf(const QJsonDocument &document)
{
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

} // namespace

QJsonValue ReplyMutation::valueAt(const QByteArray &body, const QString &member)
{
    bool placeOk = false;
    const QList<Step> steps = stepsOf(member, &placeOk);
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!placeOk || document.isNull())
        return QJsonValue(QJsonValue::Undefined);
    QJsonValue value = rootOf(document);
    // Source and target are the same variable: childOf reads the child out before it assigns it.
    for (const Step &step : steps)
        if (!childOf(value, step, &value))
            return QJsonValue(QJsonValue::Undefined);
    return value;
}

ReplyMutation ReplyMutation::fromPlan(const QJsonObject &plan)
{
    ReplyMutation mutation;
    mutation.m_member = plan.value(QStringLiteral("member")).toString();
    mutation.m_remove = plan.value(QStringLiteral("remove")).toBool();
    // An absent occurrence counts as 1, so only a written 0 means every answer.
    mutation.m_ofEveryAnswer = plan.value(QStringLiteral("occurrence")).toInt(1) == 0;
    mutation.m_value = plan.value(QStringLiteral("value"));
    // Inserting an undefined value into a QJsonObject removes the key, so a plan without a value
    // sets null instead.
    if (mutation.m_value.isUndefined())
        mutation.m_value = QJsonValue::Null;
    return mutation;
}

bool ReplyMutation::apply(QByteArray *body, QString *error) const
{
    bool placeOk = false;
    const QList<Step> steps = stepsOf(m_member, &placeOk);
    if (!placeOk) {
        *error = QStringLiteral("\"%1\" names no member").arg(m_member);
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("the answer is no JSON (%1)").arg(parseError.errorString());
        return false;
    }
    // The body is written out again from this value, so its spacing and the order of its keys may
    // differ from the healthy answer.
    QJsonValue root = rootOf(document);
    if (!change(&root, steps, 0, m_remove, m_value)) {
        *error = QStringLiteral("the answer holds no member %1").arg(m_member);
        return false;
    }
    *body = (root.isArray() ? QJsonDocument(root.toArray()) : QJsonDocument(root.toObject())).toJson(QJsonDocument::Compact);
    return true;
}
