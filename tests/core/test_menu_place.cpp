#include <gtest/gtest.h>

#include "core/menu_place.h"

using kelvo::Point;
using kelvo::Rect;

namespace {

struct Case {
    const char* what;
    Point at;
    Point topLeft;
};

// A 172 x 186 menu on an 800 x 600 work area.
TEST(MenuPlace, ThePointIsTheCornerThatKeepsTheMenuInside) {
    const Rect work{0, 0, 800, 600};
    const Case cases[] = {
        {"room right and below", {200, 150}, {200, 150}},
        {"just fits right and below", {628, 414}, {628, 414}},
        {"one pixel short on the right: flipped left", {629, 100}, {457, 100}},
        {"one pixel short below: flipped up", {100, 415}, {100, 229}},
        {"bottom right corner: both flipped", {790, 590}, {618, 404}},
        {"below the work area (a taskbar outside it): above the point", {700, 610}, {528, 424}},
    };
    for (const Case& c : cases) {
        const Point p = kelvo::menuTopLeft(c.at, 172, 186, work);
        EXPECT_EQ(p.x, c.topLeft.x) << c.what;
        EXPECT_EQ(p.y, c.topLeft.y) << c.what;
        // The point is a corner: at most the corner pixel of the menu's border lies under it.
        EXPECT_TRUE((p.x == c.at.x || p.x + 172 == c.at.x) && (p.y == c.at.y || p.y + 186 == c.at.y)) << c.what;
    }
}

TEST(MenuPlace, ASideWithRoomNeitherWayOpensTowardsTheLargerAndStaysInside) {
    const Rect work{-100, 0, 60, 150};  // narrower and lower than the menu, left of the origin
    EXPECT_EQ(kelvo::menuTopLeft({-60, 40}, 172, 186, work).x, -100);  // more room right: from the left edge
    EXPECT_EQ(kelvo::menuTopLeft({20, 40}, 172, 186, work).x, -100);   // more room left: inside as well
    EXPECT_EQ(kelvo::menuTopLeft({20, 100}, 172, 186, work).y, 0);
    // The ends of the int range do not overflow.
    const Rect wide{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_EQ(kelvo::menuTopLeft({INT32_MAX - 10, INT32_MIN + 5}, 172, 186, wide).x, INT32_MAX - 10 - 172);
    EXPECT_EQ(kelvo::menuTopLeft({INT32_MAX - 10, INT32_MIN + 5}, 172, 186, wide).y, INT32_MIN + 5);
}

}  // namespace
