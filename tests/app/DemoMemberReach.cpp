#include "DemoMemberReach.h"

#include <QRegularExpression>

namespace {

// The steps of a member's place: "resource", "[0]", "staff", "[1]", "name".
QStringList stepsOf(const QString &member)
{
    static const QRegularExpression step(QStringLiteral("\\[\\d+\\]|[^.\\[\\]]+"));
    QStringList steps;
    for (auto match = step.globalMatch(member); match.hasNext();)
        steps << match.next().captured();
    return steps;
}

bool isIndex(const QString &step)
{
    return step.startsWith(QLatin1Char('['));
}

int indexOf(const QString &step)
{
    return step.mid(1, step.size() - 2).toInt();
}

} // namespace

QString DemoMemberReach::secondRecord()
{
    return QStringLiteral("second record");
}

QString DemoMemberReach::nestedRecord()
{
    return QStringLiteral("nested record");
}

QString DemoMemberReach::secondRead()
{
    return QStringLiteral("second read");
}

QStringList DemoMemberReach::reaches()
{
    return {secondRecord(), nestedRecord(), secondRead()};
}

bool DemoMemberReach::isInNextRecord(const QString &first, const QString &member)
{
    // One index one more has at most one digit more: most members of a long list are told
    // apart by their length alone.
    if (member.size() < first.size() || member.size() > first.size() + 1)
        return false;
    const QStringList from = stepsOf(first);
    const QStringList to = stepsOf(member);
    if (from.size() != to.size())
        return false;
    int differing = 0;
    for (int i = 0; i < from.size(); ++i) {
        if (from.at(i) == to.at(i))
            continue;
        if (!isIndex(from.at(i)) || !isIndex(to.at(i)) || indexOf(to.at(i)) != indexOf(from.at(i)) + 1)
            return false;
        ++differing;
    }
    return differing == 1;
}

bool DemoMemberReach::isNested(const QString &member)
{
    // Each step but the last that leads into a value with steps of its own (an item of a list,
    // an object's member) enters a record; a list itself is none.
    const QStringList steps = stepsOf(member);
    int records = 0;
    for (int i = 0; i + 1 < steps.size(); ++i)
        if (isIndex(steps.at(i)) || !isIndex(steps.at(i + 1)))
            ++records;
    return records >= 2;
}
