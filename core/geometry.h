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

struct Point {
    int x = 0, y = 0;
};

// True when every pixel of `window` lies on one monitor or another (across two is fine).
bool whollyOnMonitors(const Rect& window, const std::vector<Monitor>& monitors);

// Where a window should lie: where it is when it is wholly on the monitors; otherwise moved the
// least distance that puts it wholly into `workArea`, the work area of the monitor nearest to it.
// A window larger than that area keeps its top-left corner in it. No monitors: where it is.
Point placeOnSomeMonitor(const Rect& window, const std::vector<Monitor>& monitors, const Rect& workArea);

// True while a pointer at `at` has not left the drag rectangle of a press at `press`: at most
// `dx` pixels to either side of it and `dy` above or below.
bool withinDragRect(Point press, Point at, int dx, int dy);

}  // namespace kelvo
