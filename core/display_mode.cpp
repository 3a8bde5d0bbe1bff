#include "core/display_mode.h"

namespace kelvo {

DisplayMode displayModeFor(bool showDate, bool showTitle) {
    // Fixed outer sizes: without a title bar the window has no frame, so 142 x 40 is the face
    // with both rows and 142 x 25 ends just below the time row.
    if (showTitle) return showDate ? DisplayMode{65, 150, true, true} : DisplayMode{50, 150, true, false};
    return showDate ? DisplayMode{40, 142, false, true} : DisplayMode{25, 142, false, false};
}

}  // namespace kelvo
