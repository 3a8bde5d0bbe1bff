// The four shapes of the clock window, chosen by the show-date and show-title-bar options.
#pragma once

namespace kelvo {

struct DisplayMode {
    // The client area the face needs: with a title bar the frame and caption come on top of it,
    // as wide and high as the system draws them; without one the window has no frame.
    int faceHeight;
    int faceWidth;
    bool titleBar;     // single fixed frame with caption and close button, else no border
    bool dateVisible;  // the lower row of cells
};

DisplayMode displayModeFor(bool showDate, bool showTitle);

}  // namespace kelvo
