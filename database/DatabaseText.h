#pragma once

#include <QString>
#include <QStringList>

// Statement text helpers of the Database methods: templates and column names.
namespace DatabaseText {

// Fills the placeholders %1, %2, ... of a statement template with the parts, in order.
QString fillTemplate(const QString &statementTemplate, const QStringList &parts);

// Column templates such as "%1venueDbId" filled with a table prefix ("" or "Table.").
QString column(const QString &columnTemplate, const QString &prefix = QString());
QStringList columns(const QStringList &columnTemplates, const QString &prefix = QString());

// text with each of the values replaced by "(hidden)", longest first so that a value inside
// another leaves nothing behind; values under three characters are left alone, since hiding
// them would turn the whole text into noise. For connection values in driver error texts.
QString hideValues(const QString &text, QStringList values);

} // namespace DatabaseText
