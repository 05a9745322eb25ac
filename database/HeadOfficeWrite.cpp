#include "HeadOfficeWrite.h"

#include "Database.h"

HeadOfficeWrite::HeadOfficeWrite(Database &db)
    : RepeatableWrite(db.database, db.lastError,
                      [&db](const QString &text) { return db.withoutConnectionValues(text); }),
      db(db)
{
}
