#include "CustomFormatDelegate.h"

#include <QCoreApplication>

namespace Kalvex {

CustomFormatDelegate::CustomFormatDelegate(const FormatType &formatType, QObject *parent)
    : AutoToolTipDelegate(parent, true)
    , formatType(formatType)
{
}

QString CustomFormatDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    // The formats follow the default locale, whatever the view passes.
    switch (formatType) {
    case Currency:
        return formatCurrency(value, true);
    case Integer: {
        // A message in a count column (a site's error, say) shows as written, not as 0.
        bool isNumber = true;
        if (value.type() == QVariant::String)
            value.toString().toDouble(&isNumber);
        return isNumber ? formatInteger(value) : value.toString();
    }
    case Percent:
        return value.isNull() ? QString() : formatPercent(value, numberOfDecimals);
    }
    return AutoToolTipDelegate::displayText(value, locale);
}

QString CustomFormatDelegate::formatCurrency(const QVariant &value, bool withSymbol)
{
    const QString symbol = withSymbol ? tr("$") : QString();
    return QStringLiteral("%1%L2").arg(symbol).arg(value.toDouble(), 0, 'f', 2);
}

QString CustomFormatDelegate::formatInteger(const QVariant &value)
{
    return QStringLiteral("%L2").arg(value.toLongLong());
}

QString CustomFormatDelegate::formatPercent(const QVariant &value, int decimals)
{
    return QStringLiteral("%L2%").arg(value.toDouble(), 0, 'f', decimals);
}

} // namespace Kalvex
