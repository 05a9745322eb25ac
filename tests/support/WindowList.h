#pragma once

// Qt keeps a list of every window, the platform plugin a record of each window it made for
// one (by which its events find it), and Qt pointers to the window with the focus and those
// under and pressed by the mouse, for as long as the application lives: a window of the
// program's that is lost stays reachable through them, and so does all it holds, so a leak
// check that runs while the application lives would not report it. cut() gives up the platform
// windows of the windows listed, empties the list and clears the pointers; a window still in
// use is held by its owner (a widget, a fixture) as well.
class WindowList
{
public:
    // Call once the tests have run, before the leak check, while the application lives; no
    // window is shown or used after it.
    static void cut();
};
