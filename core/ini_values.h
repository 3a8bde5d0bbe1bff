// How settings values are read from and written to their INI text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvo {

// Decimal with an optional sign, or hexadecimal after "$" or "0x" (sign allowed in front).
// Anything else, an empty text or a value outside the signed 32-bit range gives `fallback`.
std::int32_t parseIniInteger(std::wstring_view text, std::int32_t fallback);
// Read as an integer: 0 is false, any other number true, anything else `fallback`.
bool parseIniBool(std::wstring_view text, bool fallback);

std::wstring iniIntegerText(std::int32_t value);       // "-12", "0", "150"
inline std::wstring_view iniBoolText(bool value) { return value ? L"1" : L"0"; }

inline constexpr std::size_t kIniMaxString = 2047;  // characters kept of a string value

}  // namespace kelvo
