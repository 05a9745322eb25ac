#pragma once

#include <QString>

namespace Kalvex {

// A message split into what a user reads at a glance and the material that only someone
// looking into the failure needs: addresses, the request a call made, SQL statements and
// places in the program ("Database::getVenues->49"). Error texts of the request runner, the
// API layer and the database carry all of these beside their reason.
struct MessageMaterial
{
    // The message with its material taken out: its own words, an address in a sentence
    // replaced by a pointer to the details.
    QString readable;
    // Each line that held material, whole and in order; a statement with all its lines.
    QString material;

    static MessageMaterial split(const QString &message);
};

} // namespace Kalvex
