// Where a pop-up menu opens: the point it is asked for is one of its corners.
#pragma once
#include "core/geometry.h"

namespace kelvo {

// The top-left corner of a menu of `width` x `height` opened at `at`: right of and below the point
// where the menu fits inside `workArea` that way, else flipped to the left or above it, as Windows
// flips a menu that does not fit: under the pointer lies at most the corner of the menu's border.
// A side where it fits neither way opens towards the larger room and is kept inside the work area.
Point menuTopLeft(Point at, int width, int height, const Rect& workArea);

}  // namespace kelvo
