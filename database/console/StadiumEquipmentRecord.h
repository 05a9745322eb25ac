#pragma once

#include <QString>

// One item of a console equipment query: what it is, its serial number and whether its log
// holds answers (any, and any without a question).
struct StadiumEquipmentRecord
{
    QString equipmentCode;
    QString equipmentName;
    QString serialNumber;
    bool hasLogEntries = false;
    QString equipmentType;
    bool hasLogEntriesWithoutQuestion = false;
};
