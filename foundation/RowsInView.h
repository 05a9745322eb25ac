#pragma once

class QAbstractItemView;

namespace Kalvex {

// Keeps an item view high enough for a few rows under its header, so that a low window or a
// crowded layout never squeezes a list down to one line.
class RowsInView
{
public:
    static void keepAtLeast(QAbstractItemView *view, int rows);
};

} // namespace Kalvex
