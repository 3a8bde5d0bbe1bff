// The timer: arming it on its owner's window, and the tick with its paint batch.
#include "winui/timer.h"

#include "core/tick_timing.h"
#include "winui/platform.h"

namespace winui {

TTimer::~TTimer() { SetEnabled(false); }

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled) {
        firstArm_ = true;
        Resync();
    } else if (armed_) {
        KillTimer(owner_, Id());
        armed_ = false;
    }
}

void TTimer::Arm(unsigned delayMs) {
    // Re-arming keeps the window and the id: the same timer runs on with the new delay.
    if (SetTimer(owner_, Id(), delayMs, nullptr)) armed_ = true;
}

void TTimer::Resync() {
    if (!enabled_) return;
    if (!PhaseToSecond) {
        Arm(Interval);
    } else if (firstArm_) {
        firstArm_ = false;
        Arm(static_cast<unsigned>(kelvo::firstTickDelayMs(MillisecondOfSecond())));
    } else {
        Arm(static_cast<unsigned>(kelvo::onTimerWake(MillisecondOfSecond()).delayMs));
    }
}

void TTimer::Fire() {
    if (PhaseToSecond) {
        const kelvo::TickDecision decision = kelvo::onTimerWake(MillisecondOfSecond());
        Arm(static_cast<unsigned>(decision.delayMs));
        if (!decision.tickNow) return;
    }
    TPaintBatch batch;
    if (OnTimer) OnTimer(this);
}

}  // namespace winui
