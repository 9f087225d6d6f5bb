/*
 * Turns a flag word into the list of window steps to carry out, in the table's order rather than
 * by bit value.
 */
#include "mainwindow/BringToFront.h"

namespace vandrel::mainwindow {

std::vector<FrontStep> bringToFrontSteps(int flags)
{
    // 0x1 alone becomes 0x6F, every step but Activate; 0x81 also leaves out RestoreApplication.
    if (flags & 0x1)
        flags = ((flags & 0x80) ? 0x2E : 0x6E) | (flags & 0x91);
    struct Bit {
        int mask;
        FrontStep step;
    };
    static constexpr Bit kOrder[] = {
        {0x40, FrontStep::RestoreApplication}, {0x20, FrontStep::Unminimise}, {0x2, FrontStep::Show},
        {0x8, FrontStep::Foreground},          {0x4, FrontStep::Focus},       {0x10, FrontStep::Activate},
    };
    std::vector<FrontStep> steps;
    for (const Bit &bit : kOrder)
        if (flags & bit.mask)
            steps.push_back(bit.step);
    return steps;
}

} // namespace vandrel::mainwindow
