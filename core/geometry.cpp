#include "core/geometry.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kelvo {

bool intersects(const Rect& a, const Rect& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

namespace {

std::int64_t gap(int lowA, int highA, int lowB, int highB) {
    if (highA <= lowB) return std::int64_t{lowB} - highA;
    if (highB <= lowA) return std::int64_t{lowA} - highB;
    return 0;
}

std::int64_t distanceSquared(const Rect& a, const Rect& b) {
    const std::int64_t dx = gap(a.left, a.right, b.left, b.right);
    const std::int64_t dy = gap(a.top, a.bottom, b.top, b.bottom);
    return dx * dx + dy * dy;
}

int clampInto(int pos, int size, int low, int high) {
    // Larger than the area: keep its leading edge visible.
    if (size >= high - low) return low;
    return std::clamp(pos, low, high - size);
}

}  // namespace

Point placeOnSomeMonitor(const Rect& window, const std::vector<Monitor>& monitors) {
    const Point unchanged{window.left, window.top};
    if (monitors.empty()) return unchanged;
    for (const Monitor& m : monitors) {
        if (intersects(window, m.bounds)) return unchanged;
    }
    const Monitor* nearest = &monitors.front();
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    for (const Monitor& m : monitors) {
        const std::int64_t d = distanceSquared(window, m.bounds);
        if (d < best) {
            best = d;
            nearest = &m;
        }
    }
    const Rect& area = nearest->workArea;
    return {clampInto(window.left, window.width(), area.left, area.right),
            clampInto(window.top, window.height(), area.top, area.bottom)};
}

}  // namespace kelvo
