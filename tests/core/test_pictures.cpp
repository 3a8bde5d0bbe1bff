/*
 * Checks the icon, banner and logo pictures for size, colours and layout, then the .ico and .bmp
 * bytes made from them. decodeIconImage and decodeBmp turn those bytes back into a Picture, so the
 * encoders are compared with their input pixel by pixel. A Picture keeps its top row first and red
 * in the low byte, whereas both file formats store the bottom row first and blue first. The last
 * test needs the generated resource files to exist on disk before it runs.
 */
#include "core/pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#include "core/bytes.h"

namespace kelvo {
namespace {


// Blue, green, red bytes as stored in a palette entry or a 24-bit pixel.
std::uint32_t bgrAt(const Bytes& b, std::size_t at) {
    // The stored bytes 80 00 00 become 0x800000, which is navy: blue ends up in the third byte and
    // red in the lowest.
    return static_cast<std::uint32_t>(b.at(at + 2) | (b.at(at + 1) << 8) | (b.at(at) << 16));
}

// Comparing the set with an expected one proves two things: no other colour occurs, and each
// expected colour is really used.
std::set<std::uint32_t> coloursOf(const Picture& p) { return {p.pixels.begin(), p.pixels.end()}; }

constexpr std::uint32_t kNavy = 0x800000, kCyan = 0xFFFF00, kBlack = 0x000000, kWhite = 0xFFFFFF;
// The order is part of the check, because a 4-bit pixel is an index into this table: 4 is navy and
// 14 is cyan.
constexpr std::array<std::uint32_t, 16> kStandardPalette = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

TEST(Pictures, Sizes) {
    const struct {
        const char* name;
        Picture picture;
        int width, height;
    } cases[] = {
        {"icon 32", iconImage32(), 32, 32},
        {"icon 16", iconImage16(), 16, 16},
        {"banner", aboutBanner(), 213, 67},
        {"logo", aboutLogo(), 246, 34},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.picture.width, c.width) << c.name;
        EXPECT_EQ(c.picture.height, c.height) << c.name;
        EXPECT_EQ(c.picture.pixels.size(), static_cast<std::size_t>(c.width * c.height)) << c.name;
    }
}

TEST(Pictures, SmallIconIsNavyAndCyan) {
    EXPECT_EQ(coloursOf(iconImage16()), (std::set<std::uint32_t>{kNavy, kCyan}));
}

TEST(Pictures, LargeIconUsesTheStandardPalette) {
    const auto colours = coloursOf(iconImage32());
    // Rules out a blank picture, which the palette check alone would accept.
    EXPECT_GE(colours.size(), 2u);
    for (std::uint32_t c : colours)
        EXPECT_NE(std::find(kStandardPalette.begin(), kStandardPalette.end(), c), kStandardPalette.end())
            << std::hex << c;
}

// Reads one image of a .ico back into a picture, checking its header on the way.
Picture decodeIconImage(const Bytes& ico, std::size_t at, std::uint32_t bytes, int size) {
    Picture p;
    // Each image starts with a 40-byte bitmap header, followed by the palette, the colour rows and
    // the mask rows.
    EXPECT_EQ(u32At(ico, at), 40u);
    EXPECT_EQ(static_cast<int>(u32At(ico, at + 4)), size);
    EXPECT_EQ(static_cast<int>(u32At(ico, at + 8)), 2 * size) << "height counts colour bitmap and mask";
    EXPECT_EQ(u16At(ico, at + 12), 1u);
    EXPECT_EQ(u16At(ico, at + 14), 4u);
    EXPECT_EQ(u32At(ico, at + 16), 0u) << "uncompressed";
    const std::uint32_t colours = u32At(ico, at + 32);
    // Zero is the format's way of saying that the palette has the full number of entries, which is
    // 16 at 4 bits per pixel.
    EXPECT_TRUE(colours == 0 || colours == 16);

    const std::size_t palette = at + 40;
    for (std::size_t i = 0; i < 16; ++i) {
        const std::size_t q = palette + 4 * i;
        const std::uint32_t c = bgrAt(ico, q);
        EXPECT_EQ(c, kStandardPalette[i]) << "palette entry " << i;
        EXPECT_EQ(ico.at(q + 3), 0) << "palette entry " << i;
    }

    // Rows are padded to whole 32-bit units. At size 32 a colour row takes 16 bytes and a mask row
    // 4; at size 16 they take 8 and 4, although 16 mask bits alone would need only 2.
    const auto xorRow = static_cast<std::size_t>((size * 4 + 31) / 32 * 4);
    const auto andRow = static_cast<std::size_t>((size + 31) / 32 * 4);
    const auto rows = static_cast<std::size_t>(size);
    // This gives 744 bytes for the large image and 296 for the small one.
    EXPECT_EQ(bytes, 40 + 64 + (xorRow + andRow) * rows);
    const std::size_t xorStart = palette + 64, andStart = xorStart + xorRow * rows;

    p.width = p.height = size;
    p.pixels.resize(rows * rows);
    for (std::size_t y = 0; y < rows; ++y)
        for (std::size_t x = 0; x < rows; ++x) {
            // Counts rows from the bottom, and finds two pixels in each byte with the left one in
            // the high half. Pixel x = 5 is the low half of byte 2 of its row.
            const std::uint8_t pair = ico.at(xorStart + (rows - 1 - y) * xorRow + x / 2);
            p.pixels[y * rows + x] = kStandardPalette[x % 2 == 0 ? pair >> 4 : pair & 0xF];
        }
    // A set mask bit would let the background show through, so the mask has to be zero throughout,
    // padding included.
    for (std::size_t i = andStart; i < andStart + andRow * rows; ++i)
        EXPECT_EQ(ico.at(i), 0) << "mask byte " << i - andStart << " is not opaque";
    return p;
}

TEST(Pictures, IconFileHoldsBothImages) {
    const Bytes ico = iconFile();
    // The file header takes 6 bytes and each directory entry 16. The subscripts below depend on
    // these 38 bytes being there, hence an assertion.
    ASSERT_GE(ico.size(), 6u + 2 * 16);
    EXPECT_EQ(u16At(ico, 0), 0u);
    EXPECT_EQ(u16At(ico, 2), 1u) << "type icon";
    ASSERT_EQ(u16At(ico, 4), 2u);

    const struct {
        int size;
        Picture expected;
    } images[] = {{32, iconImage32()}, {16, iconImage16()}};
    // Tracks where the next image must begin: 38 for the first, 782 for the second, and 1078 at
    // the end.
    std::size_t next = 6 + 2 * 16;
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("image " + std::to_string(images[i].size));
        const std::size_t entry = 6 + 16 * i;
        EXPECT_EQ(ico[entry], images[i].size);
        EXPECT_EQ(ico[entry + 1], images[i].size);
        EXPECT_EQ(ico[entry + 2], 16) << "colour count";
        EXPECT_EQ(ico[entry + 3], 0);
        EXPECT_EQ(u16At(ico, entry + 4), 1u) << "planes";
        EXPECT_EQ(u16At(ico, entry + 6), 4u) << "bits per pixel";
        const std::uint32_t bytes = u32At(ico, entry + 8);
        const std::uint32_t offset = u32At(ico, entry + 12);
        EXPECT_EQ(offset, next) << "images follow the directory back to back";
        ASSERT_LE(offset + bytes, ico.size());
        const Picture decoded = decodeIconImage(ico, offset, bytes, images[i].size);
        EXPECT_TRUE(decoded.pixels == images[i].expected.pixels);
        next = offset + bytes;
    }
    // Nothing may follow the last image.
    EXPECT_EQ(next, ico.size());
}

