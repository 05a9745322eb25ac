#pragma once

#include <QString>

class VisibleVenues;

// The console's inventory items an administrator may reach: those standing at a venue they may
// see, and those standing at no venue (spares, which any of their venues may be given). An item
// that stands only at venues out of their sight is out of reach, with all that is kept of it.
namespace VisibleInventory {

// The statement that lists the serial numbers within reach, built from the venue ids alone; it
// lists none when no venue is visible.
QString serialNumberStatement(const VisibleVenues &visible);

} // namespace VisibleInventory
