#pragma once

#include "RepeatableWrite.h"

class Database;

// A write to the head-office database made the repeatable way, on the Database object's
// connection; its failures go to the object's lastError, connection values hidden.
class HeadOfficeWrite : public RepeatableWrite
{
protected:
    explicit HeadOfficeWrite(Database &db);

    Database &db;
};
