#pragma once

#include <QSqlQueryModel>

namespace Kalvex {

// A query model whose DATETIME cells show the date and time stored. The QMYSQL driver makes
// each such value a local time of this computer: one that falls in the hour this computer's
// clock skips is no valid local time, and a view would show it empty. That value is handed
// on with its stored date and time on a fixed clock (UTC, which skips no hour); every other
// value is handed on as the driver made it.
class StoredTimesSqlQueryModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    explicit StoredTimesSqlQueryModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

} // namespace Kalvex
