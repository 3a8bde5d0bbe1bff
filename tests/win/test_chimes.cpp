// The hour and half-hour chimes: the two sounds in the exe, and which tick plays which of them.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/wave.h"
#include "fixture.h"

using namespace testing_clock;
using namespace winui;

namespace {

// Checks the chimes from both ends: that the two WAVE resources in the exe equal the images
// core/wave.h produces, and that a tick hands the due one to the sound call. The tick tests take
// the resource addresses through GermanWave, set the marks and the time, call TickAt and compare
// what Record() collected. Sounds are compared by address, so an expected chime has to be played
// straight from the mapped resource, not from a copy. ExpectSounds empties the record after its
// comparison, so the next tick is judged by itself.
constexpr UINT kMemoryAsync = SND_MEMORY | SND_ASYNC;

// The resource as the sound call should get it: the mapped image in the exe.
struct WaveResource {
    const void* data = nullptr;
    DWORD size = 0;
};

// A null resource handle gives {nullptr, 0}, which the tests catch with ASSERT_NE before they read
// any bytes. LockResource returns an address inside the loaded module: it needs no freeing and is
// the same for each lookup of one resource, which is what makes comparing pointers meaningful.
WaveResource Lookup(HRSRC resource) {
    const HMODULE module = GetModuleHandleW(nullptr);
    if (!resource) return {};
    return {LockResource(LoadResource(module, resource)), SizeofResource(module, resource)};
}

WaveResource Wave(const wchar_t* name) { return Lookup(FindResourceW(GetModuleHandleW(nullptr), name, L"WAVE")); }

// FindResourceExW takes the type before the name, the reverse of FindResourceW.
WaveResource GermanWave(const wchar_t* name) {
    return Lookup(FindResourceExW(GetModuleHandleW(nullptr), L"WAVE", name, MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)));
}

}  // namespace

// ---- the sounds in the exe ----------------------------------------------------------------------

TEST(ChimeResources, BothSoundsAreGermanWaveResourcesHoldingTheChimeImages) {
    struct Case {
        const wchar_t* name;
        std::vector<std::uint8_t> image;
        DWORD size;
    };
    const Case cases[] = {
        {L"SOUND1", kelvo::halfHourChimeWave(), 26708},
        {L"SOUND2", kelvo::hourChimeWave(), 69058},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "resource " << (c.size == 26708 ? "SOUND1" : "SOUND2"));
        const WaveResource german = GermanWave(c.name);
        ASSERT_NE(german.data, nullptr);
        // Both lengths are asserted before the memcmp, which reads c.size bytes from each side and
        // would run past the end of a shorter one.
        ASSERT_EQ(german.size, c.size);
        ASSERT_EQ(c.image.size(), c.size);
        EXPECT_EQ(std::memcmp(german.data, c.image.data(), c.size), 0);
        // The lookup the program makes, without a language, lands on the same data.
        EXPECT_EQ(Wave(c.name).data, german.data);
    }
}

// ---- which tick chimes ------------------------------------------------------------------------

namespace {

enum class Due { None, Hour, HalfHour };

struct TickCase {
    WORD hour, minute, second;
    bool twelveHour;
    Due due;
};

// Hours are in 24-hour form in every row, also where twelveHour is set: 13:30:00 still expects the
// half-hour sound. The None rows sit one second before or after a mark, or at a whole minute that
// is neither 0 nor 30.
const TickCase kTicks[] = {
    {10, 0, 0, false, Due::Hour},     {0, 0, 0, false, Due::Hour},      {10, 30, 0, false, Due::HalfHour},
    {10, 30, 1, false, Due::None},    {10, 29, 59, false, Due::None},   {10, 0, 1, false, Due::None},
    {10, 3, 0, false, Due::None},     {23, 59, 59, false, Due::None},   {0, 0, 0, true, Due::Hour},
    {12, 30, 0, true, Due::HalfHour}, {12, 0, 0, true, Due::Hour},      {13, 30, 0, true, Due::HalfHour},
    {12, 30, 1, true, Due::None},
};

}  // namespace

