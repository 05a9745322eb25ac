#pragma once

struct VenueRecord;

// The telephone country code of a venue's country, as the consoles' training documents carry
// it: Australia 61, New Zealand 64, the Test venues -1, anything else -2.
int venueCountryCode(const VenueRecord &venue);
