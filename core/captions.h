// The German and English caption sets and the language identifiers that choose them.
#pragma once
#include <array>
#include <string_view>

namespace kelvo {

inline constexpr std::wstring_view kGermanId = L"german.lng";
inline constexpr std::wstring_view kEnglishId = L"english.lng";

struct Caption {
    std::wstring_view component;  // the component's name on the main window
    std::wstring_view text;
};

using CaptionSet = std::array<Caption, 10>;  // in the order they are assigned

const CaptionSet& germanCaptions();
const CaptionSet& englishCaptions();

}  // namespace kelvo
