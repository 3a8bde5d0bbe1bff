#include "core/display_mode.h"

namespace kelvo {

DisplayMode displayModeFor(bool showDate, bool showTitle) {
    // With the date row the face is both rows of cells (40 high); without it it ends just below the
    // time row (25). Inside a frame it is 144 wide, which with a 19-pixel caption and 3-pixel edges
    // gives the designed 150 x 65 and 150 x 50; without a frame the window is the face, 142 wide.
    if (showTitle) return showDate ? DisplayMode{40, 144, true, true} : DisplayMode{25, 144, true, false};
    return showDate ? DisplayMode{40, 142, false, true} : DisplayMode{25, 142, false, false};
}

}  // namespace kelvo
