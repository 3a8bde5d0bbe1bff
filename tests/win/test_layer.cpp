// The layer's image list and the clock's glyph set in it; the application object's COM and its
// failure handler.
#include <gtest/gtest.h>
#include <objbase.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/glyphs.h"
#include "fixture.h"
#include "winui/control.h"

using namespace testing_clock;
using namespace winui;

namespace {

// Tests the layer beneath the clock: an image list's copies into bitmaps, the COM apartment the
// application object holds, and the box that reports an exception. The glyph tests read bitmaps
// back pixel by pixel, first in a bitmap of their own and then in a cell the running clock shows.
// The failure test swaps MessageBoxW in the import table for a recorder, so the text can be
// compared with no box on the screen. PixelsOf returns rows from the top down with x running
// fastest, the order in which the expected pixel lists are written.
std::vector<std::uint32_t> PixelsOf(const winui::TBitmap& bmp) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < bmp.Height(); ++y) {
        for (int x = 0; x < bmp.Width(); ++x) pixels.push_back(bmp.Pixel(x, y));
    }
    return pixels;
}

// True when `bmp` is glyph `index` of the clock's set, pixel for pixel.
::testing::AssertionResult IsGlyph(const winui::TBitmap& bmp, int index) {
    // The size is settled first, so the loops below read no pixel outside the bitmap.
    if (bmp.Width() != kelvo::kGlyphSize || bmp.Height() != kelvo::kGlyphSize) {
        return ::testing::AssertionFailure() << "size " << bmp.Width() << "x" << bmp.Height();
    }
    for (int y = 0; y < kelvo::kGlyphSize; ++y) {
        for (int x = 0; x < kelvo::kGlyphSize; ++x) {
            const std::uint32_t want = GlyphColour(index, x, y);
            if (bmp.Pixel(x, y) != want) {
                return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << std::hex
                                                     << bmp.Pixel(x, y) << ", glyph " << index << " has " << want;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(ImageList, GetBitmapRefusesIndexesOutsideTheListAndLeavesTheBitmapAsItWas) {
    winui::TImageList list;
    list.Width = 4;
    list.Height = 2;
    list.Add(winui::TImageList::Image(8, 0x123456));
    // The list now holds two images of 4 x 2 pixels; in this one 1 to 4 are the top row and 5 to 8
    // the bottom row.
    list.Add({1, 2, 3, 4, 5, 6, 7, 8});

    winui::TBitmap empty;
    // With two images the valid indexes are 0 and 1, so -1 and 2 are the nearest ones to refuse.
    for (int index : {-1, 2, 13, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(list.GetBitmap(index, &empty));
        EXPECT_TRUE(empty.Empty());
    }

    winui::TBitmap bmp;
    ASSERT_TRUE(list.GetBitmap(1, &bmp));
    ASSERT_EQ(bmp.Width(), 4);
    ASSERT_EQ(bmp.Height(), 2);
    EXPECT_EQ(PixelsOf(bmp), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    // The handle is compared as well as the pixels, so a refused lookup that rebuilt the bitmap
    // with equal content would still fail.
    const HBITMAP handle = bmp.Handle();
    for (int index : {-1, 2, 13}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(list.GetBitmap(index, &bmp));
        EXPECT_EQ(bmp.Handle(), handle);
        EXPECT_EQ(PixelsOf(bmp), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    }
    // A bitmap of another size is made the image's size.
    winui::TBitmap big;
    big.SetSize(9, 9);
    ASSERT_TRUE(list.GetBitmap(0, &big));
    EXPECT_EQ(big.Width(), 4);
    EXPECT_EQ(big.Height(), 2);
    EXPECT_EQ(PixelsOf(big), std::vector<std::uint32_t>(8, 0x123456));
}

TEST_F(ClockTest, TheGlyphSetHoldsTheThirteenGlyphsAndRefusesEveryOtherIndex) {
    StartClock();
    TImageList* glyphs = Form1->ImageList1;
    ASSERT_NE(glyphs, nullptr);
    EXPECT_EQ(glyphs->Count(), 13);
    EXPECT_EQ(glyphs->Width, 16);
    EXPECT_EQ(glyphs->Height, 16);
    for (int index = 0; index < kelvo::kGlyphCount; ++index) {
        winui::TBitmap bmp;
        EXPECT_TRUE(glyphs->GetBitmap(index, &bmp));
        EXPECT_TRUE(IsGlyph(bmp, index)) << "glyph " << index;
    }

    // A cell that shows a glyph keeps showing it after a refused lookup, on the face too.
    Form1->Timer1->SetEnabled(false);
    FormatSettings.TwelveHourClock = false;
    // In 24-hour form hour 19 puts a 1 in the first cell, which is why glyph 1 is expected there
    // below.
    TickAt(2015, 12, 26, 19, 48, 36);
    ShowClock();
    TBitmap* cell = Form1->Image1->Picture()->Bitmap();
    ASSERT_TRUE(IsGlyph(*cell, 1));
    const ClientShot before = ShootClient(Form1->Panel1->Handle());
    for (int index : {13, -1}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(glyphs->GetBitmap(index, cell));
        // Forces the cell to be drawn again from its bitmap; without it the shot could show pixels
        // drawn before the refused lookup.
        Form1->Image1->Refresh();
        EXPECT_TRUE(IsGlyph(*cell, 1));
        EXPECT_EQ(ShootClient(Form1->Panel1->Handle()).pixels, before.pixels);
    }
}

// ---- the application object ---------------------------------------------------------------------

TEST_F(ClockTest, TheApplicationHoldsApartmentThreadedComFromInitializeUntilItIsGone) {
    StartClock();
    // This thread is in a single-threaded apartment: a multithreaded one is refused.
    const HRESULT during = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Each successful CoInitializeEx needs its own CoUninitialize, while the refused call took no
    // reference and must not be balanced.
    if (SUCCEEDED(during)) CoUninitialize();
    EXPECT_EQ(during, RPC_E_CHANGED_MODE);
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    ASSERT_EQ(CoGetApartmentType(&type, &qualifier), S_OK);
    // Which of the two it is depends on whether this thread was the first in the process to enter
    // a single-threaded apartment.
    EXPECT_TRUE(type == APTTYPE_MAINSTA || type == APTTYPE_STA) << type;

    StopClock();
    // Released: the thread is free to enter another kind of apartment.
    const HRESULT after = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(after)) CoUninitialize();
    // S_OK, not S_FALSE: S_FALSE would mean that COM was still initialised on this thread.
    EXPECT_EQ(after, S_OK);
}

namespace {

struct ShownBox {
    int calls = 0;
    std::wstring text;
};
// MessageBoxW has no parameter for a caller's context, so the recorder reaches its record through
// this static.
ShownBox& Shown() {
    static ShownBox box;
    return box;
}
// Returns at once as if OK had been pressed, so no modal loop runs. The text is copied because the
// caller's buffer need not outlive the call.
int WINAPI RecordBox(HWND, LPCWSTR text, LPCWSTR, UINT) {
    ++Shown().calls;
    Shown().text = text;
    return IDOK;
}

}  // namespace

TEST(FailureHandler, ShowsTheWholeMessageOrOneCutCleanlyBetweenCharacters) {
    ImportSwap swap(ImportSlot("user32.dll", "MessageBoxW"), reinterpret_cast<void*>(&RecordBox));
    ASSERT_NE(swap.Original(), nullptr) << "the layer calls MessageBoxW through the import table";
    TApplication app;
    const std::size_t limit = kShownMessageLength;
    const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600, a surrogate pair in UTF-16
    const std::wstring smileW = L"\xD83D\xDE00";
    struct Case {
        const char* what;
        std::string message;
        std::wstring shown;
    };
    // Lengths count UTF-16 units. One unit beyond the limit keeps limit - 1 units and adds the
    // ellipsis, which makes exactly the limit. With limit - 2 letters before the pair, that cut
    // would fall between its halves, so the whole pair goes and the result is limit - 1 long. With
    // limit - 3 letters the pair fits whole: limit - 3 + 2 + 1 is the limit again.
    const std::vector<Case> cases = {
        {"short", "disk full", L"disk full"},
        {"just below the old buffer", std::string(511, 'a'), std::wstring(511, L'a')},
        {"the old buffer's size", std::string(512, 'a'), std::wstring(512, L'a')},
        {"beyond it", std::string(600, 'a'), std::wstring(600, L'a')},
        {"at the limit", std::string(limit, 'b'), std::wstring(limit, L'b')},
        {"one beyond the limit", std::string(limit + 1, 'b'), std::wstring(limit - 1, L'b') + L'\u2026'},
        {"far beyond", std::string(100000, 'c'), std::wstring(limit - 1, L'c') + L'\u2026'},
        {"a pair across the cut", std::string(limit - 2, 'd') + smile + "dd", std::wstring(limit - 2, L'd') + L'\u2026'},
        {"a pair before the cut", std::string(limit - 3, 'e') + smile + "ee", std::wstring(limit - 3, L'e') + smileW + L'\u2026'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case, so the count of 1 below belongs to this exception alone.
        Shown() = ShownBox{};
        try {
            throw std::runtime_error(c.message);
        } catch (...) {
            // HandleException takes no argument, so it has to be called inside the handler, while
            // the exception is still the current one.
            app.HandleException();
        }
        EXPECT_EQ(Shown().calls, 1);
        EXPECT_EQ(Shown().text.size(), c.shown.size());
        EXPECT_TRUE(Shown().text == c.shown);  // not printed: it may be long
    }
    Shown() = ShownBox{};
    try {
        // An int carries no message, so the fixed sentence is expected instead.
        throw 42;
    } catch (...) {
        app.HandleException();
    }
    EXPECT_EQ(Shown().text, L"An unexpected error occurred.");
}
