// The clock's glyph set: thirteen 8 x 8 patterns shown at double size, two colours.
#pragma once
#include <array>
#include <cstdint>

namespace kelvo {

inline constexpr int kGlyphSize = 16;   // screen pixels per side
inline constexpr int kGlyphCount = 13;  // digits 0-9, colon, full stop, slash
inline constexpr int kGlyphColon = 10;
inline constexpr int kGlyphFullStop = 11;
inline constexpr int kGlyphSlash = 12;

// Colours as 0x00BBGGRR, the way GDI holds them.
inline constexpr std::uint32_t kGlyphInk = 0xFFAD63;     // red 99, green 173, blue 255
inline constexpr std::uint32_t kGlyphGround = 0x9C4A00;  // red 0, green 74, blue 156

// 16 x 16 pixels, row-major; true where the glyph has ink.
using GlyphPixels = std::array<bool, kGlyphSize * kGlyphSize>;

// Pixels of glyph `index` (0..12). Out-of-range indexes are the caller's fault; see glyphExists.
const GlyphPixels& glyphPixels(int index);
constexpr bool glyphExists(int index) { return index >= 0 && index < kGlyphCount; }
// The character glyph `index` (0..12) stands for.
constexpr wchar_t glyphCharacter(int index) { return L"0123456789:./"[index]; }

// The blocky 8 x 8 font that the glyphs come from, also used for the About banner.
// Each row is a byte, bit 7 the leftmost pixel. Known characters: 0-9 : . / A-Z and space;
// any other character gives an empty pattern.
std::array<std::uint8_t, 8> fontPattern(char c);

}  // namespace kelvo
