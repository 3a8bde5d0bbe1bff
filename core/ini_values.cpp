/*
 * Converts settings between text and numbers by hand. parseIniInteger strips a sign, then a base
 * prefix, then adds up digits, and gives up with the fallback at the first character that does not
 * fit; parseIniBool builds on it.
 */
#include "core/ini_values.h"

#include <limits>

namespace kelvo {

std::int32_t parseIniInteger(std::wstring_view text, std::int32_t fallback) {
    bool negative = false;
    if (!text.empty() && (text.front() == L'-' || text.front() == L'+')) {
        negative = text.front() == L'-';
        text.remove_prefix(1);
    }
    unsigned base = 10;
    if (!text.empty() && text.front() == L'$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // Catches a bare sign or prefix too, such as "-" or "0x".
    if (text.empty()) return fallback;

    // The magnitude may reach 2^31 for the most negative value; stop as soon as it passes that.
    constexpr std::uint64_t limit = std::uint64_t{1} << 31;
    std::uint64_t magnitude = 0;
    for (wchar_t c : text) {
        unsigned digit;
        if (c >= L'0' && c <= L'9') digit = static_cast<unsigned>(c - L'0');
        else if (base == 16 && c >= L'a' && c <= L'f') digit = static_cast<unsigned>(c - L'a') + 10;
        else if (base == 16 && c >= L'A' && c <= L'F') digit = static_cast<unsigned>(c - L'A') + 10;
        else return fallback;
        magnitude = magnitude * base + digit;
        // Checking after each digit keeps the magnitude at 2^31 or less before the next
        // multiplication, so even very long input cannot overflow 64 bits.
        if (magnitude > limit) return fallback;
    }
    if (negative) return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
    // 2147483648 fits only with a minus sign, and that case has returned above.
    if (magnitude == limit) return fallback;
    return static_cast<std::int32_t>(magnitude);
}

bool parseIniBool(std::wstring_view text, bool fallback) {
    return parseIniInteger(text, fallback ? 1 : 0) != 0;
}

std::wstring iniIntegerText(std::int32_t value) {
    // By hand: the library's formatting would pull a whole printf into a small exe.
    std::int64_t magnitude = value;
    const bool negative = magnitude < 0;
    // Widened to 64 bits first, because -2147483648 has no positive counterpart in 32.
    if (negative) magnitude = -magnitude;
    std::wstring text;
    // The body runs at least once, so zero gives "0".
    do {
        text.insert(text.begin(), static_cast<wchar_t>(L'0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) text.insert(text.begin(), L'-');
    return text;
}

}  // namespace kelvo
