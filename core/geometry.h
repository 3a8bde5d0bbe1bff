// Window rectangles against the monitors of the desktop.
#pragma once
#include <vector>

namespace kelvo {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

struct Monitor {
    Rect bounds;
    Rect workArea;
};

bool intersects(const Rect& a, const Rect& b);

// The top-left corner at which a window should open. A window that touches any monitor stays
// where it is; one that lies on none moves into the work area of the nearest monitor.
struct Point {
    int x = 0, y = 0;
};
Point placeOnSomeMonitor(const Rect& window, const std::vector<Monitor>& monitors);

}  // namespace kelvo