// Starts inside out, with 1 << 20 beyond any picture size used here, so the first ink pixel sets
// all four edges.
struct InkBox {
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
};

TEST(Pictures, BannerText) {
    constexpr std::uint32_t kGround = 0x9D4E01, kInk = 0xFDAE61;
    const Picture p = aboutBanner();
    EXPECT_EQ(coloursOf(p), (std::set<std::uint32_t>{kGround, kInk}));

    InkBox box;
    // One flag per column, set if any row has ink there; the letter count below is made from
    // these.
    std::vector<bool> inkColumn(static_cast<std::size_t>(p.width), false);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y) == kInk) {
                // The new box is built completely from the old edges before it is assigned, so
                // reading box on the right-hand side is fine.
                box = {std::min(box.left, x), std::max(box.right, x), std::min(box.top, y), std::max(box.bottom, y)};
                inkColumn[static_cast<std::size_t>(x)] = true;
            }
    EXPECT_GE(box.left, 18);
    EXPECT_LE(box.right, 189);
    EXPECT_GE(box.right - box.left + 1, 150) << "the text should fill most of its line";
    EXPECT_EQ(box.top, 29);
    EXPECT_EQ(box.bottom, 40);

    // "KELVO CLOCK": ten letters, each a solid band of ink columns with gaps between.
    int letters = 0;
    // Counts the columns where a run of ink begins, so the space between the words adds nothing.
    // Testing x == 0 first keeps x - 1 from wrapping round.
    for (std::size_t x = 0; x < inkColumn.size(); ++x) letters += inkColumn[x] && (x == 0 || !inkColumn[x - 1]);
    EXPECT_EQ(letters, 10);
}

