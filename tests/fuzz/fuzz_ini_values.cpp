// libFuzzer target for the integer and Boolean value rules of the settings file: every text is
// read the same way as by a plain reader of the grammar, and every value read survives being
// written and read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/ini_values.h"

namespace {

// Input bytes to text. ASCII stays as it is; some other bytes become digits of other scripts
// (full-width, Arabic-Indic), which are not digits of the grammar.
std::wstring Text(const std::uint8_t* data, std::size_t size) {
    std::wstring text;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned b = data[i];
        if (b < 0x80) text += static_cast<wchar_t>(b);
        else if (b < 0x8A) text += static_cast<wchar_t>(0xFF10 + (b - 0x80));
        else if (b < 0x94) text += static_cast<wchar_t>(0x0660 + (b - 0x8A));
        else text += static_cast<wchar_t>(0x100 + b);
    }
    return text;
}

int DigitValue(wchar_t c, int base) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (base == 16 && c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (base == 16 && c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// The grammar read the plain way: [+|-] then decimal digits, or "$", "0x" or "0X" and hexadecimal
// digits; nothing else, and a value within the signed 32-bit range.
std::optional<std::int32_t> Reference(std::wstring_view t) {
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == L'+' || t[i] == L'-')) negative = t[i++] == L'-';
    int base = 10;
    if (i < t.size() && t[i] == L'$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == L'0' && (t[i + 1] == L'x' || t[i + 1] == L'X')) {
        base = 16;
        i += 2;
    }
    if (i == t.size()) return std::nullopt;
    constexpr std::int64_t kBeyond = (std::int64_t{1} << 31) + 1;  // any magnitude past the range
    std::int64_t magnitude = 0;
    for (; i < t.size(); ++i) {
        const int d = DigitValue(t[i], base);
        if (d < 0) return std::nullopt;
        magnitude = magnitude * base + d;
        if (magnitude > kBeyond) magnitude = kBeyond;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

[[noreturn]] void Fail(const char* what, const std::wstring& text) {
    std::fprintf(stderr, "property broken: %s; text of %zu characters:", what, text.size());
    for (wchar_t c : text) std::fprintf(stderr, " %04X", static_cast<unsigned>(c));
    std::fprintf(stderr, "\n");
    std::abort();
}

void CheckRoundTrip(std::int32_t value, const std::wstring& from) {
    const std::wstring written = kelvo::iniIntegerText(value);
    if (written != std::to_wstring(value)) Fail("written text is not plain decimal", from);
    if (kelvo::parseIniInteger(written, value == 0 ? 1 : 0) != value) Fail("written value reads back differently", from);
    if (kelvo::parseIniBool(written, value == 0) != (value != 0)) Fail("written value reads back as another Boolean", from);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring text = Text(data, size);
    const std::optional<std::int32_t> expected = Reference(text);
    for (const std::int32_t fallback : {INT32_MIN, 10, 150}) {
        if (kelvo::parseIniInteger(text, fallback) != expected.value_or(fallback)) Fail("integer differs from the grammar", text);
    }
    for (const bool fallback : {false, true}) {
        if (kelvo::parseIniBool(text, fallback) != (expected ? *expected != 0 : fallback)) Fail("Boolean differs from the grammar", text);
    }
    if (expected) CheckRoundTrip(*expected, text);
    if (size >= 4) {
        std::int32_t raw;
        std::memcpy(&raw, data, sizeof raw);
        CheckRoundTrip(raw, text);
    }
    return 0;
}
