// A source the stored-int check must judge: every way of reading a stored value into 32 bits
// outside the reader, each on a line that ends "// named", which the check must report, beside
// ways that read it whole or through the reader, ending "// passes", which it must let pass. It
// is compiled by the check only, never built into a program.
#include "StoredInt.h"

#include <QDateTime>
#include <QPersistentModelIndex>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStandardItemModel>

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
    id = query.value(0).toString().toInt(); // named
    const ushort port = record.value(2).toString().toUShort(); // named
    const QVariant copied = query.value(0); // named
    QVariant assigned;
    assigned = record.value(QStringLiteral("orderDbId")); // named
    Q_UNUSED(copied)
    Q_UNUSED(port)
    Q_UNUSED(count)
    Q_UNUSED(small)
    Q_UNUSED(unsignedId)
    Q_UNUSED(id)
}

QVariant plantedHandedOut(const QSqlQuery &query)
{
    return query.value(0); // named
}

void plantedNarrowCellReads(const QSqlQueryModel &model, const QModelIndex &index)
{
    int id = index.data().toInt(); // named
    id = index.sibling(0, 1).data(Qt::UserRole).toInt(); // named
    id = model.index(0, 2).data().value<int>(); // named
    const uint count = QPersistentModelIndex(index).data().toUInt(); // named
    id = index.data().toString().toInt(); // named
    QStandardItem item(QStringLiteral("4294967297"));
    id = item.text().toInt(); // named
    const QVariant copied = index.data(); // named
    Q_UNUSED(copied)
    Q_UNUSED(count)
    Q_UNUSED(id)
}

void plantedWholeReads(QSqlQuery &query, const QSqlRecord &record, QStandardItemModel &model,
                       const QModelIndex &index)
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
    const QVariant &referenced = query.value(6); // passes
    model.setData(index, query.value(7)); // passes
    QVariantList row;
    row << record.value(0); // passes
    const auto kept = query.value(8); // passes
    const QVariant copiedOfCopy = QVariant(query.value(9).toLongLong()); // passes
    const qint64 cellId = index.data().toLongLong(); // passes
    const qint64 textId = query.value(10).toString().toLongLong(); // passes
    const QString cellShown = index.data().toString().isEmpty() ? QString() : index.data().toString(); // passes
    const QString cellText = index.data().toString(); // passes
    const int venueId = Kalvex::StoredInt::ofCell(index); // passes
    const qint64 itemId = model.item(0)->text().toLongLong(); // passes
    Q_UNUSED(referenced)
    Q_UNUSED(kept)
    Q_UNUSED(copiedOfCopy)
    Q_UNUSED(cellId)
    Q_UNUSED(textId)
    Q_UNUSED(cellShown)
    Q_UNUSED(cellText)
    Q_UNUSED(venueId)
    Q_UNUSED(itemId)
    Q_UNUSED(id)
    Q_UNUSED(name)
    Q_UNUSED(price)
    Q_UNUSED(shown)
    Q_UNUSED(when)
    Q_UNUSED(people)
}
