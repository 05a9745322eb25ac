/*
 * Switches the database's current venue and, when that is refused, reports the failure under the
 * venue's name with the reason the database left in lastError.
 */
#include "VenueMadeCurrent.h"

#include "Database.h"
#include "ReadFailure.h"

#include <QCoreApplication>

bool TARNCommon::makeVenueCurrent(Database *db, int venueId, const QString &venueName,
                                  QWidget *parent, const QList<QWidget *> &views)
{
    if (db->setVenueId(venueId))
        return true;
    showReadFailure(parent, QCoreApplication::translate("TARNCommon", "Venue Not Read"),
                    QCoreApplication::translate("TARNCommon", "The venue %1").arg(venueName),
                    db->lastError, views);
    return false;
}
