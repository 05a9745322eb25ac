#pragma once

#include "RepeatableWrite.h"

class Database;

// A write to the head-office database made the repeatable way, on the Database object's
// connection; its failures go to the object's lastError, connection values hidden.
class HeadOfficeWrite : public RepeatableWrite
{
protected:
    explicit HeadOfficeWrite(Database &db);

    enum class VenueLock { Locked, Failed, NotThere };
    // Locks the Venue row of venueId for the rest of the write: writes for the venue take turns,
    // and it is not deleted under them. NotThere: it was deleted since it was chosen, and rows
    // written for it would belong to no venue. Failed leaves the driver's words in failure.
    [[nodiscard]] VenueLock lockVenue(DatabaseTransaction &transaction, int venueId, QString *failure);
    // Why a write for venueId was refused when lockVenue found it not there.
    static QString venueNotThereText(int venueId);

    Database &db;
};
