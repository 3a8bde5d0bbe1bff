// A glyph cell of the benchmark's programs, made the way the clock makes its cells: a 16 x 16
// DIB section of glyph ink on glyph ground, no transparent pixels.
#pragma once
#include <windows.h>

#include <cstdint>

#include "core/colour.h"
#include "core/glyphs.h"

namespace bench {

inline HBITMAP MakeGlyph(int index) {
    constexpr int kCell = kelvo::kGlyphSize;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = kCell;
    bi.bmiHeader.biHeight = -kCell;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp) return nullptr;
    auto* px = static_cast<std::uint32_t*>(bits);
    const kelvo::GlyphPixels& pattern = kelvo::glyphPixels(index);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        px[i] = kelvo::swapRedBlue(pattern[i] ? kelvo::kGlyphInk : kelvo::kGlyphGround);
    }
    return bmp;
}

}  // namespace bench
