#pragma once

class QAbstractItemView;

namespace Kalvex {

// Keeps an item view tall enough to show a number of whole rows under its header at the
// current font, so that a layout short of room cannot squeeze a table to a single line.
class ViewRowsShown
{
public:
    // Rows a table shows at least, so that a user can compare and pick.
    static constexpr int Several = 3;

    // Whether the rows keep their room under a horizontal scroll bar that comes only when the
    // columns outgrow the view (lists with many columns), or give it up then, as in any table.
    enum class ScrollBarRoom { OnlyWhenAlwaysShown, WhenColumnsOutgrow };

    // The height the view needs for that many rows: its header, its frame and the horizontal
    // scroll bar as asked.
    static int heightFor(const QAbstractItemView *view, int rows,
                         ScrollBarRoom scrollBar = ScrollBarRoom::OnlyWhenAlwaysShown);
    // Makes that height the view's minimum (never lowering a larger minimum), and its maximum
    // too when the maximum was below it.
    static void ensure(QAbstractItemView *view, int rows,
                       ScrollBarRoom scrollBar = ScrollBarRoom::OnlyWhenAlwaysShown);
};

} // namespace Kalvex
