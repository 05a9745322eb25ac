#include "HeadOfficeWrite.h"

#include "Database.h"
#include "WriteAttemptTable.h"

HeadOfficeWrite::HeadOfficeWrite(Database &db)
    : RepeatableWrite(db.database, db.lastError,
                      [&db](const QString &text) { return db.withoutConnectionValues(text); },
                      QLatin1String(WriteAttemptTable::HeadOfficeSchemaFile)),
      db(db)
{
}
