#include "ColumnSetUp.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QList>
#include <QMetaObject>

#include <memory>

namespace Kalvex {

void setUpColumnsWhenRead(QAbstractItemView *view, const std::function<void()> &setUp)
{
    QAbstractItemModel *model = view->model();
    if (!model || model->columnCount() > 0) {
        setUp();
        return;
    }
    // The columns come with a reset (a query set), as columns inserted (the first row of an
    // item model) or with a new layout; the first of them with columns sets them up, once.
    auto waits = std::make_shared<QList<QMetaObject::Connection>>();
    const auto setUpOnce = [model, setUp, waits] {
        if (waits->isEmpty() || model->columnCount() == 0)
            return;
        for (const QMetaObject::Connection &wait : qAsConst(*waits))
            QObject::disconnect(wait);
        waits->clear();
        setUp();
    };
    *waits << QObject::connect(model, &QAbstractItemModel::modelReset, view, setUpOnce)
           << QObject::connect(model, &QAbstractItemModel::columnsInserted, view, setUpOnce)
           << QObject::connect(model, &QAbstractItemModel::layoutChanged, view, setUpOnce);
}

} // namespace Kalvex
