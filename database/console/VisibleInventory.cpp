#include "VisibleInventory.h"

#include "VisibleVenues.h"

namespace VisibleInventory {

QString serialNumberStatement(const VisibleVenues &visible)
{
    const QString serial = QStringLiteral("serialNumber");
    // A spare is within reach only where there is a venue of one's own to give it to.
    const QString within =
        visible.isEmpty()
            ? visible.idCondition(QStringLiteral("stadiumId"))
            : QStringLiteral("%1 IN (SELECT %1 FROM %2 WHERE %3) OR %1 NOT IN (SELECT %1 FROM %2)")
                  .arg(serial, QStringLiteral("StadiumEquipment"), visible.idCondition(QStringLiteral("stadiumId")));
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(serial, QStringLiteral("Inventory"), within);
}

} // namespace VisibleInventory
