// Keeping the once-a-second tick in phase with the wall clock.
#pragma once

namespace kelvo {

// How long after the wall-clock second changes a tick fires, so that small timer jitter never
// lands it in the previous second. A wake-up that comes early is held back to the boundary anyway
// (onTimerWake), so the lag is only a margin; kept small, the face shows a new second within
// about 25 ms of it (scripts/bench.sh measures it: at 20 ms it was up to 27 ms late).
inline constexpr int kTickLagMs = 8;

struct TickDecision {
    bool tickNow;  // run the tick now
    int delayMs;   // arm the timer for this long (the next tick, or the rest of an early wake-up)
};

// Called when the timer fires, with the millisecond (0..999) of the current wall-clock second.
// A wake-up just before a second boundary (the timer ran early) does not tick; it waits for the
// boundary so that the coming second is not skipped and the current one not shown twice.
TickDecision onTimerWake(int millisecond);

// The first tick comes on the first second boundary at least ~0.7 s after creation, so the
// start-up caption is seen for about a second.
int firstTickDelayMs(int millisecond);

}  // namespace kelvo
