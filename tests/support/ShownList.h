#pragma once

#include <QStringList>

class QAbstractItemView;

// What a list shows of its data, read as a user reads it, a line each: "columns: " with the
// headers of the columns shown, in the order shown (hidden ones left out), then each row's
// cells in those columns, a tree's child rows indented below their row. Two lists that show the
// same give the same lines.
QStringList shownListLines(QAbstractItemView *view);
