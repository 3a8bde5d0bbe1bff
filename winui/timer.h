// The timer: a timer of its owner's window, whose WM_TIMER (id: the timer object) fires it; the
// object owns it and kills it when disabled or destroyed.
#pragma once
#include <windows.h>

#include "winui/control.h"

namespace winui {

// With PhaseToSecond it fires shortly after each wall-clock second changes instead of every
// Interval milliseconds, so no second is skipped or shown twice.
class TTimer : public TComponent {
public:
    explicit TTimer(HWND owner) : owner_(owner) {}
    ~TTimer() override;
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;
    unsigned Interval = 1000;
    bool PhaseToSecond = false;
    TNotifyEvent OnTimer;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Arms the timer again from now; after the clock was set or the machine woke up.
    void Resync();
    // The timer id on its owner's window.
    UINT_PTR Id() const { return reinterpret_cast<UINT_PTR>(this); }
    // What the owner's WM_TIMER with this id does.
    void Fire();

private:
    void Arm(unsigned delayMs);
    HWND owner_;
    bool enabled_ = false;
    bool firstArm_ = true;
    bool armed_ = false;  // SetTimer ran; the timer is killed when disabled or gone
};

}  // namespace winui
