#include "core/geometry.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <limits>

namespace kelvo {

int spanEnd(int start, int length) {
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{start} + length, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

bool intersects(const Rect& a, const Rect& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

namespace {

// Gaps between int edges are below 2^32, so their squares fit 64 unsigned bits and their sum 65.
std::uint64_t gap(int lowA, int highA, int lowB, int highB) {
    if (highA <= lowB) return static_cast<std::uint64_t>(std::int64_t{lowB} - highA);
    if (highB <= lowA) return static_cast<std::uint64_t>(std::int64_t{lowA} - highB);
    return 0;
}

struct Distance {
    std::uint64_t carry, low;  // the 65-bit sum of two squares
    auto operator<=>(const Distance&) const = default;
};

Distance distanceSquared(const Rect& a, const Rect& b) {
    const std::uint64_t dx = gap(a.left, a.right, b.left, b.right);
    const std::uint64_t dy = gap(a.top, a.bottom, b.top, b.bottom);
    const std::uint64_t x2 = dx * dx, sum = x2 + dy * dy;
    return {sum < x2 ? 1u : 0u, sum};
}

int clampInto(int pos, std::int64_t size, int low, int high) {
    // Larger than the area: keep its leading edge visible.
    const std::int64_t room = std::int64_t{high} - low;
    if (size >= room) return low;
    // At most pos, or low: an int either way.
    return static_cast<int>(std::clamp<std::int64_t>(pos, low, high - size));
}

}  // namespace

Point placeOnSomeMonitor(const Rect& window, const std::vector<Monitor>& monitors) {
    const Point unchanged{window.left, window.top};
    if (monitors.empty()) return unchanged;
    for (const Monitor& m : monitors) {
        if (intersects(window, m.bounds)) return unchanged;
    }
    const Monitor* nearest = &monitors.front();
    Distance best = distanceSquared(window, nearest->bounds);
    for (const Monitor& m : monitors) {
        const Distance d = distanceSquared(window, m.bounds);
        if (d < best) {
            best = d;
            nearest = &m;
        }
    }
    const Rect& area = nearest->workArea;
    return {clampInto(window.left, window.width(), area.left, area.right),
            clampInto(window.top, window.height(), area.top, area.bottom)};
}

bool withinDragRect(Point press, Point at, int dx, int dy) {
    // Differences of any two ints fit 64 bits.
    const std::int64_t x = std::int64_t{at.x} - press.x, y = std::int64_t{at.y} - press.y;
    return (x < 0 ? -x : x) <= dx && (y < 0 ? -y : y) <= dy;
}

}  // namespace kelvo
