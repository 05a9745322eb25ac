#pragma once

#include <QAbstractItemModel>
#include <QString>

// The first index, depth first, whose column-0 display text is text, below parent; invalid
// when there is none.
QModelIndex findItemText(const QAbstractItemModel *model, const QString &text,
                         const QModelIndex &parent = {});
