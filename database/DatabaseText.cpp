#include "DatabaseText.h"

#include <algorithm>

namespace DatabaseText {

QString fillTemplate(const QString &statementTemplate, const QStringList &parts)
{
    // One part at a time: each arg() fills the lowest placeholder left, so %10 and above
    // are reached in turn. The parts are column and table names, which hold no '%'.
    QString text = statementTemplate;
    for (const QString &part : parts)
        text = text.arg(part);
    return text;
}

QString column(const QString &columnTemplate, const QString &prefix)
{
    return columnTemplate.arg(prefix);
}

QStringList columns(const QStringList &columnTemplates, const QString &prefix)
{
    QStringList filled;
    filled.reserve(columnTemplates.size());
    for (const QString &columnTemplate : columnTemplates)
        filled.append(column(columnTemplate, prefix));
    return filled;
}

QString hideValues(const QString &text, QStringList values)
{
    std::sort(values.begin(), values.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QString result = text;
    for (const QString &value : qAsConst(values)) {
        if (value.size() >= 3)
            result.replace(value, QStringLiteral("(hidden)"));
    }
    return result;
}

} // namespace DatabaseText