TEST(Pictures, LogoLettersAndOutlineOnBlack) {
    const Picture p = aboutLogo();
    const int w = p.width, h = p.height;
    const std::pair<int, int> corners[] = {{0, h - 1}, {0, 0}, {w - 1, 0}, {w - 1, h - 1}};
    for (auto [x, y] : corners)
        EXPECT_EQ(p.at(x, y), kBlack) << "corner " << x << "," << y;

    // With white and black taken out, what remains are the outline's shades.
    auto colours = coloursOf(p);
    EXPECT_TRUE(colours.count(kWhite));
    colours.erase(kWhite);
    colours.erase(kBlack);
    EXPECT_GE(colours.size(), 3u) << "outline colours";

    // Black is the transparent colour: no white letter pixel may touch it, or the
    // outline would have holes.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (p.at(x, y) != kWhite) continue;
            // Looks at all eight neighbours, diagonals included. The centre is visited too, but it
            // is white and so passes.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    // The bounds test has to come before p.at, and continue skips the read for a
                    // neighbour outside the picture.
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) {
                        ADD_FAILURE() << "letter touches the edge at " << x << "," << y;
                        continue;
                    }
                    EXPECT_NE(p.at(nx, ny), kBlack) << "letter meets black at " << nx << "," << ny;
                }
        }
}

// Reads only the pixel offset and the dimensions from the header and checks nothing itself;
// BmpFile asserts the file size before calling it.
Picture decodeBmp(const Bytes& bmp) {
    Picture p;
    p.width = static_cast<int>(u32At(bmp, 18));
    p.height = static_cast<int>(u32At(bmp, 22));
    const auto w = static_cast<std::size_t>(p.width), h = static_cast<std::size_t>(p.height);
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const std::size_t stride = (w * 3 + 3) / 4 * 4;
    const std::size_t bits = u32At(bmp, 10);
    p.pixels.resize(w * h);
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t q = bits + (h - 1 - y) * stride + 3 * x;
            p.pixels[y * w + x] = bgrAt(bmp, q);
        }
    return p;
}

