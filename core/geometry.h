// Window rectangles against the monitors of the desktop.
#pragma once
#include <cstdint>
#include <vector>

namespace kelvo {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    // Wider than int: the edges may lie at the two ends of its range.
    std::int64_t width() const { return std::int64_t{right} - left; }
    std::int64_t height() const { return std::int64_t{bottom} - top; }
};

// The far edge of a span from `start` of `length`, stopped at the ends of the int range: a stored
// position may lie anywhere in it.
int spanEnd(int start, int length);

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

// True while a pointer at `at` has not left the drag rectangle of a press at `press`: at most
// `dx` pixels to either side of it and `dy` above or below.
bool withinDragRect(Point press, Point at, int dx, int dy);

}  // namespace kelvo
