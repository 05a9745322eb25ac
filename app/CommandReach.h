#pragma once

#include "AdminUserRecord.h"
#include "VenueRecord.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The main-window commands that reach one country's venues alone (by object name), and whether
// such a command reaches any venue the signed-in administrator may see: a command whose whole
// reach lies outside that sight is not offered, as a missing permission is not.
namespace CommandReach {

// The marketing window's commands on the marketing account (its lists and campaigns).
inline const char *const MarketingAccountCommands[] = {"pushButtonDeleteContactLists",
                                                       "pushButtonDeleteCampaigns"};

// The country whose venues the command reaches; empty for a command not bound to one country.
QString countryOf(const QString &objectName);
// True unless the command reaches one country's venues and the administrator, who does not see
// every venue, sees none of them (visibleVenues: the venue list's venues).
bool isWithinSight(const AdminUserRecord &admin, const QMap<int, VenueRecord> &visibleVenues,
                   const QString &objectName);
// The commands of all countries, each once.
QStringList countryCommands();

} // namespace CommandReach
