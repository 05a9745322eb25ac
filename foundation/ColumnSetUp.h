#pragma once

#include <functional>

class QAbstractItemView;

namespace Kalvex {

// Runs a view's column set-up (hidden columns, widths, moved sections) once its model has
// columns: at once where it has them, else at the read that first brings them. A view forgets
// the set-up of columns it does not have, so a dialog whose first read failed would otherwise
// show, once a read works, columns that a fresh dialog hides.
void setUpColumnsWhenRead(QAbstractItemView *view, const std::function<void()> &setUp);

} // namespace Kalvex
