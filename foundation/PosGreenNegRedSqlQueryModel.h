#pragma once

#include <QSqlQueryModel>

namespace Kalvex {

// A query model that colours each row's text dark green or red by the sign of the number
// in one column of that row.
class PosGreenNegRedSqlQueryModel : public QSqlQueryModel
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
