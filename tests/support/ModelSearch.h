#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>

// The first index, depth first, whose column-0 display text is text, below parent; invalid
// when there is none.
QModelIndex findItemText(const QAbstractItemModel *model, const QString &text,
                         const QModelIndex &parent = {});

// The same for the first index whose column-0 display text begins with start: a row whose text
// a count or a mark may follow.
QModelIndex findItemTextStart(const QAbstractItemModel *model, const QString &start,
                              const QModelIndex &parent = {});

// Each top-level row of the model, its cells' display texts joined by "|", in model order.
QStringList rowTexts(const QAbstractItemModel &model);
