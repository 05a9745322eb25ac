/*
 * Converts database values to int and reports columns whose type is 64 bits wide. The check goes
 * by the column's type, not by the number, so even a small value in a wide column is recorded. A
 * fault changes nothing for the caller, who still gets the converted number. Faults gather in one
 * list for the whole process, guarded by a mutex.
 */
#include "StoredInt.h"

#include <QAbstractProxyModel>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace Kalvex {

namespace {

const int MaxStatementLength = 240;

QMutex faultsMutex;
QStringList seenFaults;

bool isWide(int type)
{
    return type == QMetaType::LongLong || type == QMetaType::ULongLong;
}

// Other drivers (SQLite's) hand every whole number over in 64 bits, whatever the column.
bool sendsWidths(const QSqlDriver *driver)
{
    return driver && driver->dbmsType() == QSqlDriver::MySqlServer;
}

} // namespace

int StoredInt::of(const QSqlQuery &query, int column)
{
    checkWidth(query, column);
    return query.value(column).toInt();
}

int StoredInt::ofCell(const QModelIndex &index, int role)
{
    checkCellWidth(index);
    return index.data(role).toInt();
}

QStringList StoredInt::takeFaults()
{
    const QMutexLocker lock(&faultsMutex);
    QStringList taken;
    // The swap leaves the list empty, so a fault seen again after this is recorded and logged
    // anew.
    taken.swap(seenFaults);
    return taken;
}

void StoredInt::checkWidth(const QSqlQuery &query, int column)
{
    if (!sendsWidths(query.driver()) || !isWide(query.value(column).userType()))
        return;
    recordFault(query.record().fieldName(column), column, query.lastQuery());
}

void StoredInt::checkCellWidth(const QModelIndex &index)
{
    QModelIndex source = index;
    // Proxies can be stacked, so the index is mapped down until its model is no longer a proxy.
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(source.model()))
        source = proxy->mapToSource(source);
    const auto *queryModel = qobject_cast<const QSqlQueryModel *>(source.model());
    if (!queryModel)
        return;
    const QSqlQuery query = queryModel->query();
    // The column's own width, as the server described it: a model may show it as text.
    const QSqlField field = queryModel->record().field(source.column());
    if (!sendsWidths(query.driver()) || !isWide(int(field.type())))
        return;
    recordFault(field.name(), source.column(), query.lastQuery());
}

void StoredInt::recordFault(const QString &columnName, int column, const QString &statement)
{
    // The statement's beginning names it; a union of every venue's tables runs long.
    QString named = statement.simplified();
    // Faults are told apart by their text, so two statements that share this beginning and the
    // column count as one.
    if (named.size() > MaxStatementLength)
        named = named.left(MaxStatementLength) + QStringLiteral("...");
    const QString fault =
        QStringLiteral("the 64-bit column %1 (%2) of \"%3\" read into 32 bits").arg(columnName).arg(column).arg(named);
    {
        // The lock covers the check and the insertion together, so two threads cannot both add the
        // same fault. It is released before logging, which keeps a message handler from running
        // under it.
        const QMutexLocker lock(&faultsMutex);
        if (seenFaults.contains(fault))
            return;
        seenFaults << fault;
    }
    qWarning().noquote() << fault;
}

} // namespace Kalvex
