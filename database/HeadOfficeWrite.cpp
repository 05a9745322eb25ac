/*
 * Supplies the base class with the Database object's connection, error text and head-office schema
 * file, and adds a venue row lock taken inside the caller's transaction.
 */
#include "HeadOfficeWrite.h"

#include "Database.h"
#include "DatabaseText.h"
#include "DatabaseTransaction.h"
#include "ReadFailure.h"
#include "WriteAttemptTable.h"

#include <QSqlQuery>

// The lambda and the member both hold db by reference, so the Database must outlive this object.
HeadOfficeWrite::HeadOfficeWrite(Database &db)
    : RepeatableWrite(db.database, db.lastError,
                      [&db](const QString &text) { return db.withoutConnectionValues(text); },
                      QLatin1String(WriteAttemptTable::HeadOfficeSchemaFile)),
      db(db)
{
}

HeadOfficeWrite::VenueLock HeadOfficeWrite::lockVenue(DatabaseTransaction &transaction, int venueId,
                                                      QString *failure)
{
    QSqlQuery venueLock = rowLock(QStringLiteral("Venue"),
                                  DatabaseText::column(QStringLiteral("%1venueDbId")), venueId);
    if (!transaction.exec(venueLock)) {
        *failure = hidden(transaction.failureText(venueLock));
        return VenueLock::Failed;
    }
    // A query that succeeds without a row leaves failure untouched; venueNotThereText supplies the
    // reason then.
    return venueLock.next() ? VenueLock::Locked : VenueLock::NotThere;
}

QString HeadOfficeWrite::venueNotThereText(int venueId)
{
    return TARNCommon::notThereReason(QStringLiteral("The venue %1").arg(venueId));
}
