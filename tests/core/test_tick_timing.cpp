/*
 * Pins down the two delay functions of the one-second timer by calling them with plain millisecond
 * values, so no real timer or clock is involved. onTimerWake is checked on chosen values, then
 * over the whole range 0 to 999, then as a chain in which one call's delay gives the next call's
 * input. firstTickDelayMs gets the same full sweep.
 */
#include "core/tick_timing.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvo {
namespace {

TEST(OnTimerWake, KnownWakeUps) {
    struct Case {
        int millisecond;
        bool tickNow;
        int delayMs;
    };
    const std::vector<Case> cases = {
        {kTickLagMs, true, 1000},
        {0, true, 1000 + kTickLagMs},
        {1, true, 999 + kTickLagMs},
        {35, true, 965 + kTickLagMs},
        {500, true, 500 + kTickLagMs},
        {800, true, 200 + kTickLagMs},
        {990, false, 10 + kTickLagMs},
        {995, false, 5 + kTickLagMs},
        {999, false, 1 + kTickLagMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "millisecond " << c.millisecond);
        const TickDecision d = onTimerWake(c.millisecond);
        EXPECT_EQ(d.tickNow, c.tickNow);
        EXPECT_EQ(d.delayMs, c.delayMs);
    }
}

TEST(OnTimerWake, EveryWakeUpAimsJustPastTheNextBoundary) {
    for (int ms = 0; ms < 1000; ++ms) {
        SCOPED_TRACE(testing::Message() << "millisecond " << ms);
        const TickDecision d = onTimerWake(ms);
        EXPECT_GT(d.delayMs, 0);
        EXPECT_LE(d.delayMs, 1000 + kTickLagMs);
        EXPECT_EQ(ms + d.delayMs, 1000 + kTickLagMs);
    }
}

TEST(OnTimerWake, OnlyAShortStretchBeforeTheBoundarySkipsTheTick) {
    // The wake-ups that do not tick form one run at the end of the second.
    int firstSkipped = 1000;
    // If no wake-up skipped its tick, firstSkipped would stay 1000 and the upper limit of 990
    // below would fail.
    for (int ms = 0; ms < 1000; ++ms) {
        if (!onTimerWake(ms).tickNow) {
            firstSkipped = ms;
            break;
        }
    }
    EXPECT_GT(firstSkipped, 800);
    EXPECT_LE(firstSkipped, 990);
    for (int ms = firstSkipped; ms < 1000; ++ms)
        EXPECT_FALSE(onTimerWake(ms).tickNow) << "millisecond " << ms;
}

TEST(OnTimerWake, SkippedWakeUpTicksAfterTheBoundary) {
    // An early wake-up, then the timer fires as armed: exactly one tick, in the new second.
    for (int ms : {990, 995, 999}) {
        SCOPED_TRACE(testing::Message() << "millisecond " << ms);
        const TickDecision early = onTimerWake(ms);
        ASSERT_FALSE(early.tickNow);
        // The remainder turns the armed delay into the next wake-up's millisecond: 990 + (10 +
        // kTickLagMs) wraps to kTickLagMs.
        const int next = (ms + early.delayMs) % 1000;
        EXPECT_EQ(next, kTickLagMs);
        EXPECT_TRUE(onTimerWake(next).tickNow);
    }
}

TEST(FirstTickDelay, LandsOnABoundaryAboutASecondAway) {
    int shortest = 1 << 30, longest = 0;
    for (int ms = 0; ms < 1000; ++ms) {
        SCOPED_TRACE(testing::Message() << "millisecond " << ms);
        const int delay = firstTickDelayMs(ms);
        EXPECT_EQ((ms + delay) % 1000, kTickLagMs);
        EXPECT_GE(delay, 650);
        EXPECT_LE(delay, 1700);
        // The 1000 starting points give delays with 1000 different remainders modulo 1000, so the
        // spread is at least 999. A spread below 1000 thus leaves room for just one unbroken
        // window of delays.
        shortest = delay < shortest ? delay : shortest;
        longest = delay > longest ? delay : longest;
    }
    // Always the first such boundary past one fixed minimum, never the one after it.
    EXPECT_LT(longest - shortest, 1000);
    EXPECT_EQ(firstTickDelayMs(0), 1000 + kTickLagMs);
    // Starting exactly on the target point waits a full second, not 0 ms.
    EXPECT_EQ(firstTickDelayMs(kTickLagMs), 1000);
}

}  // namespace
}  // namespace kelvo
