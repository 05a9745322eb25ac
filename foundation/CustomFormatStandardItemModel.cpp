#include "CustomFormatStandardItemModel.h"

namespace Kalvex {

CustomFormatStandardItemModel::CustomFormatStandardItemModel()
    : QStandardItemModel(nullptr)
{
}

QVariant CustomFormatStandardItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    QVariant value = QStandardItemModel::data(index, role);
    if (formatters.isEmpty())
        return value;
    bool handled = false;
    const auto end = formatters.constEnd();
    // Entries of one key run from the most recently inserted to the first, each taking the
    // value the one before returned.
    auto it = formatters.constFind(index.column());
    if (it != end) {
        for (const int column = it.key(); it != end && it.key() == column; ++it)
            value = it.value()(value, index, role, &handled);
        if (handled)
            return value;
    }
    for (it = formatters.constFind(AllColumns); it != end && it.key() == AllColumns; ++it)
        value = it.value()(value, index, role, &handled);
    return value;
}

} // namespace Kalvex
