#pragma once

#include <QString>

// What a box's summary (its text, not its details) should never hold, named with what was
// found: an address, a request, a statement or a server's quote of one, the values a statement
// was given, a place in the code (with or without its line number), or a label with nothing
// after it; empty where it holds none.
QString machineTalk(const QString &summary);
