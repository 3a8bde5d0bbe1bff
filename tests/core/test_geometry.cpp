/*
 * Checks the arithmetic that decides where a window may stand: whether it lies wholly on the
 * monitors, where it goes if it does not, where a span ends, and whether a point is still within
 * the drag distance of a press. Tables pair small monitor layouts with expected answers, and
 * several cases sit at the ends of the int range, where a plain sum or difference would overflow.
 * The last test sweeps a grid of positions and checks rules that must hold for each of them.
 */
#include "core/geometry.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace kelvo {
namespace {

// Right and bottom are the first column and row outside the window: x 875 with width 150 ends at
// 1025, one column too far for a monitor 1024 wide. The sums are plain ints, so cases at the ends
// of the range write out their Rect instead.
Rect sized(int x, int y, int width, int height) { return Rect{x, y, x + width, y + height}; }

TEST(WhollyOnMonitors, EveryPixelOnOneMonitorOrAnother) {
    // The first rectangle is the whole monitor, the second its work area, here 28 rows shorter for
    // a taskbar at the bottom.
    const Monitor primary{Rect{0, 0, 1024, 768}, Rect{0, 0, 1024, 740}};
    const Monitor rightSmall{Rect{1024, 0, 1664, 480}, Rect{1024, 0, 1664, 480}};
    const Monitor leftSmall{Rect{-640, 0, 0, 480}, Rect{-640, 0, 0, 480}};
    const Monitor below{Rect{0, 768, 1024, 1536}, Rect{0, 768, 1024, 1536}};
    // Two monitors showing the same picture.
    const Monitor mirror{Rect{0, 0, 800, 600}, Rect{0, 0, 800, 600}};
    struct Case {
        const char* what;
        Rect window;
        std::vector<Monitor> monitors;
        bool expected;
    };
    // Monitors may cover a window together: from x 950, 74 columns lie on the primary and 76 on
    // the right one. From y 450 the window ends at 515, below the small monitor's 480, so part of
    // it is on neither. Mirrored monitors overlap, and pixels that lie on both must not upset the
    // answer.
    const std::vector<Case> cases = {
        {"inside", sized(100, 100, 150, 65), {primary}, true},
        {"filling the monitor", sized(0, 0, 1024, 768), {primary}, true},
        {"over the taskbar, still on the monitor", sized(100, 703, 150, 65), {primary}, true},
        {"one column off the right", sized(875, 100, 150, 65), {primary}, false},
        {"one row off the top", sized(100, -1, 150, 65), {primary}, false},
        {"one pixel left on the monitor", sized(1023, 200, 150, 65), {primary}, false},
        {"across two side by side", sized(950, 100, 150, 65), {primary, rightSmall}, true},
        {"across two, the order turned", sized(950, 100, 150, 65), {rightSmall, primary}, true},
        {"across two, below the smaller one", sized(950, 450, 150, 65), {primary, rightSmall}, false},
        {"under the smaller one only", sized(1300, 450, 150, 65), {primary, rightSmall}, false},
        {"on the smaller one, at its bottom", sized(1300, 415, 150, 65), {primary, rightSmall}, true},
        {"on a monitor left of the primary", sized(-400, 10, 150, 65), {primary, leftSmall}, true},
        {"across the primary and one below it", sized(300, 740, 150, 65), {primary, below}, true},
        {"the corner of four cells, one missing", sized(1000, 450, 150, 65), {primary, rightSmall, below}, false},
        {"on two mirrored monitors", sized(700, 500, 150, 65), {primary, mirror}, true},
        {"on no monitor", sized(3000, 3000, 150, 65), {primary}, false},
        {"no monitors", sized(100, 100, 150, 65), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(whollyOnMonitors(c.window, c.monitors), c.expected);
    }
}

// A window already wholly on the monitors keeps its place, even over a taskbar. Any other is moved
// on each axis only as far as needed: x 1023 with width 150 becomes 1024 - 150 = 874, while y 200
// stays.
TEST(PlaceOnSomeMonitor, KeepsAWindowWhollyOnTheMonitorsAndMovesAnyOtherTheLeastIntoTheWorkArea) {
    const Monitor primary{Rect{0, 0, 1024, 768}, Rect{0, 0, 1024, 740}};
    const Monitor rightSmall{Rect{1024, 0, 1664, 480}, Rect{1024, 0, 1664, 450}};
    const Monitor leftOfPrimary{Rect{-1280, 0, 0, 1024}, Rect{-1280, 0, 0, 994}};
    const Monitor abovePrimary{Rect{0, -900, 1600, 0}, Rect{0, -900, 1600, 0}};
    // A work area that does not start at 0, so a window off the top must land at y 30.
    const Rect taskbarOnTop{0, 30, 1024, 768};
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    // Its width is 4294967295, which does not fit an int, so the placement cannot work it out as
    // one.
    const Rect wholeRange{kMin, kMin, kMax, kMax};

    struct Case {
        const char* what;
        Rect window;
        std::vector<Monitor> monitors;
        Rect workArea;  // the nearest monitor's
        Point expected;
    };
    // A window too large for the work area is aligned to its left or top edge: width 2000 gives x
    // 0, while height 65 still fits at 740 - 65 = 675. The window across both monitors stays at x
    // 950 although the given work area starts at 1024. Without monitors the position comes back
    // unchanged.
    const std::vector<Case> cases = {
        {"on the primary", sized(100, 100, 150, 65), {primary}, primary.workArea, {100, 100}},
        {"over the taskbar but on the monitor", sized(100, 703, 150, 65), {primary}, primary.workArea, {100, 703}},
        {"one pixel on at the right", sized(1023, 200, 150, 65), {primary}, primary.workArea, {874, 200}},
        {"one pixel on at the top", sized(200, -64, 150, 65), {primary}, primary.workArea, {200, 0}},
        {"partly off the right edge", sized(1000, 100, 150, 65), {primary}, primary.workArea, {874, 100}},
        {"partly off the bottom, into the work area", sized(100, 760, 150, 65), {primary}, primary.workArea,
         {100, 675}},
        {"partly off the top left", sized(-100, -30, 150, 65), {primary}, primary.workArea, {0, 0}},
        {"far below right", sized(5000, 5000, 150, 65), {primary}, primary.workArea, {874, 675}},
        {"off the top into a work area below a taskbar", sized(100, -200, 150, 65), {primary}, taskbarOnTop,
         {100, 30}},
        {"under the smaller monitor", sized(1300, 450, 150, 65), {primary, rightSmall}, rightSmall.workArea,
         {1300, 385}},
        {"across both monitors", sized(950, 100, 150, 65), {primary, rightSmall}, rightSmall.workArea,
         {950, 100}},
        {"on a monitor left of the primary", sized(-500, 10, 150, 65), {primary, leftOfPrimary},
         leftOfPrimary.workArea, {-500, 10}},
        {"straddling the left monitor and the primary", sized(-75, 10, 150, 65), {primary, leftOfPrimary},
         primary.workArea, {-75, 10}},
        {"on a monitor above the primary", sized(200, -500, 150, 65), {primary, abovePrimary},
         abovePrimary.workArea, {200, -500}},
        {"beyond the left monitor", sized(-3000, 100, 150, 65), {primary, leftOfPrimary}, leftOfPrimary.workArea,
         {-1280, 100}},
        {"larger than the work area", sized(5000, 5000, 2000, 1000), {primary}, primary.workArea, {0, 0}},
        {"wider than the work area", sized(5000, 5000, 2000, 65), {primary}, primary.workArea, {0, 675}},
        {"taller than the work area", sized(5000, 5000, 150, 1000), {primary}, primary.workArea, {874, 0}},
        {"no monitors", sized(-5000, 5000, 150, 65), {}, primary.workArea, {-5000, 5000}},
        // At the two ends of the int range: every difference and sum without overflow.
        {"the whole range, over the primary", wholeRange, {primary}, primary.workArea, {0, 0}},
        {"at the far end", Rect{kMax - 150, kMax - 65, kMax, kMax}, {primary}, primary.workArea, {874, 675}},
        {"at the near end", Rect{kMin, kMin, kMin + 150, kMin + 65}, {primary}, primary.workArea, {0, 0}},
        {"wider than half the range", Rect{kMin, 5000, 5, 5065}, {primary}, primary.workArea, {0, 675}},
        {"a work area spanning the range", sized(5000, 5000, 150, 65), {primary}, wholeRange, {5000, 5000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Point p = placeOnSomeMonitor(c.window, c.monitors, c.workArea);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
    }
}

TEST(SpanEnd, StopsAtTheEndsOfTheIntRange) {
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    EXPECT_EQ(spanEnd(10, 150), 160);
    EXPECT_EQ(spanEnd(-10, 5), -5);
    EXPECT_EQ(spanEnd(kMax - 150, 150), kMax);
    // The true sum is 2147483650, three above the largest int, so the result stops at that limit;
    // the line before reaches it exactly.
    EXPECT_EQ(spanEnd(2147483498, 152), kMax);
    EXPECT_EQ(spanEnd(kMax, 150), kMax);
    EXPECT_EQ(spanEnd(kMin, 150), kMin + 150);
    // A negative length moves the end backwards, and the result stops at the smallest int in the
    // same way.
    EXPECT_EQ(spanEnd(kMin, -1), kMin);
    EXPECT_EQ(spanEnd(kMax, kMax), kMax);
    EXPECT_EQ(spanEnd(kMin, kMin), kMin);
}

TEST(WithinDragRect, InsideUpToTheDistanceOnEachSideAndOutsideOnePixelFurther) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    struct Case {
        Point press, at;
        bool within;
    };
    // The distance of 4 still counts as inside, on each axis separately: 104,96 is within, while
    // 105,100 is not, though its y has not moved. From kMin to kMax the difference wraps to -1 in
    // 32 bits and would look close, yet the point must count as outside.
    const Case cases[] = {
        {{100, 100}, {100, 100}, true},  {{100, 100}, {104, 96}, true},  {{100, 100}, {96, 104}, true},
        {{100, 100}, {105, 100}, false}, {{100, 100}, {100, 95}, false}, {{100, 100}, {95, 105}, false},
        {{-3, -3}, {1, 1}, true},        {{kMin, 0}, {kMax, 0}, false},  {{kMax, kMin}, {kMax - 4, kMin + 4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.press.x << "," << c.press.y << " -> " << c.at.x << "," << c.at.y);
        EXPECT_EQ(withinDragRect(c.press, c.at, 4, 4), c.within);
    }
}

TEST(PlaceOnSomeMonitor, AMovedWindowLiesWhollyInTheWorkAreaAndStaysThere) {
    // The left monitor is shorter than the primary, so the area below it belongs to neither, and
    // windows there have to move.
    const std::vector<Monitor> monitors = {
        {Rect{0, 0, 1024, 768}, Rect{0, 0, 1024, 740}},
        {Rect{-640, 0, 0, 480}, Rect{-640, 0, 0, 450}},
    };
    // 49 steps on each axis, from far outside the monitors on one side to far outside on the
    // other.
    for (int x = -3000; x <= 3000; x += 125) {
        for (int y = -3000; y <= 3000; y += 125) {
            // Each monitor takes its turn as the nearest, even where the other is closer, since
            // the rules below must hold for whichever work area is given.
            for (const Monitor& nearest : monitors) {
                const Rect window = sized(x, y, 150, 65);
                const Point p = placeOnSomeMonitor(window, monitors, nearest.workArea);
                const Rect placed = sized(p.x, p.y, 150, 65);
                // Holds for both outcomes: a window left alone was on the monitors already, and a
                // moved one fits into a work area that lies within its monitor.
                ASSERT_TRUE(whollyOnMonitors(placed, monitors)) << "window at " << x << "," << y;
                // Only a moved window has to be inside the given work area. One at 125,125 stays
                // on the primary even when the left monitor's work area is passed.
                if (p.x != x || p.y != y) {
                    const Rect& w = nearest.workArea;
                    ASSERT_TRUE(w.left <= placed.left && placed.right <= w.right && w.top <= placed.top &&
                                placed.bottom <= w.bottom)
                        << "window at " << x << "," << y;
                }
                // Placing an already placed window again leaves it alone.
                const Point again = placeOnSomeMonitor(placed, monitors, nearest.workArea);
                ASSERT_EQ(again.x, p.x) << "window at " << x << "," << y;
                ASSERT_EQ(again.y, p.y) << "window at " << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace kelvo
