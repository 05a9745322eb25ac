#include "DatabaseText.h"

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

} // namespace DatabaseText
