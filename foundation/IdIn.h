#pragma once

#include "ReadId.h"

#include <QString>
#include <QVariant>

namespace Kalvex {

// The ways an id the program put into a model, an item or a widget (through IdOut) is read
// back from there: as a ReadId again, counted by the id-width rule as a read, so that what the
// program then does with it stays in the rule's sight.
class IdIn
{
public:
    // What is no whole number (an empty cell, "Not read", a number beyond 64 bits) reads as 0,
    // as QVariant::toLongLong and QString::toLongLong read it: a site that meets such a value
    // goes on as it did before it read ids this way, and none gains a failure of its own.
    TARN_ID_READ static ReadId fromData(const QVariant &value) { return ReadId(value.toLongLong()); }
    TARN_ID_READ static ReadId fromText(const QString &text) { return ReadId(text.toLongLong()); }
};

} // namespace Kalvex
