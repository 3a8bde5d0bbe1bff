/*
 * Holds a font drawn as text, packs it at compile time into one byte per pixel row, and derives
 * the clock's glyphs from it. fontPattern looks a character up in the packed table; buildGlyphs
 * calls it for each clock character and doubles every font pixel both ways. glyphPixels runs
 * buildGlyphs once, on its first call, and from then on hands out references into the stored
 * result. A change to a picture therefore reaches both the patterns and the glyphs.
 */
#include "core/glyphs.h"

#include <cstddef>
#include <stdexcept>

namespace kelvo {
namespace {

// The font as pictures, several characters side by side, one space between them.
// '#' is ink. Characters sit in columns 1..6 and rows 1..6 so that neighbours keep
// a gap; only the slash reaches down to row 7 (its glyph is moved up a pixel).
struct FontGroup {
    // The k-th character here names the k-th picture in the rows below, so both must keep the same
    // order.
    const char* chars;
    // Top to bottom; each string carries nine columns per character, eight of picture and one
    // space, except that the last has no space after it.
    const char* rows[8];
};

constexpr FontGroup kFontArt[] = {
    {"0123456",
     {"........ ........ ........ ........ ........ ........ ........",
      "..####.. ...##... ..####.. ..####.. ....##.. .######. ..####..",
      ".##..##. ..###... .##..##. .##..##. ...###.. .##..... .##.....",
      ".##.###. ...##... ....##.. ...###.. ..####.. .#####.. .#####..",
      ".###.##. ...##... ...##... .....##. .##.##.. .....##. .##..##.",
      ".##..##. ...##... ..##.... .##..##. .######. .##..##. .##..##.",
      "..####.. .######. .######. ..####.. ....##.. ..####.. ..####..",
      "........ ........ ........ ........ ........ ........ ........"}},
    {"789:./ ",
     {"........ ........ ........ ........ ........ ........ ........",
      ".######. ..####.. ..####.. ........ ........ ........ ........",
      ".....##. .##..##. .##..##. ...##... ........ .....##. ........",
      "....##.. ..####.. .##..##. ...##... ........ .....##. ........",
      "...##... .##..##. ..#####. ........ ........ ...##... ........",
      "..##.... .##..##. .....##. ...##... ...##... ...##... ........",
      "..##.... ..####.. ..####.. ...##... ...##... .##..... ........",
      "........ ........ ........ ........ ........ .##..... ........"}},
    {"ABCDEFG",
     {"........ ........ ........ ........ ........ ........ ........",
      "..####.. .#####.. ..####.. .####... .######. .######. ..####..",
      ".##..##. .##..##. .##..##. .##.##.. .##..... .##..... .##.....",
      ".##..##. .#####.. .##..... .##..##. .#####.. .#####.. .##.###.",
      ".######. .##..##. .##..... .##..##. .##..... .##..... .##..##.",
      ".##..##. .##..##. .##..##. .##.##.. .##..... .##..... .##..##.",
      ".##..##. .#####.. ..####.. .####... .######. .##..... ..#####.",
      "........ ........ ........ ........ ........ ........ ........"}},
    {"HIJKLMN",
     {"........ ........ ........ ........ ........ ........ ........",
      ".##..##. ..####.. ...####. .##..##. .##..... .#....#. .##..##.",
      ".##..##. ...##... .....##. .##.##.. .##..... .##..##. .###.##.",
      ".######. ...##... .....##. .####... .##..... .######. .######.",
      ".##..##. ...##... .##..##. .####... .##..... .#.##.#. .##.###.",
      ".##..##. ...##... .##..##. .##.##.. .##..... .#....#. .##..##.",
      ".##..##. ..####.. ..####.. .##..##. .######. .#....#. .##..##.",
      "........ ........ ........ ........ ........ ........ ........"}},
    {"OPQRSTU",
     {"........ ........ ........ ........ ........ ........ ........",
      "..####.. .#####.. ..####.. .#####.. ..#####. .######. .##..##.",
      ".##..##. .##..##. .##..##. .##..##. .##..... ...##... .##..##.",
      ".##..##. .##..##. .##..##. .##..##. ..####.. ...##... .##..##.",
      ".##..##. .#####.. .##..##. .#####.. .....##. ...##... .##..##.",
      ".##..##. .##..... .##.##.. .##.##.. .....##. ...##... .##..##.",
      "..####.. .##..... ..##.##. .##..##. .#####.. ...##... ..####..",
      "........ ........ ........ ........ ........ ........ ........"}},
    {"VWXYZ",
     {"........ ........ ........ ........ ........",
      ".##..##. .#....#. .##..##. .##..##. .######.",
      ".##..##. .#....#. .##..##. .##..##. ....##..",
      ".##..##. .#.##.#. ..####.. ..####.. ...##...",
      ".##..##. .######. ..####.. ...##... ..##....",
      "..####.. .##..##. .##..##. ...##... .##.....",
      "...##... .#....#. .##..##. ...##... .######.",
      "........ ........ ........ ........ ........"}},
};

using Pattern = std::array<std::uint8_t, 8>;
using FontTable = std::array<Pattern, 128>;

// Built at compile time; a malformed picture above stops the build (throw is not
// allowed in a constant expression).
constexpr FontTable buildFont() {
    // Starts all zero, so a code without a picture, such as a lower-case letter, keeps an empty
    // pattern.
    FontTable table{};
    for (const FontGroup& group : kFontArt) {
        for (std::size_t k = 0; group.chars[k] != '\0'; ++k) {
            const auto code = static_cast<unsigned char>(group.chars[k]);
            if (code >= table.size()) throw std::logic_error("font character out of range");
            for (std::size_t row = 0; row < 8; ++row) {
                const char* line = group.rows[row];
                std::uint8_t bits = 0;
                for (std::size_t col = 0; col < 8; ++col) {
                    // Pictures start nine columns apart: for k = 2 the columns read are 18 to 25.
                    // A row that is too short also stops the build, since its terminator is
                    // neither '#' nor '.', and reading beyond it is not allowed in a constant
                    // expression.
                    const char c = line[k * 9 + col];
                    if (c != '#' && c != '.') throw std::logic_error("bad font picture");
                    // Column 0 goes to bit 7, so the row "..####.." becomes 0x3C.
                    if (c == '#') bits = static_cast<std::uint8_t>(bits | (0x80u >> col));
                }
                table[code][row] = bits;
            }
        }
    }
    return table;
}

// Being constexpr, this forces buildFont to run in the compiler, which is what turns its throws
// into build errors.
constexpr FontTable kFont = buildFont();

// The position in this list is the glyph index, so the order must agree with kGlyphColon,
// kGlyphFullStop and kGlyphSlash, and each digit must sit at its own value.
constexpr char kGlyphChars[kGlyphCount] = {'0', '1', '2', '3', '4', '5', '6',
                                           '7', '8', '9', ':', '.', '/'};

std::array<GlyphPixels, kGlyphCount> buildGlyphs() {
    std::array<GlyphPixels, kGlyphCount> glyphs{};
    for (int g = 0; g < kGlyphCount; ++g) {
        const Pattern pattern = fontPattern(kGlyphChars[g]);
        // The full stop and the slash look better one pixel higher than the grid puts them.
        const int lift = (g == kGlyphFullStop || g == kGlyphSlash) ? 1 : 0;
        GlyphPixels& pixels = glyphs[static_cast<std::size_t>(g)];
        for (int y = 0; y < kGlyphSize; ++y) {
            // Two pixel rows share one font row. Without lift, y = 2 and 3 read row 1; with lift,
            // y = 1 and 2 do, which moves the ink up one pixel.
            const int row = (y + lift) / 2;
            // Reached only with lift, at y = 15, where (15 + 1) / 2 is 8, past the pattern's last
            // row. The pixels stay blank from the initialisation above.
            if (row > 7) continue;
            for (int x = 0; x < kGlyphSize; ++x) {
                const int col = x / 2;
                // The mask mirrors the packing in buildFont: x = 6 and 7 both give column 3 and
                // test bit 0x10.
                const bool ink = (pattern[static_cast<std::size_t>(row)] & (0x80u >> col)) != 0;
                pixels[static_cast<std::size_t>(y * kGlyphSize + x)] = ink;
            }
        }
    }
    return glyphs;
}

}  // namespace

std::array<std::uint8_t, 8> fontPattern(char c) {
    // Where plain char is signed, a byte above 127 would be negative; as unsigned char it becomes
    // 128 to 255 and the size check turns it away.
    const auto code = static_cast<unsigned char>(c);
    if (code >= kFont.size()) return {};
    return kFont[code];
}

const GlyphPixels& glyphPixels(int index) {
    // A function-local static is initialised once, even with several threads, and lives until the
    // program ends, so returned references stay valid.
    static const std::array<GlyphPixels, kGlyphCount> glyphs = buildGlyphs();
    static const GlyphPixels blank{};
    if (!glyphExists(index)) return blank;  // a caller bug should not read past the table
    return glyphs[static_cast<std::size_t>(index)];
}

}  // namespace kelvo
