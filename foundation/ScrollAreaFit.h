#pragma once

class QScrollArea;

namespace Kalvex {

// Lets a form scroll up and down inside a dialog that fits a small screen, while sideways it
// keeps the width its contents need, so that no row of the form is squeezed or scrolled.
class ScrollAreaFit
{
public:
    // Makes the area at least as wide as its contents' minimum and a vertical scroll bar.
    static void keepContentsWidth(QScrollArea *area);
};

} // namespace Kalvex
