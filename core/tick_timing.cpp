#include "core/tick_timing.h"

namespace kelvo {

namespace {
// A wake-up this close before a boundary is an early timer, not the tick for this second.
constexpr int kEarlyWindowMs = 50;
}  // namespace

TickDecision onTimerWake(int millisecond) {
    const int toBoundary = 1000 - millisecond;
    if (toBoundary <= kEarlyWindowMs) return {false, toBoundary + kTickLagMs};
    return {true, toBoundary + kTickLagMs};
}

int firstTickDelayMs(int millisecond) {
    int delay = 1000 - millisecond + kTickLagMs;
    if (delay < 700) delay += 1000;
    return delay;
}

}  // namespace kelvo
