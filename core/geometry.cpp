#include "core/geometry.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace kelvo {

int spanEnd(int start, int length) {
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{start} + length, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

bool whollyOnMonitors(const Rect& window, const std::vector<Monitor>& monitors) {
    // The monitors' edges cut the window into cells, each either wholly on a monitor or wholly
    // off them all; a handful of monitors makes few cells.
    std::vector<int> xs{window.left, window.right}, ys{window.top, window.bottom};
    for (const Monitor& m : monitors) {
        for (int x : {m.bounds.left, m.bounds.right}) {
            if (window.left < x && x < window.right) xs.push_back(x);
        }
        for (int y : {m.bounds.top, m.bounds.bottom}) {
            if (window.top < y && y < window.bottom) ys.push_back(y);
        }
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        if (xs[i] == xs[i + 1]) continue;
        for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
            if (ys[j] == ys[j + 1]) continue;
            const bool covered = std::any_of(monitors.begin(), monitors.end(), [&](const Monitor& m) {
                return m.bounds.left <= xs[i] && xs[i + 1] <= m.bounds.right && m.bounds.top <= ys[j] &&
                       ys[j + 1] <= m.bounds.bottom;
            });
            if (!covered) return false;
        }
    }
    return true;
}

namespace {

int clampInto(int pos, std::int64_t size, int low, int high) {
    // Larger than the area: keep its leading edge visible.
    const std::int64_t room = std::int64_t{high} - low;
    if (size >= room) return low;
    // At most pos, or low: an int either way.
    return static_cast<int>(std::clamp<std::int64_t>(pos, low, high - size));
}

}  // namespace

Point placeOnSomeMonitor(const Rect& window, const std::vector<Monitor>& monitors, const Rect& workArea) {
    if (monitors.empty() || whollyOnMonitors(window, monitors)) return {window.left, window.top};
    return {clampInto(window.left, window.width(), workArea.left, workArea.right),
            clampInto(window.top, window.height(), workArea.top, workArea.bottom)};
}

bool withinDragRect(Point press, Point at, int dx, int dy) {
    // Differences of any two ints fit 64 bits.
    const std::int64_t x = std::int64_t{at.x} - press.x, y = std::int64_t{at.y} - press.y;
    return (x < 0 ? -x : x) <= dx && (y < 0 ? -y : y) <= dy;
}

}  // namespace kelvo
