#include "StoredTimesSqlQueryModel.h"

#include "WallClock.h"

#include <QDateTime>

namespace Kalvex {

StoredTimesSqlQueryModel::StoredTimesSqlQueryModel(QObject *parent)
    : QSqlQueryModel(parent)
{
}

QVariant StoredTimesSqlQueryModel::data(const QModelIndex &index, int role) const
{
    const QVariant value = QSqlQueryModel::data(index, role);
    if (value.userType() != QMetaType::QDateTime)
        return value;
    const QDateTime stored = value.toDateTime();
    // Ordinary times stay as they were, so what views, prints and exports make of them is
    // unchanged.
    if (stored.isValid() || !stored.date().isValid() || !stored.time().isValid())
        return value;
    return WallClock::sameFields(stored, WallClock::Utc);
}

} // namespace Kalvex
