// The click that opened a pop-up menu: which of the first button messages the menu's loop gets
// are still part of it, and so no choice in the menu.
#pragma once
#include "core/geometry.h"

namespace kelvo {

enum class ButtonMessage { Press, Release };

// How near and how soon a message counts as part of the opening click.
struct ClickLimits {
    int dragX, dragY;          // the drag rectangle's half sides (SM_CXDRAG, SM_CYDRAG)
    int doubleX, doubleY;      // a double-click's (SM_CXDOUBLECLK, SM_CYDOUBLECLK)
    unsigned doubleClickMs;    // GetDoubleClickTime
};

// Kept from the menu, wherever it lies: the release where the press went down, and a double-click's
// second click there. Anything else (a release after a drag, a press of the menu's own elsewhere or
// later, any message after one that went to the menu) goes to the menu, and so does everything for a
// menu opened by the keyboard.
class OpeningClick {
public:
    // `at`: where the press went down; `openedMs`: the tick count as the menu was asked for;
    // `byPointer`: false for a menu opened by the keyboard (no click to keep).
    OpeningClick(Point at, unsigned openedMs, bool byPointer) : at_(at), opened_(openedMs), pending_(byPointer) {}
    // True: the message is taken from the menu unseen. `timeMs` is the message's tick count.
    bool keep(ButtonMessage message, Point pt, unsigned timeMs, const ClickLimits& limits);

private:
    Point at_;
    unsigned opened_;
    bool pending_;             // nothing else of the mouse has gone to the menu yet
    bool secondDown_ = false;  // the second press of a double-click was kept
};

}  // namespace kelvo
