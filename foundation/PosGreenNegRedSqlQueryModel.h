#pragma once

#include "StoredTimesSqlQueryModel.h"

namespace Kalvex {

// A query model that colours each row's text dark green or red by the sign of the number
// in one column of that row; its times are shown as stored.
class PosGreenNegRedSqlQueryModel : public StoredTimesSqlQueryModel
{
    Q_OBJECT
public:
    explicit PosGreenNegRedSqlQueryModel(int signColumn);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // A column's name is its tool tip too, so a name cut by a narrow column can still be read.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    int signColumn;
};

} // namespace Kalvex
