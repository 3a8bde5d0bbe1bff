// The click that opened a pop-up menu.
#include "core/opening_click.h"

namespace kelvo {

bool OpeningClick::keep(ButtonMessage message, Point pt, unsigned timeMs, const ClickLimits& limits) {
    if (!pending_) return false;
    if (message == ButtonMessage::Release && withinDragRect(at_, pt, limits.dragX, limits.dragY)) return true;
    // Unsigned subtraction survives the tick count's wrap: opened at 0xFFFFFFFE, a press at 3 is 5
    // ms later.
    if (message == ButtonMessage::Press && !secondDown_ && timeMs - opened_ <= limits.doubleClickMs &&
        withinDragRect(at_, pt, limits.doubleX, limits.doubleY)) {
        secondDown_ = true;
        return true;
    }
    // Final: nothing sets it again, so later messages leave at the first test.
    pending_ = false;
    return false;
}

}  // namespace kelvo
