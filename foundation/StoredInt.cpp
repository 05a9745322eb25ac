#include "StoredInt.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlQuery>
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

} // namespace

int StoredInt::of(const QSqlQuery &query, int column)
{
    checkWidth(query, column);
    return query.value(column).toInt();
}

QStringList StoredInt::takeFaults()
{
    const QMutexLocker lock(&faultsMutex);
    QStringList taken;
    taken.swap(seenFaults);
    return taken;
}

void StoredInt::checkWidth(const QSqlQuery &query, int column)
{
    // Other drivers (SQLite's) hand every whole number over in 64 bits, whatever the column.
    const QSqlDriver *driver = query.driver();
    if (!driver || driver->dbmsType() != QSqlDriver::MySqlServer || !isWide(query.value(column).userType()))
        return;
    // The statement's beginning names it; a union of every venue's tables runs long.
    QString statement = query.lastQuery().simplified();
    if (statement.size() > MaxStatementLength)
        statement = statement.left(MaxStatementLength) + QStringLiteral("...");
    const QString fault = QStringLiteral("the 64-bit column %1 (%2) of \"%3\" read into 32 bits")
                              .arg(query.record().fieldName(column))
                              .arg(column)
                              .arg(statement);
    {
        const QMutexLocker lock(&faultsMutex);
        if (seenFaults.contains(fault))
            return;
        seenFaults << fault;
    }
    qWarning().noquote() << fault;
}

} // namespace Kalvex
