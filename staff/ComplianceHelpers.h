#pragma once

#include <QDateTime>
#include <QString>

// Moves a date-time by a venue's offset in hours (9.5 is nine and a half hours), truncated
// towards zero to whole seconds; an invalid date-time stays invalid.
QDateTime addHours(const QDateTime &dateTime, double hours);

// The plain text of an HTML text (a stored rich-text comment), as a text document reads it.
QString htmlToPlainText(const QString &html);
