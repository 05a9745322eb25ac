#include "AdminUserRecord.h"

bool AdminUserRecord::admitsVenue(const QString &country, const QString &name) const
{
    return (venueCountryFilterString.isEmpty() || venueCountryFilterString == country)
           && (venueFilterString.isEmpty() || venueFilterString == name);
}