class ChimeTick : public ClockTest {
protected:
    void SetUp() override {
        ClockTest::SetUp();
        StartClock();
        ShowClock();
    }
    // The length of `expected` also fixes the number of flags: one sound expects {kMemoryAsync},
    // an empty list expects no sound call at all. Without the clearing, a second chime would be
    // compared with a record that still holds the first.
    void ExpectSounds(const std::vector<const void*>& expected) {
        EXPECT_EQ(Record().sounds, expected);
        EXPECT_EQ(Record().soundFlags, std::vector<UINT>(expected.size(), kMemoryAsync));
        Record().sounds.clear();
        Record().soundFlags.clear();
    }
    // Initialised when the fixture object is built, before SetUp starts the clock; the lookup
    // needs no more than the loaded exe.
    const void* hourSound_ = GermanWave(L"SOUND2").data;
    const void* halfHourSound_ = GermanWave(L"SOUND1").data;
};

TEST_F(ChimeTick, PlaysTheDueSoundOnceWhenItsMarkIsSet) {
    // A null address here would make the later comparisons pass for a sound call that was given
    // null, so both are asserted first.
    ASSERT_NE(hourSound_, nullptr);
    ASSERT_NE(halfHourSound_, nullptr);
    for (const TickCase& t : kTicks) {
        // Each of the 13 ticks runs with all four combinations of the marks, so a mark that let
        // the other sound through would show.
        for (const bool hourMark : {false, true}) {
            for (const bool halfMark : {false, true}) {
                SCOPED_TRACE(testing::Message() << t.hour << ":" << t.minute << ":" << t.second
                                                << (t.twelveHour ? " (12-hour)" : "") << " hour mark " << hourMark
                                                << " half-hour mark " << halfMark);
                FormatSettings.TwelveHourClock = t.twelveHour;
                Form1->Option(1)->SetChecked(hourMark);
                Form1->Option(2)->SetChecked(halfMark);
                TickAt(2015, 12, 26, t.hour, t.minute, t.second);
                std::vector<const void*> expected;
                if (t.due == Due::Hour && hourMark) expected.push_back(hourSound_);
                if (t.due == Due::HalfHour && halfMark) expected.push_back(halfHourSound_);
                ExpectSounds(expected);
            }
        }
    }
}

TEST_F(ChimeTick, ReadsTheMarksAsTheyStandAtTheTick) {
    // Choosing an item flips its mark; the next tick goes by the new state.
    struct Step {
        TMenuItem* TForm1::*item;  // chosen before the tick, or nullptr
        WORD minute;
        bool chimes;
    };
    const Step steps[] = {
        {nullptr, 0, true},
        {&TForm1::tbeephour, 0, false},
        {nullptr, 30, true},  // the half-hour mark is untouched
        {&TForm1::tbeephalfhour, 30, false},
        {&TForm1::tbeephour, 0, true},
        {&TForm1::tbeephalfhour, 30, true},
    };
    WORD hour = 11;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "tick at " << hour << ":" << s.minute);
        // The member pointer is applied at the moment of the click, to the form that is running
        // then. A step's click stays in force for the later steps, so their order matters.
        if (s.item) (Form1->*s.item)->Click();
        TickAt(2015, 12, 26, hour, s.minute, 0);
        std::vector<const void*> expected;
        if (s.chimes) expected.push_back(s.minute == 0 ? hourSound_ : halfHourSound_);
        ExpectSounds(expected);
        // Gives each tick a time of its own: 11:00, 12:00, 13:30, 14:30, 15:00, 16:30.
        ++hour;
    }
    // Each item was clicked twice, so both marks are back where they began.
    EXPECT_TRUE(Form1->tbeephour->Checked());
    EXPECT_TRUE(Form1->tbeephalfhour->Checked());
}

TEST_F(ChimeTick, FollowsTheMarksReadFromTheSettingsFile) {
    // SetUp has already started a clock. It is stopped before the file is written, because the
    // form's destruction saves the settings and would overwrite these.
    StopClock();
    WriteIni("[settings]\r\nbeephour=0\r\nbeephalfhour=1\r\n");
    StartClock();
    ShowClock();
    ASSERT_FALSE(Form1->Option(1)->Checked());
    TickAt(2015, 12, 26, 14, 0, 0);
    ExpectSounds({});
    TickAt(2015, 12, 26, 14, 30, 0);
    ExpectSounds({halfHourSound_});
}
