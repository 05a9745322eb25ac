#pragma once

#include <QVariant>

// The values an edit of a product gives it: each one the user gave; one left invalid
// (QVariant()) keeps the value the product holds, exactly as it is stored (no value included).
struct ProductEditValues
{
    QVariant name;
    QVariant colourCode;
    QVariant price;
    QVariant numberOfPeople;
    QVariant numberOfWristbands;
    QVariant extraTextForWristband;

    // Whether the edit gives no value at all: it would change nothing.
    bool isEmpty() const
    {
        return !name.isValid() && !colourCode.isValid() && !price.isValid() && !numberOfPeople.isValid()
               && !numberOfWristbands.isValid() && !extraTextForWristband.isValid();
    }
};
