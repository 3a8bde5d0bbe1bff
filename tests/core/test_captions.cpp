/*
 * Pins the German and English caption sets to one expected table, entry by entry, and the two
 * language identifiers to their exact texts.
 */
#include "core/captions.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "tests/expected_captions.h"

namespace kelvo {
namespace {

TEST(Captions, BothSetsInAssignmentOrderWithExactTexts) {
    const CaptionSet& german = germanCaptions();
    const CaptionSet& english = englishCaptions();
    const auto& expected = kelvo_tests::kExpectedCaptions;
    // Both sizes are asserted, not just expected: the loop indexes the sets up to the table's
    // length, so a shorter set would be read past its end.
    ASSERT_EQ(german.size(), std::size(expected));
    ASSERT_EQ(english.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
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
