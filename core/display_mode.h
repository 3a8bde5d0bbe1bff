// The four shapes of the clock window, chosen by the show-date and show-title-bar options.
#pragma once

namespace kelvo {

struct DisplayMode {
    int height;        // outer size in pixels, frame and title bar included
    int width;
    bool titleBar;     // single fixed frame with caption and close button, else no border
    bool dateVisible;  // the lower row of cells
};

DisplayMode displayModeFor(bool showDate, bool showTitle);

}  // namespace kelvo
