/*
 * Runs all four combinations of the date and title options through displayModeFor and compares the
 * face size and both flags.
 */
#include "core/display_mode.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvo {
namespace {

TEST(DisplayModeFor, FourWindowShapes) {
    struct Case {
        bool showDate, showTitle;
        int faceHeight, faceWidth;
        bool titleBar, dateVisible;
    };
    // Height follows the date, 40 with it and 25 without; width follows the title bar, 144 with it
    // and 142 without.
    const std::vector<Case> cases = {
        {true, true, 40, 144, true, true},
        {false, true, 25, 144, true, false},
        {false, false, 25, 142, false, false},
        {true, false, 40, 142, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "showDate " << c.showDate << ", showTitle " << c.showTitle);
        const DisplayMode m = displayModeFor(c.showDate, c.showTitle);
        EXPECT_EQ(m.faceHeight, c.faceHeight);
        EXPECT_EQ(m.faceWidth, c.faceWidth);
        EXPECT_EQ(m.titleBar, c.titleBar);
        EXPECT_EQ(m.dateVisible, c.dateVisible);
    }
}

}  // namespace
}  // namespace kelvo
