// Where a document tab strip puts its tabs, without a widget: the rows of a
// multi-line strip and the scrolling of a one-row strip.
#include "mainwindow/TabRowLayout.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace vandrel::mainwindow;

namespace {

// "x,y,w" per tab (row order shows in y), "-" for a hidden one, then the
// number of rows, the content width and the height.
std::string shown(const TabRows &rows)
{
    std::ostringstream out;
    for (const TabBox &box : rows.boxes) {
        if (box.shown())
            out << box.x << ',' << box.y << ',' << box.width << ' ';
        else
            out << "- ";
    }
    out << "| " << rows.rows << " rows " << rows.contentWidth << " wide " << rows.height << " high";
    return out.str();
}

TEST(TabRowLayout, TabsWrapOntoRowsInTheirOrderOrStayOnOneRow)
{
    struct Case {
        const char *what;
        std::vector<int> widths;
        int available;
        bool multiLine;
        const char *expected;
    };
    const Case cases[] = {
        {"all fit on one row", {30, 40, 20}, 100, true, "0,0,30 30,0,40 70,0,20 | 1 rows 90 wide 20 high"},
        {"a tab that ends exactly at the edge stays", {60, 40, 10}, 100, true,
         "0,0,60 60,0,40 0,20,10 | 2 rows 100 wide 40 high"},
        {"the tab that does not fit starts the next row", {60, 50, 50, 90}, 100, true,
         "0,0,60 0,20,50 50,20,50 0,40,90 | 3 rows 100 wide 60 high"},
        {"a tab wider than the strip takes a row of its own, cut", {30, 250, 30}, 100, true,
         "0,0,30 0,20,100 0,40,30 | 3 rows 100 wide 60 high"},
        {"hidden tabs take no room", {60, -1, 40, 10}, 100, true, "0,0,60 - 60,0,40 0,20,10 | 2 rows 100 wide 40 high"},
        {"a strip without tabs keeps one row", {}, 100, true, "| 1 rows 0 wide 20 high"},
        {"a strip of no width puts one tab on each row", {30, 30}, 0, true, "0,0,1 0,20,1 | 2 rows 1 wide 40 high"},
        {"one row however wide", {60, 50, 50, 90}, 100, false,
         "0,0,60 60,0,50 110,0,50 160,0,90 | 1 rows 250 wide 20 high"},
        {"one row skips hidden tabs", {60, -1, 50}, 100, false, "0,0,60 - 60,0,50 | 1 rows 110 wide 20 high"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shown(layoutTabRows(c.widths, 20, c.available, c.multiLine)), c.expected) << c.what;
}

TEST(TabRowLayout, ScrollingShowsTheTabAskedForWholeAndNeverPastTheEnds)
{
    struct Case {
        const char *what;
        int offset, left, right, view, content, expected;
    };
    const Case cases[] = {
        {"everything fits: no scrolling", 40, 10, 50, 300, 200, 0},
        {"a tab already whole stays", 40, 60, 100, 100, 400, 40},
        {"a tab cut at the right edge ends at it", 0, 80, 130, 100, 400, 30},
        {"a tab cut at the left edge starts at it", 200, 150, 190, 100, 400, 150},
        {"a tab wider than the view shows its start", 0, 120, 260, 100, 400, 120},
        {"never past the end of the content", 0, 380, 400, 100, 400, 300},
        {"never before the start", -30, 0, 20, 100, 400, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(scrollToShow(c.offset, c.left, c.right, c.view, c.content), c.expected) << c.what;
    EXPECT_EQ(clampScrollOffset(500, 100, 400), 300);
    EXPECT_EQ(clampScrollOffset(-5, 100, 400), 0);
    EXPECT_EQ(clampScrollOffset(50, 100, 80), 0);
}

TEST(TabRowLayout, TheScrollButtonsStepOneTabAtATime)
{
    // Five tabs of 60 on one row, a view of 100.
    const TabRows rows = layoutTabRows({60, 60, 60, 60, 60}, 20, 100, false);
    struct Case {
        int offset;
        bool forward;
        int expected;
    };
    const Case cases[] = {
        {0, true, 20},    // the second tab, cut at the right, ends at the edge
        {20, true, 80},   // then the third
        {200, true, 200}, // at the end: nothing more
        {200, false, 180}, // back: the fourth tab, cut at the left, starts at the edge
        {180, false, 120},
        {0, false, 0},    // at the start: nothing more
    };
    for (const Case &c : cases)
        EXPECT_EQ(scrollStep(rows.boxes, c.offset, 100, rows.contentWidth, c.forward), c.expected)
            << c.offset << (c.forward ? " forward" : " back");
}

} // namespace
