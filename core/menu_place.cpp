// Where a pop-up menu opens.
#include "core/menu_place.h"

#include <algorithm>
#include <cstdint>

namespace kelvo {

namespace {
// One axis: the menu's near edge for a point at `at` on a side from `low` to `high`.
int place(int at, int length, int low, int high) {
    const std::int64_t after = std::int64_t{high} - at, before = std::int64_t{at} - low;
    if (after >= length) return at;
    if (before >= length) return at - length;
    const std::int64_t start = after >= before ? at : std::int64_t{at} - length;
    const std::int64_t last = std::max<std::int64_t>(low, std::int64_t{high} - length);
    return static_cast<int>(std::clamp<std::int64_t>(start, low, last));
}
}  // namespace

Point menuTopLeft(Point at, int width, int height, const Rect& workArea) {
    return {place(at.x, width, workArea.left, workArea.right), place(at.y, height, workArea.top, workArea.bottom)};
}

}  // namespace kelvo