// Gives each pixel its own value, and three different channel values within a pixel, so swapped
// rows, columns or channels show up. The channels must fit in a byte, which limits the width to 7
// and the height to 6: x = 6 gives 241, x = 7 would give 281 and spill into green.
Picture gradient(int width, int height) {
    Picture p{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.pixels.push_back(static_cast<std::uint32_t>(x * 40 + 1) | static_cast<std::uint32_t>(y * 50 + 2) << 8 |
                               0x7F0000u);
    return p;
}

TEST(Pictures, BmpFile) {
    // The widths cover every possible padding: 0 bytes for 4, 1 for 5, 2 for the logo's 246 and 3
    // for 3.
    const struct {
        const char* name;
        Picture picture;
        std::size_t stride;
    } cases[] = {
        {"1x1", gradient(1, 1), 4},   {"3x2", gradient(3, 2), 12}, {"4x3", gradient(4, 3), 12},
        {"5x2", gradient(5, 2), 16},  {"banner", aboutBanner(), 640}, {"logo", aboutLogo(), 740},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bmp = bmpFile(c.picture);
        const std::size_t image = c.stride * static_cast<std::size_t>(c.picture.height);
        // The 54 bytes are a 14-byte file header and a 40-byte bitmap header. The unchecked
        // subscripts that follow rely on this size.
        ASSERT_EQ(bmp.size(), 54 + image);
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        // Each entry gives a byte offset, a field width of 2 or 4 bytes, and the expected value.
        const struct { std::size_t at; int width; std::uint32_t value; } fields[] = {
            {2, 4, static_cast<std::uint32_t>(bmp.size())}, {6, 4, 0}, {10, 4, 54},
            {14, 4, 40}, {18, 4, static_cast<std::uint32_t>(c.picture.width)},
            {22, 4, static_cast<std::uint32_t>(c.picture.height)},  // positive: bottom-up
            {26, 2, 1}, {28, 2, 24}, {30, 4, 0}, {34, 4, static_cast<std::uint32_t>(image)},
        };
        for (const auto& f : fields)
            EXPECT_EQ(f.width == 2 ? u16At(bmp, f.at) : u32At(bmp, f.at), f.value) << "at " << f.at;
        // Any non-zero horizontal resolution will do, so the exact number is left open.
        EXPECT_GT(u32At(bmp, 38), 0u) << "resolution";

        EXPECT_TRUE(decodeBmp(bmp).pixels == c.picture.pixels);
        // The first stored pixel is the bottom-left one, blue first.
        const std::uint32_t bottomLeft = c.picture.at(0, c.picture.height - 1);
        // In a Picture value blue is the third byte, so it is shifted down by 16 to compare with
        // the first stored byte.
        EXPECT_EQ(bmp[54], (bottomLeft >> 16) & 0xFF);
        EXPECT_EQ(bmp[55], (bottomLeft >> 8) & 0xFF);
        EXPECT_EQ(bmp[56], bottomLeft & 0xFF);
        // Row padding is zero.
        const auto used = static_cast<std::size_t>(c.picture.width) * 3;
        // decodeBmp skips the padding, so stray bytes there would go unnoticed without this loop.
        for (std::size_t row = 0; row < static_cast<std::size_t>(c.picture.height); ++row)
            for (std::size_t i = used; i < c.stride; ++i) EXPECT_EQ(bmp[54 + row * c.stride + i], 0);
    }
}

Bytes readFile(const std::string& path) {
    // Binary mode keeps Windows from translating line endings. A file that cannot be opened gives
    // an empty result, which the caller reports as missing.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Changing a drawing or an encoder makes this fail until the files are generated again.
// KELVO_GENERATED_RES is the directory that holds them and has to be defined when this is
// compiled.
TEST(Pictures, GeneratedResourcesMatch) {
    const struct {
        const char* file;
        Bytes bytes;
    } cases[] = {
        {"MAINICON.ico", iconFile()},
        {"banner.bmp", bmpFile(aboutBanner())},
        {"logo.bmp", bmpFile(aboutLogo())},
    };
    for (const auto& c : cases) {
        const Bytes onDisk = readFile(std::string(KELVO_GENERATED_RES) + "/" + c.file);
        ASSERT_FALSE(onDisk.empty()) << c.file << " missing from " << KELVO_GENERATED_RES;
        EXPECT_TRUE(onDisk == c.bytes) << c.file << " differs";  // not EXPECT_EQ: no byte dump
    }
}

}  // namespace
}  // namespace kelvo
