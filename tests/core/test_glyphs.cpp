/*
 * Pins down the shape of the clock's 16 x 16 glyph bitmaps and of the 8 x 8 font patterns that the
 * digits must match. Single pixels are read through ink, on which inkBox and uniformBlock build;
 * the other checks compare whole bitmaps or patterns. The tests share no state and can run in any
 * order.
 */
#include "core/glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <set>
#include <string>

namespace kelvo {
namespace {

// Pixels lie row by row: with a size of 16, (3, 2) is element 35. Both coordinates must stay
// within 0..kGlyphSize - 1, since x = 16 would silently read the start of the next row.
bool ink(int glyph, int x, int y) {
    return glyphPixels(glyph)[static_cast<std::size_t>(y * kGlyphSize + x)];
}

struct Box {
    int left, right, top, bottom;  // inclusive
    bool operator==(const Box&) const = default;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// Box. Without it a failed comparison would print raw bytes.
void PrintTo(const Box& b, std::ostream* os) {
    *os << "columns " << b.left << ".." << b.right << ", rows " << b.top << ".." << b.bottom;
}

// The box starts inside out, so the first ink pixel replaces all four edges. A glyph without ink
// keeps right and bottom at -1, which OutOfRangeIndexGivesNoInk relies on.
Box inkBox(int glyph) {
    Box box{kGlyphSize, -1, kGlyphSize, -1};
    for (int y = 0; y < kGlyphSize; ++y)
        for (int x = 0; x < kGlyphSize; ++x)
            if (ink(glyph, x, y)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// True when the 2 x 2 block is all ink or all empty. It reads one column and one row further, so x
// and y may be at most kGlyphSize - 2.
bool uniformBlock(int glyph, int x, int y) {
    const bool first = ink(glyph, x, y);
    return ink(glyph, x + 1, y) == first && ink(glyph, x, y + 1) == first &&
           ink(glyph, x + 1, y + 1) == first;
}

TEST(Glyphs, InkExtents) {
    // Font columns 1..6 doubled: column 1 starts at pixel 2 and column 6 ends at pixel 13. The
    // same holds for the rows.
    const Box digit{2, 13, 2, 13};
    const struct {
        int glyph;
        Box box;
    } cases[] = {
        {0, digit}, {1, digit}, {2, digit}, {3, digit}, {4, digit},
        {5, digit}, {6, digit}, {7, digit}, {8, digit}, {9, digit},
        {kGlyphColon, {6, 9, 4, 13}},
        {kGlyphFullStop, {6, 9, 9, 12}},
        {kGlyphSlash, {2, 13, 3, 14}},
    };
    for (const auto& c : cases) EXPECT_EQ(inkBox(c.glyph), c.box) << "glyph " << c.glyph;
}

// The extents alone would also accept a solid bar; comparing each pixel proves the gap in rows 8
// and 9.
TEST(Glyphs, ColonIsTwoSquares) {
    for (int y = 0; y < kGlyphSize; ++y)
        for (int x = 0; x < kGlyphSize; ++x) {
            const bool inSquare = x >= 6 && x <= 9 && ((y >= 4 && y <= 7) || (y >= 10 && y <= 13));
            EXPECT_EQ(ink(kGlyphColon, x, y), inSquare) << x << "," << y;
        }
}

TEST(Glyphs, FullStopIsOneSquare) {
    for (int y = 0; y < kGlyphSize; ++y)
        for (int x = 0; x < kGlyphSize; ++x)
            EXPECT_EQ(ink(kGlyphFullStop, x, y), x >= 6 && x <= 9 && y >= 9 && y <= 12) << x << "," << y;
}

TEST(Glyphs, DigitsAndColonSitOnTheDoubleSizeGrid) {
    // The upper bound takes in the digits because the colon's index comes after theirs.
    for (int g = 0; g <= kGlyphColon; ++g)
        for (int y = 0; y < kGlyphSize; y += 2)
            for (int x = 0; x < kGlyphSize; x += 2)
                EXPECT_TRUE(uniformBlock(g, x, y)) << "glyph " << g << " block at " << x << "," << y;
}

TEST(Glyphs, FullStopAndSlashSitOnePixelHigher) {
    for (int g : {kGlyphFullStop, kGlyphSlash}) {
        for (int x = 0; x < kGlyphSize; ++x) {
            EXPECT_FALSE(ink(g, x, 0)) << "glyph " << g;
            EXPECT_FALSE(ink(g, x, 15)) << "glyph " << g;
        }
        // Blocks start on odd rows here, the last covering rows 13 and 14. Rows 0 and 15 belong to
        // no block, so they are checked separately above.
        for (int y = 1; y < kGlyphSize - 1; y += 2)
            for (int x = 0; x < kGlyphSize; x += 2)
                EXPECT_TRUE(uniformBlock(g, x, y)) << "glyph " << g << " block at " << x << "," << y;
    }
}

TEST(Glyphs, SlashRisesToTheRight) {
    // Leftmost ink per block row: moving up, the stroke must move right.
    int previousLeft = -1;
    // Visits the upper row of each block from the bottom up: 13, 11, 9, 7, 5, 3.
    for (int y = 13; y >= 3; y -= 2) {
        int left = -1;
        for (int x = 0; x < kGlyphSize && left < 0; ++x)
            if (ink(kGlyphSlash, x, y)) left = x;
        ASSERT_GE(left, 0) << "row " << y;
        if (previousLeft >= 0) {
            // Equal is allowed, so two neighbouring block rows may start in the same column.
            EXPECT_GE(left, previousLeft) << "row " << y;
        }
        previousLeft = left;
    }
    // A vertical stroke would pass the loop above; these corners of the ink box force the slant.
    EXPECT_TRUE(ink(kGlyphSlash, 2, 14));
    EXPECT_TRUE(ink(kGlyphSlash, 13, 3));
    EXPECT_FALSE(ink(kGlyphSlash, 13, 14));
    EXPECT_FALSE(ink(kGlyphSlash, 2, 3));
}

TEST(Glyphs, ZeroIsSlashedFromUpperRightToLowerLeft) {
    // The centre 4 x 4 of the zero: ink in the upper right and lower left quarters only,
    // so it is neither a plain ring (letter O) nor a dotted or backslashed zero.
    EXPECT_TRUE(ink(0, 8, 6) && ink(0, 9, 7));
    EXPECT_TRUE(ink(0, 6, 8) && ink(0, 7, 9));
    EXPECT_FALSE(ink(0, 6, 6) || ink(0, 7, 7));
    EXPECT_FALSE(ink(0, 8, 8) || ink(0, 9, 9));
    EXPECT_NE(fontPattern('0'), fontPattern('O'));
}

TEST(Glyphs, OneHasAFullWidthFoot) {
    for (int x = 2; x <= 13; ++x) EXPECT_TRUE(ink(1, x, 13)) << "column " << x;
    // Above the foot it is a narrow stem, not a block.
    EXPECT_FALSE(ink(1, 2, 10));
    EXPECT_FALSE(ink(1, 13, 10));
}

TEST(Glyphs, AllDistinct) {
    std::set<GlyphPixels> seen;
    // insert reports false for a bitmap already in the set, so the later glyph of an equal pair is
    // the one named.
    for (int g = 0; g < kGlyphCount; ++g) EXPECT_TRUE(seen.insert(glyphPixels(g)).second) << "glyph " << g;
}

TEST(Glyphs, OutOfRangeIndexGivesNoInk) {
    EXPECT_FALSE(glyphExists(-1));
    EXPECT_FALSE(glyphExists(kGlyphCount));
    EXPECT_TRUE(glyphExists(0));
    EXPECT_TRUE(glyphExists(kGlyphSlash));
    // inkBox reads every pixel, so even a bad index must yield a full-size bitmap, only without
    // ink.
    for (int g : {-1, kGlyphCount, 1000}) EXPECT_EQ(inkBox(g).right, -1) << "index " << g;
}

TEST(Glyphs, DigitsAreTheFontsDigitsAtDoubleSize) {
    // The About banner draws with fontPattern; its digits must look like the clock's.
    for (int g = 0; g < 10; ++g) {
        // Bit 7 of a pattern byte is the leftmost column. Pixel (5, 9), for example, comes from
        // row 4, bit 5.
        const auto pattern = fontPattern(static_cast<char>('0' + g));
        for (int y = 0; y < kGlyphSize; ++y)
            for (int x = 0; x < kGlyphSize; ++x)
                EXPECT_EQ(ink(g, x, y), ((pattern[static_cast<std::size_t>(y / 2)] >> (7 - x / 2)) & 1) != 0)
                    << "glyph " << g << " at " << x << "," << y;
    }
}

TEST(Font, KnownCharactersStayInsideTheirCell) {
    // Columns 0 and 7 and rows 0 and 7 stay empty so that characters set side by side
    // (the banner) or one above another keep a gap; the slash alone reaches row 7.
    const std::string chars = "0123456789:.ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::set<std::array<std::uint8_t, 8>> seen;
    for (char c : chars) {
        const auto pattern = fontPattern(c);
        EXPECT_EQ(pattern[0], 0) << c;
        EXPECT_EQ(pattern[7], 0) << c;
        // Guards against a character missing from the font: its empty pattern would pass the
        // border checks.
        int inkRows = 0;
        for (std::uint8_t row : pattern) {
            // 0x81 selects bits 7 and 0, the outermost columns.
            EXPECT_EQ(row & 0x81, 0) << c;
            inkRows += row != 0;
        }
        EXPECT_GT(inkRows, 0) << c;
        EXPECT_TRUE(seen.insert(pattern).second) << c << " looks like another character";
    }
}

TEST(Font, UnknownCharactersAndSpaceAreEmpty) {
    const std::array<std::uint8_t, 8> empty{};
    // Small letters are not mapped to capitals. The last value is negative where char is signed,
    // so the lookup has to cope with that too.
    for (char c : {' ', 'a', 'z', '#', '-', '\0', '\x7f', static_cast<char>(0xC4)})
        EXPECT_EQ(fontPattern(c), empty) << static_cast<int>(c);
}

}  // namespace
}  // namespace kelvo
