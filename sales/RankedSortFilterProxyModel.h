#pragma once

#include <QSortFilterProxyModel>

// A sort and filter proxy whose vertical header numbers the rows as shown, 1 at the top, so
// that a sorted sales table reads as a ranking.
class RankedSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit RankedSortFilterProxyModel(QObject *parent);
    ~RankedSortFilterProxyModel() override;

    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
};
