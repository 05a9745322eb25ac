#pragma once

#include <QString>

namespace Kalvex {

// A message split into what a user reads at a glance and the material that only someone
// looking into the failure needs: addresses and request paths, the request a call made, SQL
// statements (and a server's quote of one), the values a statement was given, Qt's code for a
// failed request, and places in the program or a server's source ("Database::getVenues->49",
// "TARNConsoleDB_Public::getStadiumEquipment", "orders.php:41"). Error texts of the request
// runner, the API layer, the database and the servers carry all of these beside their reason.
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
