/*
 * Feeds tables of texts to the INI integer and boolean parsers and checks that the writers produce
 * text the parsers read back. Parsing is strict: one optional sign, then decimal digits or
 * hexadecimal digits after $ or 0x, with nothing before or after and a value that fits 32 signed
 * bits. Anything else gives the caller's fallback, so the tables are run with two fallbacks to
 * tell a parsed value from a returned default.
 */
#include "core/ini_values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace kelvo {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(ParseIniInteger, AcceptedTexts) {
    struct Case {
        std::wstring text;
        std::int32_t expected;
    };
    // Leading zeros do not count towards the range; only the value does. The magnitude 80000000
    // hex fits with a minus sign alone, which is why -$80000000 is here and $80000000 is among the
    // rejected texts.
    const std::vector<Case> cases = {
        {L"10", 10},
        {L"-5", -5},
        {L"+7", 7},
        {L"0", 0},
        {L"-0", 0},
        {L"007", 7},
        {L"150", 150},
        {L"2147483647", kMax},
        {L"-2147483648", kMin},
        {L"00000000000000000000042", 42},
        {L"$FF", 255},
        {L"$ff", 255},
        {L"0x1f", 31},
        {L"0X1F", 31},
        {L"0x0", 0},
        {L"$0", 0},
        {L"-$10", -16},
        {L"+$10", 16},
        {L"-0x10", -16},
        {L"$7FFFFFFF", kMax},
        {L"-$80000000", kMin},
        {L"$00000000000000FF", 255},
        {L"$AbCdEf", 0xABCDEF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\"");
        EXPECT_EQ(parseIniInteger(c.text, 4242), c.expected);
        EXPECT_EQ(parseIniInteger(c.text, -1), c.expected);
    }
}

TEST(ParseIniInteger, RejectedTextsGiveTheFallback) {
    // Hexadecimal is not read as a bit pattern: $FFFFFFFF is out of range, not -1. A sign may only
    // stand before the prefix, so $-1 fails where -$10 is accepted.
    const std::vector<std::wstring> texts = {
        L"", L" 10", L"10 ", L"1 0", L"\t10", L"ten", L"false", L"true", L"1.5", L"1e3",
        L"12abc", L"0x", L"0X", L"$", L"-", L"+", L"--5", L"+-5", L"-+5", L"$-1", L"0x+1",
        L"$G", L"0x1G", L"x10", L"#10", L"2147483648", L"-2147483649", L"99999999999999999999",
        L"4294967296", L"4294967295", L"0x100000000", L"$80000000", L"$FFFFFFFF", L"-$80000001",
        L"$100000000",
    };
    for (const std::wstring& text : texts) {
        SCOPED_TRACE(testing::Message() << "text \"" << text << "\"");
        EXPECT_EQ(parseIniInteger(text, 4242), 4242);
        // With kMin as the fallback, a clamped -2147483649 would look right; the 4242 line above
        // catches that.
        EXPECT_EQ(parseIniInteger(text, kMin), kMin);
    }
}

TEST(ParseIniInteger, NoTrailingTerminatorNeeded) {
    // The value ends where the view ends, not at the next character of the underlying buffer.
    const std::wstring buffer = L"12345";
    // A parser that ran on to the buffer's terminator would return 12345 here.
    EXPECT_EQ(parseIniInteger(std::wstring_view(buffer).substr(0, 2), -1), 12);
    EXPECT_EQ(parseIniInteger(std::wstring_view(buffer).substr(0, 0), -1), -1);
}

TEST(ParseIniBool, NumbersAndNonNumbers) {
    struct Case {
        std::wstring text;
        bool whenFallbackFalse, whenFallbackTrue;
    };
    // A valid number gives the same answer under both fallbacks, namely whether it differs from
    // zero. A text that is no valid integer shows as the pair false, true. So the word "false"
    // reads as true when the fallback is true.
    const std::vector<Case> cases = {
        {L"0", false, false},     {L"-0", false, false},    {L"$0", false, false},
        {L"0x0", false, false},   {L"000", false, false},   {L"1", true, true},
        {L"2", true, true},       {L"-1", true, true},      {L"$1", true, true},
        {L"$10", true, true},     {L"2147483647", true, true},
        {L"-2147483648", true, true},
        {L"", false, true},       {L"true", false, true},   {L"false", false, true},
        {L"yes", false, true},    {L" 1", false, true},     {L"0 ", false, true},
        {L"1.0", false, true},    {L"2147483648", false, true},
        {L"$", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\"");
        EXPECT_EQ(parseIniBool(c.text, false), c.whenFallbackFalse);
        EXPECT_EQ(parseIniBool(c.text, true), c.whenFallbackTrue);
    }
}

TEST(IniText, IntegersAndBooleansWriteAsDecimal) {
    struct Case {
        std::int32_t value;
        std::wstring text;
    };
    const std::vector<Case> cases = {
        {-12, L"-12"}, {0, L"0"},    {150, L"150"}, {7, L"7"},
        {-1, L"-1"},   {kMin, L"-2147483648"},      {kMax, L"2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        EXPECT_EQ(iniIntegerText(c.value), c.text);
        // The round trip includes kMin, whose magnitude does not fit in an int32_t, so a writer
        // cannot simply negate it.
        EXPECT_EQ(parseIniInteger(iniIntegerText(c.value), 4242), c.value);
    }

    EXPECT_EQ(std::wstring(iniBoolText(true)), L"1");
    EXPECT_EQ(std::wstring(iniBoolText(false)), L"0");
    for (bool value : {false, true}) {
        // The fallback is the opposite value, so a text that failed to parse could not pass.
        EXPECT_EQ(parseIniBool(iniBoolText(value), !value), value);
    }
    EXPECT_EQ(kIniMaxString, 2047u);
}

}  // namespace
}  // namespace kelvo
