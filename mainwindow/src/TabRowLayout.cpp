/*
 * Works out where tabs go in a strip, in one scrolling row or wrapped over several, and how far a
 * single row is scrolled. It is plain arithmetic on pixel values without widgets or stored state.
 * layoutTabRows yields the boxes and content width that the scroll functions take, and each
 * computed offset passes through clampScrollOffset.
 */
#include "mainwindow/TabRowLayout.h"

#include <algorithm>

namespace vandrel::mainwindow {

// A negative width marks a tab that takes no room; its box keeps its defaults, so indices still
// match widths. Widths 60, 50, 30 in a room of 100 wrap before the second (60 + 50 > 100), giving
// two rows and a content width of 80. No tabs still give one row.
TabRows layoutTabRows(const std::vector<int> &widths, int rowHeight, int availableWidth, bool multiLine)
{
    TabRows out;
    out.boxes.resize(widths.size());
    const int room = std::max(1, availableWidth);
    int x = 0;
    int row = 0;
    bool rowTaken = false;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        int width = widths[i];
        if (width < 0)
            continue;
        if (multiLine) {
            width = std::min(width, room);
            if (rowTaken && x + width > room) {
                ++row;
                x = 0;
            }
        }
        out.boxes[i] = TabBox{x, row * rowHeight, width, rowHeight, row};
        x += width;
        rowTaken = true;
        out.contentWidth = std::max(out.contentWidth, x);
    }
    out.rows = row + 1;
    out.height = out.rows * rowHeight;
    return out;
}

// The outer max comes last so that content narrower than the view, where the difference is
// negative, gives 0.
int clampScrollOffset(int offset, int viewWidth, int contentWidth)
{
    return std::max(0, std::min(offset, contentWidth - viewWidth));
}

// Moves as little as needed: a tab at 90 to 150 in a view of 100 at offset 0 gives offset 50. A
// tab wider than the view is aligned at its left edge.
int scrollToShow(int offset, int left, int right, int viewWidth, int contentWidth)
{
    if (contentWidth <= viewWidth)
        return 0;
    if (left < offset || right - left > viewWidth)
        offset = left;
    else if (right > offset + viewWidth)
        offset = right - viewWidth;
    return clampScrollOffset(offset, viewWidth, contentWidth);
}

// Going forward, box.x > offset passes over an overlong tab already at the left edge, which would
// otherwise hold the scrolling in place.
int scrollStep(const std::vector<TabBox> &boxes, int offset, int viewWidth, int contentWidth, bool forward)
{
    offset = clampScrollOffset(offset, viewWidth, contentWidth);
    if (forward) {
        for (const TabBox &box : boxes)
            if (box.shown() && box.right() > offset + viewWidth && box.x > offset)
                return scrollToShow(offset, box.x, box.right(), viewWidth, contentWidth);
    } else {
        for (auto box = boxes.rbegin(); box != boxes.rend(); ++box)
            if (box->shown() && box->x < offset)
                return scrollToShow(offset, box->x, box->right(), viewWidth, contentWidth);
    }
    return offset;
}

} // namespace vandrel::mainwindow
