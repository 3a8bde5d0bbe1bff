#include "core/pictures.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "core/bytes.h"
#include "core/glyphs.h"

namespace kelvo {
namespace {

constexpr std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return r | (g << 8) | (b << 16);
}

// The standard 16-colour Windows palette, in its usual order; the icon's colour table.
constexpr std::array<std::uint32_t, 16> kPalette = {
    rgb(0, 0, 0),       rgb(128, 0, 0),   rgb(0, 128, 0),   rgb(128, 128, 0),
    rgb(0, 0, 128),     rgb(128, 0, 128), rgb(0, 128, 128), rgb(192, 192, 192),
    rgb(128, 128, 128), rgb(255, 0, 0),   rgb(0, 255, 0),   rgb(255, 255, 0),
    rgb(0, 0, 255),     rgb(255, 0, 255), rgb(0, 255, 255), rgb(255, 255, 255)};
constexpr std::uint32_t kNavy = kPalette[4];
constexpr std::uint32_t kRed = kPalette[9];
constexpr std::uint32_t kAqua = kPalette[14];
constexpr std::uint32_t kWhite = kPalette[15];
constexpr std::uint32_t kBlack = kPalette[0];

constexpr std::uint32_t kBannerGround = rgb(1, 78, 157);
constexpr std::uint32_t kBannerInk = rgb(97, 174, 253);

Picture blankPicture(int width, int height, std::uint32_t colour) {
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), colour);
    return p;
}

void setPixel(Picture& p, int x, int y, std::uint32_t colour) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
    p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)] =
        colour;
}

void fillRect(Picture& p, int x0, int y0, int x1, int y1, std::uint32_t colour) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) setPixel(p, x, y, colour);
}

// Draws `text` in the glyph font, each font pixel scaleX x scaleY; (x, y) is the top left
// of the first character's 8 x 8 cell.
void drawText(Picture& p, std::string_view text, int x, int y, int scaleX, int scaleY,
              std::uint32_t colour) {
    for (char c : text) {
        const auto pattern = fontPattern(c);
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                if ((pattern[static_cast<std::size_t>(row)] & (0x80u >> col)) != 0)
                    fillRect(p, x + col * scaleX, y + row * scaleY, x + col * scaleX + scaleX - 1,
                             y + row * scaleY + scaleY - 1, colour);
        x += 8 * scaleX;
    }
}

// Pure hues from red (0) through to magenta (1275); one channel is always full, so
// never black.
std::uint32_t hue(int h) {
    const auto f = static_cast<std::uint32_t>(h % 255);
    switch (h / 255) {
        case 0: return rgb(255, f, 0);
        case 1: return rgb(255 - f, 255, 0);
        case 2: return rgb(0, 255, f);
        case 3: return rgb(0, 255 - f, 255);
        case 4: return rgb(f, 0, 255);
        default: return rgb(255, 0, 255 - f);
    }
}

void putBitmapInfoHeader(std::vector<std::uint8_t>& out, int width, int height, int bitCount,
                         std::uint32_t imageBytes, std::uint32_t pixelsPerMetre) {
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));
    put16(out, 1);  // planes
    put16(out, static_cast<std::uint32_t>(bitCount));
    put32(out, 0);  // BI_RGB
    put32(out, imageBytes);
    put32(out, pixelsPerMetre);
    put32(out, pixelsPerMetre);
    put32(out, 0);  // colours used: all that the bit count allows
    put32(out, 0);  // colours important: all
}

std::uint32_t paletteIndex(std::uint32_t colour) {
    for (std::size_t i = 0; i < kPalette.size(); ++i)
        if (kPalette[i] == colour) return static_cast<std::uint32_t>(i);
    return 0;  // the icon images use the palette only
}

constexpr std::uint32_t rowBytes(int width, int bitCount) {
    return (static_cast<std::uint32_t>(width * bitCount) + 31u) / 32u * 4u;
}

// One icon image as stored in a .ico: header (height doubled for the AND mask), colour
// table, 4-bit colour bitmap, then the all-opaque AND mask; both bottom-up.
std::vector<std::uint8_t> iconImageData(const Picture& p) {
    const std::uint32_t xorRow = rowBytes(p.width, 4);
    const std::uint32_t andRow = rowBytes(p.width, 1);
    const auto height = static_cast<std::uint32_t>(p.height);
    std::vector<std::uint8_t> out;
    putBitmapInfoHeader(out, p.width, p.height * 2, 4, (xorRow + andRow) * height, 0);
    for (std::uint32_t c : kPalette) {
        out.push_back(static_cast<std::uint8_t>((c >> 16) & 0xFFu));
        out.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFFu));
        out.push_back(static_cast<std::uint8_t>(c & 0xFFu));
        out.push_back(0);
    }
    for (int y = p.height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(xorRow, 0);
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t index = paletteIndex(p.at(x, y));
            auto& byte = row[static_cast<std::size_t>(x / 2)];
            byte = static_cast<std::uint8_t>(byte | (x % 2 == 0 ? index << 4 : index));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    out.insert(out.end(), static_cast<std::size_t>(andRow * height), 0);
    return out;
}

}  // namespace

