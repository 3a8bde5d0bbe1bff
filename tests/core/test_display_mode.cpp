#include "core/display_mode.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvo {
namespace {

TEST(DisplayModeFor, FourWindowShapes) {
    struct Case {
        bool showDate, showTitle;
        int height, width;
        bool titleBar, dateVisible;
    };
    const std::vector<Case> cases = {
        {true, true, 65, 150, true, true},
        {false, true, 50, 150, true, false},
        {false, false, 25, 142, false, false},
        {true, false, 40, 142, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "showDate " << c.showDate << ", showTitle " << c.showTitle);
        const DisplayMode m = displayModeFor(c.showDate, c.showTitle);
        EXPECT_EQ(m.height, c.height);
        EXPECT_EQ(m.width, c.width);
        EXPECT_EQ(m.titleBar, c.titleBar);
        EXPECT_EQ(m.dateVisible, c.dateVisible);
    }
}

}  // namespace
}  // namespace kelvo
