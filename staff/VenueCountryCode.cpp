/*
 * Maps a venue's country to a number by exact, case-sensitive text, so "australia" gives -2.
 */
#include "VenueCountryCode.h"

#include "VenueRecord.h"

int venueCountryCode(const VenueRecord &venue)
{
    if (venue.country == QLatin1String("Australia"))
        return 61;
    if (venue.country == QLatin1String("New Zealand"))
        return 64;
    if (venue.country == QLatin1String("Test"))
        return -1;
    return -2;
}
