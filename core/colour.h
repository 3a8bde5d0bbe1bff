// Colours as the program speaks them, 0x00BBGGRR, and as 32-bit DIB pixels hold them, 0x00RRGGBB.
#pragma once
#include <cstdint>

namespace kelvo {

// From one to the other; the swap is its own inverse.
constexpr std::uint32_t swapRedBlue(std::uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

}  // namespace kelvo
