#include "core/geometry.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace kelvo {
namespace {

Rect sized(int x, int y, int width, int height) { return Rect{x, y, x + width, y + height}; }

TEST(Intersects, PositiveAreaOverlapOnly) {
    struct Case {
        const char* what;
        Rect a, b;
        bool expected;
    };
    const Rect base{0, 0, 100, 100};
    const std::vector<Case> cases = {
        {"identical", base, base, true},
        {"contained", base, Rect{10, 10, 20, 20}, true},
        {"partial overlap", base, Rect{50, 50, 150, 150}, true},
        {"one pixel overlap at the corner", base, Rect{99, 99, 200, 200}, true},
        {"crossing strips", Rect{40, -50, 60, 150}, Rect{-50, 40, 150, 60}, true},
        {"negative coordinates", Rect{-1280, 0, 0, 1024}, Rect{-500, 10, -350, 75}, true},
        {"touching right edge", base, Rect{100, 0, 200, 100}, false},
        {"touching bottom edge", base, Rect{0, 100, 100, 200}, false},
        {"touching left edge", base, Rect{-100, 0, 0, 100}, false},
        {"touching top edge", base, Rect{0, -100, 100, 0}, false},
        {"touching corner", base, Rect{100, 100, 200, 200}, false},
        {"apart horizontally", base, Rect{150, 0, 250, 100}, false},
        {"apart vertically", base, Rect{0, 150, 100, 250}, false},
        {"overlapping columns, apart rows", base, Rect{50, 200, 150, 300}, false},
        {"zero width inside", base, Rect{50, 10, 50, 90}, false},
        {"zero height inside", base, Rect{10, 50, 90, 50}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(intersects(c.a, c.b), c.expected);
        EXPECT_EQ(intersects(c.b, c.a), c.expected);
    }
}

TEST(PlaceOnSomeMonitor, KeepsOrMovesTheWindow) {
    const Monitor primary{Rect{0, 0, 1024, 768}, Rect{0, 0, 1024, 740}};
    const Monitor leftOfPrimary{Rect{-1280, 0, 0, 1024}, Rect{-1280, 0, 0, 994}};
    const Monitor abovePrimary{Rect{0, -900, 1600, 0}, Rect{0, -900, 1600, 0}};
    const Monitor taskbarOnTop{Rect{0, 0, 1024, 768}, Rect{0, 30, 1024, 768}};
    const Monitor farRight{Rect{3000, 0, 4920, 1080}, Rect{3000, 0, 4920, 1040}};
    const Monitor small{Rect{0, 0, 640, 480}, Rect{0, 0, 640, 450}};
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    const Monitor rangeStart{Rect{kMin, 0, kMin + 1000, 1000}, Rect{kMin, 0, kMin + 1000, 1000}};
    const Monitor rangeEnd{Rect{kMax - 1000, 0, kMax, 1000}, Rect{kMax - 1000, 0, kMax, 1000}};
    const Monitor wholeRangeWork{Rect{0, 0, 1024, 768}, Rect{kMin, kMin, kMax, kMax}};
    const Monitor nearCorner{Rect{kMin, kMin, kMin + 1000, kMin + 1000}, Rect{kMin, kMin, kMin + 1000, kMin + 1000}};
    const Monitor belowNearCorner{Rect{kMin, kMin + 2000, kMin + 1000, kMin + 3000},
                                  Rect{kMin, kMin + 2000, kMin + 1000, kMin + 3000}};

    struct Case {
        const char* what;
        Rect window;
        std::vector<Monitor> monitors;
        Point expected;
    };
    const std::vector<Case> cases = {
        {"on the primary", sized(100, 100, 150, 65), {primary}, {100, 100}},
        {"below the work area but on the monitor", sized(100, 750, 150, 65), {primary}, {100, 750}},
        {"partly off the right edge", sized(1000, 100, 150, 65), {primary}, {1000, 100}},
        {"partly off the top left", sized(-100, -30, 150, 65), {primary}, {-100, -30}},
        {"left of the primary, alone", sized(-500, 10, 150, 65), {primary}, {0, 10}},
        {"far below right", sized(5000, 5000, 150, 65), {primary}, {874, 675}},
        {"touching the right edge only", sized(1024, 10, 150, 65), {primary}, {874, 10}},
        {"touching the left edge only", sized(-150, 10, 150, 65), {primary}, {0, 10}},
        {"above the primary", sized(300, -400, 150, 65), {primary}, {300, 0}},
        {"below the primary", sized(300, 900, 150, 65), {primary}, {300, 675}},
        {"far top left", sized(-5000, -5000, 150, 65), {primary}, {0, 0}},
        {"off the top into a work area below a taskbar", sized(100, -200, 150, 65), {taskbarOnTop},
         {100, 30}},
        {"on a monitor left of the primary", sized(-500, 10, 150, 65), {primary, leftOfPrimary},
         {-500, 10}},
        {"monitor order does not matter", sized(-500, 10, 150, 65), {leftOfPrimary, primary},
         {-500, 10}},
        {"straddling two monitors", sized(-75, 10, 150, 65), {primary, leftOfPrimary}, {-75, 10}},
        {"on a monitor above the primary", sized(200, -500, 150, 65), {primary, abovePrimary},
         {200, -500}},
        {"nearest is the left monitor", sized(-3000, 100, 150, 65), {primary, leftOfPrimary},
         {-1280, 100}},
        {"nearest is the left monitor, from below", sized(-700, 2000, 150, 65),
         {primary, leftOfPrimary}, {-700, 929}},
        {"nearest is the primary", sized(1500, 100, 150, 65), {primary, farRight}, {874, 100}},
        {"nearest is the far right monitor", sized(2700, 100, 150, 65), {primary, farRight},
         {3000, 100}},
        {"beyond the far right monitor", sized(6000, 2000, 150, 65), {farRight, primary},
         {4770, 975}},
        {"larger than the work area", sized(5000, 5000, 2000, 1000), {primary}, {0, 0}},
        {"wider than the work area", sized(5000, 5000, 2000, 65), {primary}, {0, 675}},
        {"taller than the work area", sized(5000, 5000, 150, 1000), {primary}, {874, 0}},
        {"larger than a small work area", sized(-900, -900, 1024, 768), {small}, {0, 0}},
        {"no monitors", sized(-5000, 5000, 150, 65), {}, {-5000, 5000}},
        // At the two ends of the int range: every difference, product and sum without overflow.
        {"the whole range, over the primary", Rect{kMin, kMin, kMax, kMax}, {primary}, {kMin, kMin}},
        {"at the far end", Rect{kMax - 150, kMax - 65, kMax, kMax}, {primary}, {874, 675}},
        {"at the near end", Rect{kMin, kMin, kMin + 150, kMin + 65}, {primary}, {0, 0}},
        {"wider than half the range", Rect{kMin, 5000, 5, 5065}, {primary}, {0, 675}},
        {"a work area spanning the range", sized(5000, 5000, 150, 65), {wholeRangeWork}, {5000, 5000}},
        // Over 2^32 pixels to the far monitor, just past 1,000 to the near one.
        {"the near one of two monitors at the ends", sized(kMin + 1100, 0, 150, 65), {rangeEnd, rangeStart},
         {kMin + 850, 0}},
        {"the near one, the other way round", sized(kMax - 1250, 0, 150, 65), {rangeStart, rangeEnd}, {kMax - 1000, 0}},
        // Corner to corner: both squares near 2^64, their sums beyond.
        {"the nearer of two in the far corner", Rect{kMax - 150, kMax - 65, kMax, kMax},
         {nearCorner, belowNearCorner}, {kMin + 850, kMin + 2935}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Point p = placeOnSomeMonitor(c.window, c.monitors);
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
    EXPECT_EQ(spanEnd(2147483498, 152), kMax);
    EXPECT_EQ(spanEnd(kMax, 150), kMax);
    EXPECT_EQ(spanEnd(kMin, 150), kMin + 150);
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

TEST(PlaceOnSomeMonitor, AMovedWindowIsOnTheDesktop) {
    const std::vector<Monitor> monitors = {
        {Rect{0, 0, 1024, 768}, Rect{0, 0, 1024, 740}},
        {Rect{-1280, 0, 0, 1024}, Rect{-1280, 0, 0, 994}},
    };
    for (int x = -6000; x <= 6000; x += 250) {
        for (int y = -6000; y <= 6000; y += 250) {
            const Rect window = sized(x, y, 150, 65);
            const Point p = placeOnSomeMonitor(window, monitors);
            const Rect placed = sized(p.x, p.y, 150, 65);
            bool onSome = false;
            for (const Monitor& m : monitors) onSome = onSome || intersects(placed, m.bounds);
            ASSERT_TRUE(onSome) << "window at " << x << "," << y;
            // Placing an already visible window again leaves it alone.
            const Point again = placeOnSomeMonitor(placed, monitors);
            ASSERT_EQ(again.x, p.x) << "window at " << x << "," << y;
            ASSERT_EQ(again.y, p.y) << "window at " << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace kelvo
