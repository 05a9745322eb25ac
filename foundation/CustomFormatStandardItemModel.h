#pragma once

#include <QMultiMap>
#include <QStandardItemModel>
#include <QVariant>

namespace Kalvex {

// A standard item model whose owner decides at display time how a column looks: every value
// passes through formatter functions registered per column, or for every column under -1.
class CustomFormatStandardItemModel : public QStandardItemModel
{
    Q_OBJECT
public:
    // Takes the value so far, the cell, the role and a handled flag that the formatter clears
    // on entry and sets when it dealt with the role; returns the (possibly new) value.
    using Formatter = QVariant (*)(const QVariant &value, const QModelIndex &index, int role,
                                   bool *handled);

    // The column that stands for every column.
    static constexpr int AllColumns = -1;

    CustomFormatStandardItemModel();

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Column (or AllColumns) to formatters; a key may hold several. The most recently added
    // formatter of a key runs first.
    QMultiMap<int, Formatter> formatters;
};

} // namespace Kalvex
