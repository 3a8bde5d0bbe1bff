// The program's pictures, made by code: the application icon and the two About pictures.
#pragma once
#include <cstdint>
#include <vector>

namespace kelvo {

// A 24-bit picture, row-major from the top, colours 0x00BBGGRR.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

// Icon images: 32 x 32 and 16 x 16, 16 colours. The 16 x 16 one uses navy and cyan only.
Picture iconImage32();
Picture iconImage16();
// A complete .ico file holding both images at 4 bits per pixel (no transparent pixels).
std::vector<std::uint8_t> iconFile();

// About banner: 213 x 67, ground red 1 green 78 blue 157, letters red 97 green 174 blue 253,
// "KELVO CLOCK" in the 8 x 8 glyph font at double size inside x 18..189, y 29..40.
Picture aboutBanner();
// About logo: 246 x 34, white letters with a multicoloured outline on black.
Picture aboutLogo();

// A complete bottom-up 24-bit .bmp file of the picture.
std::vector<std::uint8_t> bmpFile(const Picture& p);

}  // namespace kelvo
