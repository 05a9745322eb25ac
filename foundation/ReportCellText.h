#pragma once

#include <QString>

namespace Kalvex {

// Turns a text from the database or a server into a report cell text that prints exactly as
// written: HTML-escaped, and a text that begins with a cell directive keyword has its first
// character written as an HTML character reference, so the formatter never obeys it (a venue
// name must not merge cells, colour them or read a local file into a report). Only a printer's
// own directives are written as raw cell texts.
QString reportCellText(const QString &dataText);

} // namespace Kalvex
