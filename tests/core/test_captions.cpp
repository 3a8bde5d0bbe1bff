#include "core/captions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvo {
namespace {

struct Expected {
    std::wstring component, german, english;
};

const std::vector<Expected>& expectedCaptions() {
    static const std::vector<Expected> captions = {
        {L"Beenden1", L"&Beenden", L"E&xit"},
        {L"Label1", L"Uhr wird gestartet...", L"Starting clock..."},
        {L"SpracheDeutsch1", L"Deutsch", L"German"},
        {L"SpracheEnglisch1", L"English", L"English"},
        {L"tbeephalfhour", L"Signal zur &halben Stunde", L"Beep each 30 &minutes"},
        {L"tbeephour", L"Signal zur &vollen Stunde", L"Beep each &hour"},
        {L"Titelleisteanzeigen", L"&Titelleiste anzeigen", L"Show &titlebar"},
        {L"tshowdate", L"&Datum anzeigen", L"Show &date"},
        {L"TVordergrund", L"Im &Vordergrund", L"Stay on &top"},
        {L"UeberKelvoClock1", L"&\u00DCber Kelvo Clock...", L"&About Kelvo Clock..."},
    };
    return captions;
}

TEST(Captions, BothSetsInAssignmentOrderWithExactTexts) {
    const CaptionSet& german = germanCaptions();
    const CaptionSet& english = englishCaptions();
    const auto& expected = expectedCaptions();
    ASSERT_EQ(german.size(), expected.size());
    ASSERT_EQ(english.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "entry " << i << " " << expected[i].component);
        EXPECT_EQ(std::wstring(german[i].component), expected[i].component);
        EXPECT_EQ(std::wstring(german[i].text), expected[i].german);
        EXPECT_EQ(std::wstring(english[i].component), expected[i].component);
        EXPECT_EQ(std::wstring(english[i].text), expected[i].english);
    }
}

TEST(Captions, LanguageIdentifiers) {
    EXPECT_EQ(std::wstring(kGermanId), L"german.lng");
    EXPECT_EQ(std::wstring(kEnglishId), L"english.lng");
}

}  // namespace
}  // namespace kelvo
