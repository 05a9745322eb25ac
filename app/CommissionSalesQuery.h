#pragma once

#include "CommissionInvoiceBuilder.h"

class Database;

// Reads a venue's sales for a commission invoice from the head-office database: the daily
// sales of the current venue (without the full report) between two local date-times.
class CommissionSalesQuery
{
public:
    // The venue must be the current venue of db (Database::setVenueId).
    [[nodiscard]] static bool read(Database *db, const QDateTime &fromLocal, const QDateTime &toLocal,
                     QList<CommissionSalesRow> *rows, QString *errorText);
    static CommissionInvoiceBuilder::SalesReader reader(Database *db);
};
