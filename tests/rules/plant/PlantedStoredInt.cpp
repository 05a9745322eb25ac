// A source the stored-int check must judge: every way of reading a stored value into 32 bits
// outside the reader, each on a line that ends "// named", which the check must report, beside
// ways that read it whole or through the reader, ending "// passes", which it must let pass. It
// is compiled by the check only, never built into a program.
#include "StoredInt.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

#define PLANTED_COLUMN(query, column) (query).value(column).toInt()

void plantedNarrowReads(QSqlQuery &query, const QSqlRecord &record)
{
    int id = query.value(0).toInt(); // named
    id = query.value(QStringLiteral("orderDbId")).toInt(); // named
    bool ok = false;
    id = query.value(0).toInt(&ok); // named
    const uint count = query.value(1).toUInt(); // named
    id = record.value(0).toInt(); // named
    id = record.value(QStringLiteral("orderDbId")).toInt(); // named
    id = query.value(0).value<int>(); // named
    const short small = query.value(0).value<short>(); // named
    const quint32 unsignedId = query.value(0).value<quint32>(); // named
    id = qvariant_cast<int>(query.value(0)); // named
    const auto kept = query.value(0);
    id = kept.toInt(); // named
    id = PLANTED_COLUMN(query, 2); // named
    Q_UNUSED(count)
    Q_UNUSED(small)
    Q_UNUSED(unsignedId)
    Q_UNUSED(id)
}

void plantedWholeReads(QSqlQuery &query, const QSqlRecord &record)
{
    qint64 id = query.value(0).toLongLong(); // passes
    id = record.value(QStringLiteral("orderDbId")).toLongLong(); // passes
    id = qint64(query.value(0).toULongLong()); // passes
    id = query.value(0).value<qint64>(); // passes
    const QString name = query.value(1).toString(); // passes
    const double price = query.value(2).toDouble(); // passes
    const bool shown = query.value(3).toBool(); // passes
    const QDateTime when = query.value(4).toDateTime(); // passes
    const int people = Kalvex::StoredInt::of(query, 5); // passes
    Q_UNUSED(id)
    Q_UNUSED(name)
    Q_UNUSED(price)
    Q_UNUSED(shown)
    Q_UNUSED(when)
    Q_UNUSED(people)
}
