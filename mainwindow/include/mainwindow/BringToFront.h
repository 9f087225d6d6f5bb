// What bringing a window to the front does for a set of flags, in order.
#pragma once

#include <vector>

namespace vandrel::mainwindow {

enum class FrontStep {
    RestoreApplication, // 0x40: the program's window comes back from the task bar
    Unminimise,         // 0x20: the window itself, when minimised
    Show,               // 0x2
    Foreground,         // 0x8: raised and given the foreground
    Focus,              // 0x4
    Activate,           // 0x10
};

// Flag 0x1 stands for 0x6E, or 0x2E with 0x80; bits 0x80, 0x10 and 0x1 are
// kept.
std::vector<FrontStep> bringToFrontSteps(int flags);

} // namespace vandrel::mainwindow
