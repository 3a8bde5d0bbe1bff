#include "fixture.h"

using namespace testing_clock;

TEST_F(ClockTest, StartsWithTheDesignedFaceAndShowsTheTimeAfterOneTick) {
    StartClock();
    ShowClock();
    EXPECT_TRUE(Form1->Label1->Visible());
    TickAt(2015, 12, 26, 9, 5, 7);
    EXPECT_FALSE(Form1->Label1->Visible());
    EXPECT_TRUE(Form1->Image1->Picture()->HasGraphic());
}
