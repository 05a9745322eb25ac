#pragma once

#include <QDateTime>
#include <QString>

// Moves a date-time by a venue's offset in hours (9.5 is nine and a half hours), truncated
// towards zero to whole seconds; an invalid date-time stays invalid.
QDateTime addHours(const QDateTime &dateTime, double hours);

// The plain text of an HTML text (a stored rich-text comment), as a text document reads it.
QString htmlToPlainText(const QString &html);

// Whether a stored comment is rich text: a whole HTML document, as a rich-text editor writes
// one. The checklist stores its comments as plain text, in which "<", "&" and line breaks are
// the words' own.
bool isStoredRichText(const QString &stored);
// A stored comment as the words it reads as: a rich text's plain text, a plain text as it is.
QString storedTextAsPlain(const QString &stored);
