// Where the tabs of a document tab strip go, without a widget: on one row
// that scrolls sideways, or on as many rows as the strip's width needs.
//
// Rows keep the order of the tabs, the first row at the top: choosing a tab
// never moves the rows, so the tab under the pointer stays where it is, and
// the strip reads in the order of the tabs that Next and Previous Document
// follow. Tabs keep the width their caption needs on every row.
#pragma once

#include <vector>

namespace vandrel::mainwindow {

// One tab's place in the strip's content (before any scrolling).
struct TabBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int row = -1;       // -1: the tab is hidden and has no place
    bool shown() const { return row >= 0; }
    int right() const { return x + width; } // one past the last pixel
};

struct TabRows {
    std::vector<TabBox> boxes; // one per tab, in the order of the tabs
    int rows = 1;              // at least one, also for a strip without tabs
    int contentWidth = 0;      // the right edge of the longest row
    int height = 0;            // rows × the row height
};

// widths: each tab's width, negative for a hidden tab. On several rows
// (multiLine) a tab that does not fit in what is left of its row starts the
// next row; a tab wider than the whole strip takes a row of its own, cut to
// the strip's width. On one row the tabs follow each other however wide.
TabRows layoutTabRows(const std::vector<int> &widths, int rowHeight, int availableWidth, bool multiLine);

// Scrolling of the one-row strip: the content's x that shows at the strip's
// left edge, for a view `viewWidth` wide over content `contentWidth` wide.

// An offset kept between 0 and the last offset that still fills the view.
int clampScrollOffset(int offset, int viewWidth, int contentWidth);
// The nearest offset that shows the content from left to right whole (its
// left edge first when it is wider than the view).
int scrollToShow(int offset, int left, int right, int viewWidth, int contentWidth);
// The offset after a click on a scroll button: backwards, the last tab cut
// at the left edge shows whole at that edge; forwards, the first tab cut at
// the right edge shows whole at that edge.
int scrollStep(const std::vector<TabBox> &boxes, int offset, int viewWidth, int contentWidth, bool forward);

} // namespace vandrel::mainwindow
