// Placement arithmetic as tables: restoring a stored list (with the density
// rescale of a maximised window), saving it back, the desktop clamp, the
// default window size and the density scaling.
#include "core/WindowPlacement.h"

#include "foundation/StrStoreExW.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vandrel::placement;

namespace {

// The values are left, top, width, height, a flag and the density at saving; the last two may be
// absent. `bounds` is compared only when `ok` is set, and `normal` only when `maximise` is.
struct RestoreCase {
    std::string name;
    std::vector<int> values;
    int ppi;
    bool ok;
    bool setBounds;
    QRect bounds;
    bool maximise;
    QRect normal;
};

// Takes the right and bottom edges as left + width and top + height. QRect built from two corner
// points counts the second as inside and would come out one larger each way.
QRect edges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

TEST(Placement, RestoreTable)
{
    // A maximised window's rectangle is scaled by its edges, each multiplied by now/saved and
    // truncated. From 144 to 96 the bottom is (101 + 601) * 96 / 144 = 468; scaling top and height
    // apart would give 67 + 400 = 467. The lowest bit of the fifth value decides: 1 and 3 mean
    // maximised, 0 and 2 do not. A width or height of zero or less still restores, but without
    // setting the bounds.
    const std::vector<RestoreCase> cases = {
        {"three values restore nothing", {100, 100, 800}, 96, false, false, {}, false, {}},
        {"empty list", {}, 96, false, false, {}, false, {}},
        {"four values: bounds only", {10, 20, 300, 200}, 96, true, true, QRect(10, 20, 300, 200), false, {}},
        {"zero width keeps the size", {10, 20, 0, 200}, 96, true, false, QRect(10, 20, 0, 200), false, {}},
        {"negative height keeps the size", {10, 20, 300, -5}, 96, true, false, QRect(10, 20, 300, -5), false, {}},
        {"maximised, same density", {100, 100, 800, 600, 1, 96}, 96, true, true, QRect(100, 100, 800, 600), true,
         edges(100, 100, 900, 700)},
        {"maximised, saved at 96, now 120", {100, 100, 800, 600, 1, 96}, 120, true, true, QRect(100, 100, 800, 600),
         true, edges(125, 125, 1125, 875)},
        {"maximised, saved at 144, now 96: truncated", {101, 101, 801, 601, 1, 144}, 96, true, true,
         QRect(101, 101, 801, 601), true, edges(67, 67, 601, 468)},
        {"maximised without a stored density", {100, 100, 800, 600, 1}, 120, true, true, QRect(100, 100, 800, 600),
         true, edges(100, 100, 900, 700)},
        {"stored density 0 leaves the ratio 1", {100, 100, 800, 600, 1, 0}, 120, true, true,
         QRect(100, 100, 800, 600), true, edges(100, 100, 900, 700)},
        {"negative stored density leaves the ratio 1", {100, 100, 800, 600, 3, -96}, 144, true, true,
         QRect(100, 100, 800, 600), true, edges(100, 100, 900, 700)},
        {"value 4 even: not maximised", {100, 100, 800, 600, 2, 96}, 120, true, true, QRect(100, 100, 800, 600),
         false, {}},
        {"normal window is not rescaled", {100, 100, 800, 600, 0, 96}, 192, true, true, QRect(100, 100, 800, 600),
         false, {}},
    };
    for (const RestoreCase &c : cases) {
        SCOPED_TRACE(c.name);
        const RestorePlan plan = planRestore(c.values, c.ppi);
        EXPECT_EQ(plan.ok, c.ok);
        EXPECT_EQ(plan.setBounds, c.setBounds);
        // A failed plan promises nothing about its bounds, so they are not compared.
        if (c.ok) {
            EXPECT_EQ(plan.bounds, c.bounds);
        }
        EXPECT_EQ(plan.maximise, c.maximise);
        if (c.maximise) {
            EXPECT_EQ(plan.normalRect, c.normal);
        }
    }
}

TEST(Placement, SaveTable)
{
    struct Case {
        std::string name;
        std::vector<int> existing;
        WindowShow show;
        bool keepPosition;
        std::vector<int> expected;
    };
    // The two rectangles share no number, so each expected list shows which of them was the
    // source.
    const QRect geometry(30, 40, 500, 300);
    const QRect normal(5, 6, 700, 400);
    // Keeping the position takes 1, 2 from the stored list and the size 500, 300 from the
    // geometry. Minimised leaves the first four values alone but still clears the flag and stores
    // the present density.
    const std::vector<Case> cases = {
        {"normal into an empty list", {}, WindowShow::Normal, false, {30, 40, 500, 300, 0, 96}},
        {"normal keeping the stored position", {1, 2, 3, 4, 1, 120}, WindowShow::Normal, true,
         {1, 2, 500, 300, 0, 96}},
        {"maximised takes the normal rectangle", {1, 2, 3, 4}, WindowShow::Maximised, false,
         {5, 6, 700, 400, 1, 96}},
        {"minimised keeps values 0-3", {1, 2, 3, 4, 1, 120}, WindowShow::Minimised, false, {1, 2, 3, 4, 0, 96}},
        {"values past six are kept", {1, 2, 3, 4, 0, 96, 77}, WindowShow::Normal, false,
         {30, 40, 500, 300, 0, 96, 77}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(savedValues(c.existing, c.show, geometry, normal, 96, c.keepPosition), c.expected);
    }
}

TEST(Placement, ClampToDesktopTable)
{
    struct Case {
        std::string name;
        QRect desktop;
        int left, top, width, height;
        bool changed;
        int newLeft, newTop;
    };
    const QRect screen(0, 0, 1280, 1024);
    // Spans x from -1920 to 1280, so negative positions can be on the desktop and the left limit
    // is not simply 0.
    const QRect twoMonitors(-1920, 0, 3200, 1080);
    // A left of right - 50 or more moves the window to right - width: 1230 gives 1280 - 400 = 880,
    // while 1229 stays although the window then runs off the edge. The bottom works alike, 1024 -
    // 300 = 724. That result is not clamped again, so a window 1200 high ends at 1024 - 1200 =
    // -176.
    const std::vector<Case> cases = {
        {"inside", screen, 100, 100, 400, 300, false, 100, 100},
        {"above the top", screen, 100, -20, 400, 300, true, 100, 0},
        {"left of the left edge", screen, -5, 100, 400, 300, true, 0, 100},
        {"left at right - 30 meets the right edge", screen, 1250, 100, 400, 300, true, 880, 100},
        {"left exactly at right - 50", screen, 1230, 100, 400, 300, true, 880, 100},
        {"left at right - 51 stays", screen, 1229, 100, 400, 300, false, 1229, 100},
        {"top within 50 of the bottom", screen, 100, 980, 400, 300, true, 100, 724},
        {"below the desktop", screen, 100, 5000, 400, 300, true, 100, 724},
        {"taller than the desktop goes above it", screen, 100, 1000, 400, 1200, true, 100, -176},
        {"both corners", screen, -10, -10, 400, 300, true, 0, 0},
        {"second monitor on the left is on the desktop", twoMonitors, -1800, 50, 400, 300, false, -1800, 50},
        {"left of both monitors", twoMonitors, -2000, 50, 400, 300, true, -1920, 50},
        {"offset desktop top", QRect(0, 30, 1280, 994), 10, 10, 400, 300, true, 10, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Copies, because clampToDesktop changes the position in place and the cases are const.
        int left = c.left, top = c.top;
        EXPECT_EQ(clampToDesktop(left, top, c.width, c.height, c.desktop), c.changed);
        EXPECT_EQ(left, c.newLeft);
        EXPECT_EQ(top, c.newTop);
    }
}

// Both limits must be met for the large size: 1279 x 1200 fails on the width alone and 1280 x 1024
// on the height alone.
TEST(Placement, DefaultWindowSize)
{
    EXPECT_EQ(defaultWindowSize(QSize(1280, 1050)), QSize(850, 650));
    EXPECT_EQ(defaultWindowSize(QSize(1920, 1080)), QSize(850, 650));
    EXPECT_EQ(defaultWindowSize(QSize(1279, 1200)), QSize(750, 442));
    EXPECT_EQ(defaultWindowSize(QSize(1280, 1024)), QSize(750, 442)); // xvfb-run's screen
    EXPECT_EQ(defaultWindowSize(QSize(800, 800)), QSize(750, 442));   // offscreen
}

TEST(Placement, DensityScaling)
{
    struct Case {
        int pixels, ppi, expected;
    };
    // The result is pixels * ppi / 96, cut toward zero: 9 at 144 is 13.5 and gives 13, and -9
    // gives -13 and not -14.
    for (const Case &c : std::vector<Case>{{9, 144, 13}, {9, 96, 9}, {5, 120, 6}, {2, 192, 4}, {-9, 144, -13},
                                           {0, 144, 0}, {100, 72, 75}}) {
        SCOPED_TRACE(std::to_string(c.pixels) + " at " + std::to_string(c.ppi));
        EXPECT_EQ(scaleForDpi(c.pixels, c.ppi), c.expected);
    }
    EXPECT_EQ(programPpi(96.0), 96);
    // A fractional density is rounded to the nearest whole number, and zero falls back to 96, the
    // density at which nothing is scaled.
    EXPECT_EQ(programPpi(119.6), 120);
    EXPECT_EQ(programPpi(0.0), 96);
}

TEST(Placement, StoredTextTable)
{
    struct Case {
        std::string name;
        const char16_t *text;
        bool ok;
        QRect bounds;
        bool maximise;
        QRect normal; // at 120 ppi
    };
    // The text is a form number, the count of values and then the values, with a comma after each,
    // the last included. A text that breaks this restores nothing, as does one with fewer than
    // four values.
    const std::vector<Case> cases = {
        {"maximised, saved at 96", u"1,6,100,100,800,600,1,96,", true, QRect(100, 100, 800, 600), true,
         edges(125, 125, 1125, 875)},
        {"normal with negative position", u"1,6,-8,-4,640,480,0,96,", true, QRect(-8, -4, 640, 480), false, {}},
        {"four values", u"1,4,1,2,3,4,", true, QRect(1, 2, 3, 4), false, {}},
        {"three values", u"1,3,1,2,3,", false, {}, false, {}},
        {"count larger than the values", u"1,5,1,2,3,4,", false, {}, false, {}},
        {"another form number", u"2,4,1,2,3,4,", false, {}, false, {}},
        {"no final comma", u"1,4,1,2,3,4", false, {}, false, {}},
        {"words", u"left,top,width,height", false, {}, false, {}},
        {"empty", u"", false, {}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StrStoreExW text;
        text.setString(c.text);
        // Read at 120, so the first row, saved at 96, comes out with its edges scaled by 1.25.
        const RestorePlan plan = planRestore(valuesOfText(text), 120);
        EXPECT_EQ(plan.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(plan.bounds, c.bounds);
            EXPECT_EQ(plan.maximise, c.maximise);
        }
        if (c.maximise) {
            EXPECT_EQ(plan.normalRect, c.normal);
        }
        if (c.ok) {
            // Writing the parsed values back must give the same text, final comma included. Failed
            // texts are left out, since they need not yield values to write.
            StrStoreExW again;
            setText(again, valuesOfText(text));
            EXPECT_EQ(again.toQString(), text.toQString());
        }
    }
}