Picture iconImage16() {
    // A clock face at three o'clock.
    static constexpr std::string_view kArt[16] = {
        ".....######.....",
        "...##......##...",
        "..#....##....#..",
        ".#.....##.....#.",
        ".#.....##.....#.",
        "#......##......#",
        "#......##......#",
        "#......######..#",
        "#......######..#",
        "#..............#",
        "#..............#",
        ".#............#.",
        ".#............#.",
        "..#..........#..",
        "...##......##...",
        ".....######.....",
    };
    Picture p = blankPicture(16, 16, kNavy);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (kArt[y][static_cast<std::size_t>(x)] == '#') setPixel(p, x, y, kAqua);
    return p;
}

Picture iconImage32() {
    // The same clock as the small icon, with a white dial, hour marks and a red hub.
    Picture p = blankPicture(32, 32, kNavy);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Distances in half pixels from the centre, which lies between pixels 15 and 16.
            const int dx = 2 * x - 31, dy = 2 * y - 31;
            const int d2 = dx * dx + dy * dy;
            if (d2 <= 26 * 26) setPixel(p, x, y, kWhite);
            else if (d2 <= 31 * 31) setPixel(p, x, y, kAqua);
        }
    }
    fillRect(p, 15, 3, 16, 5, kNavy);    // 12
    fillRect(p, 26, 15, 28, 16, kNavy);  // 3
    fillRect(p, 15, 26, 16, 28, kNavy);  // 6
    fillRect(p, 3, 15, 5, 16, kNavy);    // 9
    fillRect(p, 15, 7, 16, 16, kNavy);   // minute hand
    fillRect(p, 15, 15, 23, 16, kNavy);  // hour hand
    fillRect(p, 15, 15, 16, 16, kRed);
    return p;
}

std::vector<std::uint8_t> iconFile() {
    const std::vector<std::uint8_t> images[2] = {iconImageData(iconImage32()),
                                                 iconImageData(iconImage16())};
    const int sizes[2] = {32, 16};
    std::vector<std::uint8_t> out;
    put16(out, 0);  // reserved
    put16(out, 1);  // icon
    put16(out, 2);  // image count
    std::uint32_t offset = 6 + 2 * 16;
    for (int i = 0; i < 2; ++i) {
        const auto& image = images[i];
        out.push_back(static_cast<std::uint8_t>(sizes[i]));
        out.push_back(static_cast<std::uint8_t>(sizes[i]));
        out.push_back(16);  // colours
        out.push_back(0);
        put16(out, 1);  // planes
        put16(out, 4);  // bits per pixel
        put32(out, static_cast<std::uint32_t>(image.size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(image.size());
    }
    for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
    return out;
}

Picture aboutBanner() {
    Picture p = blankPicture(213, 67, kBannerGround);
    // Cells of 16 pixels; the font's empty first and last columns make the letter gap,
    // so the ink runs from x 18 to 189 and rows 1..6 of the font land on y 29..40.
    drawText(p, "KELVO CLOCK", 16, 27, 2, 2, kBannerInk);
    return p;
}

Picture aboutLogo() {
    constexpr int kWidth = 246, kHeight = 34;
    constexpr int kScaleX = 5, kScaleY = 4;
    constexpr int kOutline = 3;
    constexpr std::string_view kWord = "KELVO";
    // Ink of the word spans font columns 1..6 of the first cell to the last cell; centre it.
    constexpr int kInkWidth = (static_cast<int>(kWord.size()) - 1) * 8 * kScaleX + 6 * kScaleX;
    constexpr int kLeft = (kWidth - kInkWidth) / 2 - kScaleX;
    constexpr int kTop = (kHeight - 6 * kScaleY) / 2 - kScaleY;

    Picture letters = blankPicture(kWidth, kHeight, kBlack);
    drawText(letters, kWord, kLeft, kTop, kScaleX, kScaleY, kWhite);

    // Everything within a round brush of the letters becomes outline, coloured by hue
    // from left to right.
    Picture p = blankPicture(kWidth, kHeight, kBlack);
    const int firstX = kLeft + kScaleX - kOutline;
    const int lastX = kLeft + kScaleX + kInkWidth - 1 + kOutline;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (letters.at(x, y) == kWhite) {
                setPixel(p, x, y, kWhite);
                continue;
            }
            bool near = false;
            for (int dy = -kOutline; dy <= kOutline && !near; ++dy)
                for (int dx = -kOutline; dx <= kOutline && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = dx * dx + dy * dy <= kOutline * kOutline + 1 && nx >= 0 && ny >= 0 &&
                           nx < kWidth && ny < kHeight && letters.at(nx, ny) == kWhite;
                }
            if (near) setPixel(p, x, y, hue((x - firstX) * 1275 / (lastX - firstX)));
        }
    }
    return p;
}

std::vector<std::uint8_t> bmpFile(const Picture& p) {
    constexpr std::uint32_t kHeaders = 14 + 40;
    const std::uint32_t stride = rowBytes(p.width, 24);
    const std::uint32_t imageBytes = stride * static_cast<std::uint32_t>(p.height);
    std::vector<std::uint8_t> out;
    out.reserve(kHeaders + imageBytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, kHeaders + imageBytes);
    put32(out, 0);  // reserved
    put32(out, kHeaders);
    putBitmapInfoHeader(out, p.width, p.height, 24, imageBytes, 2835);  // 72 dpi
    for (int y = p.height - 1; y >= 0; --y) {
        const std::size_t rowStart = out.size();
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t c = p.at(x, y);
            out.push_back(static_cast<std::uint8_t>((c >> 16) & 0xFFu));
            out.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFFu));
            out.push_back(static_cast<std::uint8_t>(c & 0xFFu));
        }
        out.resize(rowStart + stride, 0);
    }
    return out;
}

}  // namespace kelvo
