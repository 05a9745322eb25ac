#pragma once

#include <QAbstractItemModel>
#include <QPointer>
#include <QSortFilterProxyModel>

// A sorting proxy that hands a separate header model to a HierarchicalHeaderView (through
// role 256 of any index) and sorts currency amounts, grouped numbers and e-mail addresses
// by what they mean.
class ProxyModelWithHeaderModels : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    // The role whose data on the root index carries the header model.
    static constexpr int HeaderModelRole = Qt::UserRole;

    explicit ProxyModelWithHeaderModels(QObject *parent = nullptr);

    void setHorizontalHeaderModel(QAbstractItemModel *headerModel);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    QPointer<QAbstractItemModel> horizontalHeaderModel;
};
