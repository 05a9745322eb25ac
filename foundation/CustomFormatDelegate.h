#pragma once

#include "AutoToolTipDelegate.h"

#include <QVariant>

namespace Kalvex {

// Shows a column's numbers as currency, whole numbers or percentages (with the automatic tool tip of
// its base); its static functions format numbers the same way for reports and labels.
class CustomFormatDelegate : public AutoToolTipDelegate
{
    Q_OBJECT
public:
    enum FormatType { Currency = 1, Integer = 2, Percent = 3 };

    CustomFormatDelegate(const FormatType &formatType, QObject *parent);

    QString displayText(const QVariant &value, const QLocale &locale) const override;

    // "$1,234.50" (the symbol only when asked for); values that are no number give 0.
    static QString formatCurrency(const QVariant &value, bool withSymbol);
    // "1,000,000".
    static QString formatInteger(const QVariant &value);
    // "12.5%" with the given number of decimals.
    static QString formatPercent(const QVariant &value, int decimals);

    FormatType formatType;
    // Decimals of the percent format; a missing (null) percentage shows as an empty cell.
    int numberOfDecimals = 1;
};

} // namespace Kalvex
