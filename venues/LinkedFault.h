#pragma once

#include <QDateTime>
#include <QString>

// A fault chosen in the fault finder: its id in the fault table of the venue faultTableId.
struct LinkedFault
{
    int inventoryFaultDbId = 0;
    int faultTableId = 0;
    QDateTime submittedDateTimeUTC;
    QString comments;
};
