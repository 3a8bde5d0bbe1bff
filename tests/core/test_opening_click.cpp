/*
 * Replays mouse button messages to OpeningClick and checks which of them it still counts as part
 * of the click that opened a menu. The answer depends on what came before, so one object receives
 * all messages of a case in order. In these cases, once a message is refused, all later ones are
 * refused too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/opening_click.h"

using kelvo::ButtonMessage;
using kelvo::Point;

namespace {

// timeMs is an absolute tick, not a distance from the opening; kept is the answer expected from
// keep.
struct Message {
    ButtonMessage what;
    Point pt;
    unsigned timeMs;
    bool kept;
};

struct Case {
    const char* what;
    bool byPointer;
    std::vector<Message> messages;
};

constexpr auto Press = ButtonMessage::Press;
constexpr auto Release = ButtonMessage::Release;

// Pressed at (100, 100), the menu asked for at tick 1000; a drag rectangle of 4 pixels each side,
// a double-click's of 8, within 500 ms.
TEST(OpeningClick, OnlyTheReleaseWherePressedAndADoubleClicksSecondClickAreKept) {
    const kelvo::ClickLimits limits{4, 4, 8, 8, 500};
    // The limits are inclusive: a release 4 pixels away is kept and one 5 away is not, and for the
    // second press the same goes for 8 and 9. The time counts from the opening at 1000, not from
    // the first release: a press at 1501 is 501 ms late and refused, though only 451 ms after that
    // release.
    const Case cases[] = {
        {"released inside the drag rectangle, then a press of the menu's own",
         true,
         {{Release, {104, 96}, 1050, true}, {Press, {300, 300}, 1100, false}, {Release, {100, 100}, 1150, false}}},
        {"released just outside the drag rectangle: nothing kept after it",
         true,
         {{Release, {105, 100}, 1050, false}, {Release, {100, 100}, 1100, false}}},
        {"dragged onto an item and released there", true, {{Release, {160, 130}, 1200, false}}},
        {"a press of the menu's own before the release",
         true,
         {{Press, {200, 150}, 1100, false}, {Release, {100, 100}, 1150, false}}},
        {"opened by the keyboard: nothing kept",
         false,
         {{Release, {100, 100}, 1050, false}, {Press, {100, 100}, 1100, false}, {Release, {100, 100}, 1150, false}}},
        {"a double-click's second click (in its rectangle, outside the drag's), then a click of the menu's own",
         true,
         {{Release, {100, 100}, 1050, true},
          {Press, {103, 108}, 1300, true},
          {Release, {100, 100}, 1350, true},
          {Press, {100, 100}, 1400, false},
          {Release, {100, 100}, 1450, false}}},
        {"the second press after the double-click time",
         true,
         {{Release, {100, 100}, 1050, true}, {Press, {100, 100}, 1501, false}, {Release, {100, 100}, 1550, false}}},
        {"the second press outside the double-click rectangle",
         true,
         {{Release, {100, 100}, 1050, true}, {Press, {109, 100}, 1200, false}}},
        {"the second click dragged onto an item", true,
         {{Release, {100, 100}, 1050, true}, {Press, {100, 100}, 1200, true}, {Release, {150, 150}, 1300, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kelvo::OpeningClick click({100, 100}, 1000, c.byPointer);
        for (std::size_t i = 0; i < c.messages.size(); ++i) {
            const Message& m = c.messages[i];
            // keep changes the object's state, so it must be called exactly once per message.
            EXPECT_EQ(click.keep(m.what, m.pt, m.timeMs, limits), m.kept) << "message " << i;
        }
    }
}

// The tick count wraps: the press after it is measured from the opening all the same.
TEST(OpeningClick, TheDoubleClickTimeHoldsAcrossTheTickCountsWrap) {
    kelvo::OpeningClick click({0, 0}, 0xFFFFFF00u, true);
    const kelvo::ClickLimits limits{4, 4, 4, 4, 500};
    EXPECT_TRUE(click.keep(Release, {0, 0}, 0xFFFFFF80u, limits));
    // In unsigned arithmetic 0x00000010 - 0xFFFFFF00 is 0x110, or 272 ms, well within 500.
    // Comparing the ticks directly would put the press before the opening.
    EXPECT_TRUE(click.keep(Press, {0, 0}, 0x00000010u, limits));
}

}  // namespace
