// The clock against bad input and a hostile world: settings files it cannot read, a day of ticks,
// clock moves, locales, a missing shell, a missing sound device and a folder it cannot write.
#include "fixture.h"

#include <psapi.h>
#include <winternl.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/glyphs.h"

using namespace testing_clock;
using namespace winui;

namespace {

// ---- reading the face -----------------------------------------------------------------------

// The glyph a cell shows, or -1 for none or a picture that is no glyph.
int ShownGlyph(TImage* cell) {
    if (!cell->Picture()->HasGraphic()) return -1;
    return GlyphOf(*cell->Picture()->Bitmap());
}

// Both rows as the user reads them, left to right: "HH:MM:SS DD.MM.YY".
std::string FaceText() {
    static const int order[] = {1, 2, 7, 3, 4, 8, 5, 6, 0, 9, 10, 15, 11, 12, 16, 13, 14};
    std::string text;
    for (int cell : order) {
        if (cell == 0) {
            text += ' ';
            continue;
        }
        const int g = ShownGlyph(Form1->Cell(cell));
        text += g < 0 ? '?' : g <= 9 ? static_cast<char>('0' + g) : ":./"[g - 10];
    }
    return text;
}

std::string TwoDigits(int n) { return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)}; }

// The face a tick at `t` must show, German date order.
std::string ExpectedFace(const SYSTEMTIME& t, bool twelveHour = false) {
    int hour = t.wHour;
    if (twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
    return TwoDigits(hour) + ":" + TwoDigits(t.wMinute) + ":" + TwoDigits(t.wSecond) + " " + TwoDigits(t.wDay) +
           "." + TwoDigits(t.wMonth) + "." + TwoDigits(t.wYear % 100);
}

SYSTEMTIME Later(SYSTEMTIME t, std::int64_t seconds) {
    FILETIME ft;
    SystemTimeToFileTime(&t, &ft);
    ULARGE_INTEGER u{{ft.dwLowDateTime, ft.dwHighDateTime}};
    u.QuadPart += static_cast<ULONGLONG>(seconds * 10000000);
    ft = {u.LowPart, u.HighPart};
    FileTimeToSystemTime(&ft, &t);
    return t;
}

const void* WaveData(const wchar_t* name) {
    const HMODULE module = GetModuleHandleW(nullptr);
    return LockResource(LoadResource(module, FindResourceW(module, name, L"WAVE")));
}

// ---- a bound for steps that might hang --------------------------------------------------------

// Ends the test process with a message if the scope is not left within `ms`: a hang becomes a
// failure that names its case instead of a stuck test run.
class Bound {
public:
    Bound(std::string what, DWORD ms) : what_(std::move(what)), ms_(ms), done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        thread_ = CreateThread(nullptr, 0, &Bound::Watch, this, 0, nullptr);
    }
    ~Bound() {
        SetEvent(done_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        CloseHandle(done_);
    }
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;

private:
    static DWORD WINAPI Watch(void* self) {
        auto* b = static_cast<Bound*>(self);
        if (WaitForSingleObject(b->done_, b->ms_) == WAIT_TIMEOUT) {
            std::fprintf(stderr, "\n*** %s did not finish within %lu ms\n", b->what_.c_str(), b->ms_);
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
        }
        return 0;
    }
    std::string what_;
    DWORD ms_;
    HANDLE done_;
    HANDLE thread_ = nullptr;
};

// ---- counting what the process holds ---------------------------------------------------------

// Live GDI objects of this process, -1 where they cannot be counted. Windows counts them for the
// process (GetGuiResources; its handle table in the PEB holds the whole session's objects). Wine
// answers GetGuiResources with 0, so there they come from the table Wine keeps in the process
// environment block (GdiSharedHandleTable), which holds this process's objects only.
int LiveGdiObjects() {
    if (!wine::Running()) {
        const DWORD objects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
        return objects ? static_cast<int>(objects) : -1;
    }
#if defined(_WIN64)
    struct Entry {
        UINT64 object;
        ULONG owner;
        USHORT unique;
        UCHAR type;
        UCHAR flags;
        UINT64 user;
    };
    static_assert(sizeof(Entry) == 24);
    constexpr std::size_t kTableOffset = 0xF8;  // PEB.GdiSharedHandleTable on x64
    using Query = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION info{};
    if (!query || query(GetCurrentProcess(), ProcessBasicInformation, &info, sizeof info, nullptr) != 0) return -1;
    const auto* peb = reinterpret_cast<const char*>(info.PebBaseAddress);
    const auto* table = *reinterpret_cast<const Entry* const*>(peb + kTableOffset);
    if (!table) return -1;
    int live = 0;
    for (int i = 0; i < 0x10000; ++i) live += table[i].type != 0;
    return live;
#else
    return -1;
#endif
}

// Windows of this thread, the top-level ones and all their children.
int ThreadWindows() {
    int count = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto* n = reinterpret_cast<int*>(data);
            ++*n;
            EnumChildWindows(
                hwnd, [](HWND, LPARAM d) -> BOOL { return ++*reinterpret_cast<int*>(d), TRUE; }, data);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

struct MemoryUse {
    SIZE_T committed, workingSet;
};
MemoryUse ProcessMemory() {
    PROCESS_MEMORY_COUNTERS pmc{sizeof(pmc)};
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof(pmc));
    return {pmc.PagefileUsage, pmc.WorkingSetSize};
}

// ---- stand-ins for a broken world -------------------------------------------------------------

bool g_shellRunning = false;
int g_refusedAdds = 0;

BOOL WINAPI NoShellYet(DWORD message, PNOTIFYICONDATAW data) {
    if (!g_shellRunning) {
        if (message == NIM_ADD) ++g_refusedAdds;
        return FALSE;
    }
    Record().notify.push_back({message, *data});
    return TRUE;
}

BOOL WINAPI NoSoundDevice(LPCWSTR sound, UINT flags) {
    Record().sounds.push_back(sound);
    Record().soundFlags.push_back(flags);
    return FALSE;
}

}  // namespace

// The clock as started by the main block, with 24-hour time whatever the user's locale is.
class RunningClock : public ClockTest {
protected:
    void Start() {
        StartClock();
        FormatSettings.TwelveHourClock = false;  // the application read the user's locale
        ShowClock();
    }
};

// ---- hostile settings files ---------------------------------------------------------------------

namespace {

enum class Setup {
    File,             // the bytes below as KELVOCLOCK.INI
    ReadOnlyFile,     // the same, with the read-only attribute
    LockedFile,       // the same, held open by another handle that shares nothing
    FolderNamedIni,   // a folder named KELVOCLOCK.INI
    ReadOnlyFolder,   // no file; the program folder has the read-only attribute
    FolderBelowFile,  // no file; the program folder lies below a file, so nothing can be made there
};

struct Expected {
    int left = 10, top = 10;
    std::array<bool, 5> marks{true, true, true, true, true};
    std::wstring language = L"german.lng";
};

// A key the clock does not own that must still be there after it closed.
struct Kept {
    const wchar_t* section;
    const wchar_t* key;
    std::wstring value;
};

struct HostileCase {
    const char* name;
    Setup setup;
    std::string bytes;
    Expected read;
    std::vector<Kept> kept;
};

std::string Junk(std::size_t n, std::uint32_t seed) {
    std::string s(n, '\0');
    for (char& c : s) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 23);
    }
    return s;
}

std::string Utf16WithBom(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

std::string TenMegabytes() {
    std::string s = "; settings of another program, and ours at the end\r\n[big]\r\n";
    s.reserve(10'500'000);
    char line[64];
    for (int i = 0; s.size() < 10'000'000; ++i) {
        s.append(line, static_cast<std::size_t>(std::snprintf(line, sizeof line, "key%07d=some value %d\r\n", i, i)));
    }
    return s + "last=end\r\n[settings]\r\nxpos=33\r\nypos=44\r\nbeephour=0\r\nlngfile=english.lng\r\n";
}

constexpr char kNulFile[] =
    "[settings]\r\nxpos=33\0\0garbage\r\n\0\0\0\0\r\nypos=44\r\nbeephour=0\0\r\n[other]\r\nkeep=1\r\n";

const Expected kDefaults{};
const Expected kThirtyThreeFortyFour{33, 44};

std::vector<HostileCase> HostileCases() {
    const std::string longLine(100'000, 'x');
    const std::wstring longValue(100'000, L'v');
    std::string longValueNarrow(longValue.begin(), longValue.end());
    return {
        {"binary junk", Setup::File, Junk(65536, 7), kDefaults, {}},
        {"a 10 MB file", Setup::File, TenMegabytes(),
         {33, 44, {true, false, true, true, true}, L"english.lng"},
         {{L"big", L"key0000000", L"some value 0"}, {L"big", L"last", L"end"}}},
        {"a line of 100,000 characters", Setup::File,
         "[other]\r\nlong=" + longValueNarrow + "\r\n[settings]\r\n" + longLine + "\r\nxpos=33\r\nypos=44\r\n",
         kThirtyThreeFortyFour, {{L"other", L"long", longValue}}},
        {"NUL bytes", Setup::File,
         std::string(kNulFile, sizeof kNulFile - 1),
         {33, 44, {true, false, true, true, true}}, {{L"other", L"keep", L"1"}}},
        {"UTF-16 LE with BOM", Setup::File,
         Utf16WithBom(L"[other]\r\nname=\u00C4rger \u65E5\u672C\r\n[settings]\r\nxpos=33\r\nypos=44\r\nshowdate=0\r\n"
                      L"lngfile=english.lng\r\n"),
         {33, 44, {true, true, true, false, true}, L"english.lng"}, {{L"other", L"name", L"\u00C4rger \u65E5\u672C"}}},
        // The profile functions take the first section and, in it, the first key of a name.
        {"duplicate sections and keys", Setup::File,
         "[settings]\r\nxpos=33\r\nxpos=55\r\n[other]\r\na=1\r\n[SETTINGS]\r\nypos=66\r\nbeephour=0\r\n[other]\r\nb=2\r\n",
         {33, 10}, {{L"other", L"a", L"1"}}},
        {"values of every wrong type", Setup::File,
         "[settings]\r\nxpos=abc\r\nypos=12.5\r\nwidth=\r\nheight=4294967296\r\nstayontop=yes\r\nbeephour=false\r\n"
         "beephalfhour=$\r\nshowdate=0x\r\nshowtitle=1e1\r\nlngfile=english.lng\r\n[other]\r\nkeep=1\r\n",
         {10, 10, {true, true, true, true, true}, L"english.lng"}, {{L"other", L"keep", L"1"}}},
        {"a folder named KELVOCLOCK.INI", Setup::FolderNamedIni, "", kDefaults, {}},
        {"a locked file", Setup::LockedFile, "[settings]\r\nxpos=33\r\nypos=44\r\n[other]\r\nkeep=1\r\n", kDefaults,
         {{L"other", L"keep", L"1"}}},
        {"a read-only file", Setup::ReadOnlyFile, "[settings]\r\nxpos=33\r\nypos=44\r\n[other]\r\nkeep=1\r\n",
         kThirtyThreeFortyFour, {{L"other", L"keep", L"1"}}},
        {"a read-only folder", Setup::ReadOnlyFolder, "", kDefaults, {}},
        {"a folder that cannot hold files", Setup::FolderBelowFile, "", kDefaults, {}},
    };
}

std::wstring ProfileString(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
    std::vector<wchar_t> buffer(200'000);
    GetPrivateProfileStringW(section, key, L"\x01", buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
    return buffer.data();
}

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool CanOpenForWriting(const std::filesystem::path& path) {
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

}  // namespace

class HostileSettings : public RunningClock {};

TEST_F(HostileSettings, StartWithTheDefaultsForWhatCannotBeReadAndKeepTheRestOfTheFile) {
    int number = 0;
    for (const HostileCase& c : HostileCases()) {
        SCOPED_TRACE(c.name);
        Bound bound(std::string("hostile settings case '") + c.name + "'", 60'000);
        const std::filesystem::path caseFolder = TestFolder() / ("case" + std::to_string(++number));
        std::filesystem::path programFolder = caseFolder;
        std::filesystem::create_directories(caseFolder);
        if (c.setup == Setup::FolderBelowFile) {
            std::ofstream(caseFolder / "plain file") << "not a folder";
            programFolder = caseFolder / "plain file" / "program";
        }
        Record().folder = programFolder.wstring() + L"\\";
        const std::filesystem::path ini = IniPath();

        const std::string before = c.bytes;
        HANDLE lock = INVALID_HANDLE_VALUE;
        switch (c.setup) {
            case Setup::File:
            case Setup::ReadOnlyFile:
            case Setup::LockedFile:
                WriteIni(c.bytes);
                if (c.setup == Setup::ReadOnlyFile) {
                    ASSERT_TRUE(SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_READONLY));
                }
                if (c.setup == Setup::LockedFile) {
                    lock = CreateFileW(ini.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
                    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
                }
                break;
            case Setup::FolderNamedIni:
                std::filesystem::create_directories(ini);
                break;
            case Setup::ReadOnlyFolder:
                ASSERT_TRUE(SetFileAttributesW(caseFolder.c_str(), FILE_ATTRIBUTE_READONLY));
                break;
            case Setup::FolderBelowFile:
                break;
        }
        // Whether this system refuses writes to a read-only file at all (an administrator's are not refused).
        const bool writable = c.setup == Setup::File || (c.setup == Setup::ReadOnlyFile && CanOpenForWriting(ini));

        Start();
        EXPECT_EQ(Form1->Left(), c.read.left);
        EXPECT_EQ(Form1->Top(), c.read.top);
        for (std::size_t i = 0; i < c.read.marks.size(); ++i) {
            EXPECT_EQ(Form1->Option(i)->Checked(), c.read.marks[i]) << "mark of item " << i;
        }
        EXPECT_TRUE(LanguageFile == c.read.language);
        TickAt(2015, 12, 26, 9, 5, 7);
        EXPECT_EQ(FaceText(), LanguageFile == L"german.lng" ? "09:05:07 26.12.15" : "09:05:07 12/26/15");
        const int left = Form1->Left(), top = Form1->Top(), width = Form1->Width();

        Form1->Close();  // close query and close, each saving
        StopClock();     // destroy, saving once more
        if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
        SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
        SetFileAttributesW(caseFolder.c_str(), FILE_ATTRIBUTE_NORMAL);

        for (const Kept& k : c.kept) {
            EXPECT_TRUE(ProfileString(ini.wstring(), k.section, k.key) == k.value) << "key lost: " << c.name;
        }
        switch (c.setup) {
            case Setup::File:
            case Setup::ReadOnlyFile:
                if (writable) {
                    EXPECT_EQ(ProfileString(ini.wstring(), L"settings", L"xpos"), std::to_wstring(left));
                    EXPECT_EQ(ProfileString(ini.wstring(), L"settings", L"ypos"), std::to_wstring(top));
                    EXPECT_EQ(ProfileString(ini.wstring(), L"settings", L"width"), std::to_wstring(width));
                    EXPECT_TRUE(ProfileString(ini.wstring(), L"settings", L"lngfile") == c.read.language);
                } else {
                    EXPECT_EQ(FileBytes(ini), before);
                }
                break;
            case Setup::LockedFile:
                EXPECT_EQ(FileBytes(ini), before);
                break;
            case Setup::FolderNamedIni:
                EXPECT_TRUE(std::filesystem::is_directory(ini));
                break;
            case Setup::ReadOnlyFolder:
                // Written where the system lets an administrator write anyway; otherwise nothing is made.
                if (std::filesystem::exists(ini)) {
                    EXPECT_EQ(ProfileString(ini.wstring(), L"settings", L"xpos"), std::to_wstring(left));
                }
                break;
            case Setup::FolderBelowFile:
                EXPECT_FALSE(std::filesystem::exists(programFolder));
                break;
        }
    }
}

// ---- a day of ticks -------------------------------------------------------------------------------

class LongRun : public RunningClock {};

TEST_F(LongRun, TwentyFourHoursOfTicksChimeFortyEightTimesAndHoldNoMore) {
    Bound bound("24 hours of ticks", 240'000);
    Start();
    const void* hourSound = WaveData(L"SOUND2");
    const void* halfHourSound = WaveData(L"SOUND1");
    SYSTEMTIME t{2015, 12, 6, 26, 9, 5, 7, 0};
    int gdiAfterFirstHour = 0, windowsAfterFirstHour = 0;
    MemoryUse memoryAfterFirstHour{};
    for (int i = 0; i < 86'400; ++i, t = Later(t, 1)) {
        TickAt(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
        if (i % 600 == 0) Pump();
        if (i == 3600) {
            gdiAfterFirstHour = LiveGdiObjects();
            windowsAfterFirstHour = ThreadWindows();
            memoryAfterFirstHour = ProcessMemory();
        }
    }
    EXPECT_EQ(FaceText(), "09:05:06 27.12.15");
    int hours = 0, halfHours = 0;
    for (const void* s : Record().sounds) {
        hours += s == hourSound;
        halfHours += s == halfHourSound;
    }
    EXPECT_EQ(hours, 24);
    EXPECT_EQ(halfHours, 24);
    EXPECT_EQ(Record().sounds.size(), 48u);

    EXPECT_NE(gdiAfterFirstHour, -1) << "no count of this process's GDI objects";
    EXPECT_EQ(LiveGdiObjects(), gdiAfterFirstHour);
    EXPECT_EQ(ThreadWindows(), windowsAfterFirstHour);
    const MemoryUse end = ProcessMemory();
    // 23 hours of ticks: any heap block left behind per tick (16 bytes and more) would exceed this bound.
    EXPECT_LE(end.committed, memoryAfterFirstHour.committed + 256 * 1024)
        << memoryAfterFirstHour.committed << " -> " << end.committed;
    std::printf("[ memory ] windows %d, GDI objects %d -> %d, committed %zu -> %zu, working set %zu -> %zu bytes\n",
                windowsAfterFirstHour, gdiAfterFirstHour, LiveGdiObjects(), memoryAfterFirstHour.committed, end.committed,
                memoryAfterFirstHour.workingSet, end.workingSet);
}

// ---- clock moves ------------------------------------------------------------------------------------

namespace {

struct TickRun {
    SYSTEMTIME from;
    int seconds;  // ticks one second apart
};
struct ClockMove {
    const char* name;
    std::vector<TickRun> runs;  // each run after the first starts where the clock was moved to
};

SYSTEMTIME At(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    return {year, month, 0, day, hour, minute, second, 0};
}

// Local wall-clock sequences as a clock that ticks once a second sees them.
const ClockMove kMoves[] = {
    {"midnight", {{At(2015, 12, 26, 23, 59, 57), 5}}},
    {"New Year", {{At(2015, 12, 31, 23, 59, 58), 4}}},
    {"set back an hour across a half hour",
     {{At(2015, 12, 26, 10, 29, 58), 4}, {At(2015, 12, 26, 9, 30, 2), 1}, {At(2015, 12, 26, 9, 29, 59), 3}}},
    {"set forward a day across a full hour", {{At(2015, 12, 26, 9, 59, 58), 2}, {At(2015, 12, 27, 10, 0, 0), 2}}},
    {"Europe/Berlin, spring: 02:00 never comes", {{At(2016, 3, 27, 1, 59, 58), 2}, {At(2016, 3, 27, 3, 0, 0), 2}}},
    {"Europe/Berlin, autumn: 02:00 to 03:00 twice",
     {{At(2016, 10, 30, 2, 59, 59), 1}, {At(2016, 10, 30, 2, 0, 0), 2}, {At(2016, 10, 30, 2, 29, 59), 2},
      {At(2016, 10, 30, 2, 59, 59), 2}}},
    {"America/New_York, spring", {{At(2016, 3, 13, 1, 59, 59), 1}, {At(2016, 3, 13, 3, 0, 0), 2}}},
    {"America/New_York, autumn", {{At(2016, 11, 6, 1, 59, 59), 1}, {At(2016, 11, 6, 1, 0, 0), 2}}},
};

}  // namespace

class ClockMoves : public RunningClock {};

TEST_F(ClockMoves, EachTickShowsItsOwnSecondAndChimesOnlyOnTheLocalHourAndHalfHour) {
    Start();
    const void* hourSound = WaveData(L"SOUND2");
    const void* halfHourSound = WaveData(L"SOUND1");
    for (const ClockMove& move : kMoves) {
        for (const TickRun& run : move.runs) {
            for (int i = 0; i < run.seconds; ++i) {
                const SYSTEMTIME t = Later(run.from, i);
                SCOPED_TRACE(testing::Message() << move.name << ", tick at " << ExpectedFace(t));
                Record().sounds.clear();
                TickAt(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
                EXPECT_EQ(FaceText(), ExpectedFace(t));
                std::vector<const void*> due;
                if (t.wSecond == 0 && t.wMinute == 0) due.push_back(hourSound);
                if (t.wSecond == 0 && t.wMinute == 30) due.push_back(halfHourSound);
                EXPECT_EQ(Record().sounds, due);
            }
        }
    }
}

namespace {

// A clock that runs with real time, moved by an offset that the test changes.
std::int64_t g_clockOffset = 0;  // 100 ns units

void WINAPI MovableNow(SYSTEMTIME* st) {
    FILETIME ft;
    GetSystemTimePreciseAsFileTime(&ft);
    ULARGE_INTEGER u{{ft.dwLowDateTime, ft.dwHighDateTime}};
    u.QuadPart += static_cast<ULONGLONG>(g_clockOffset);
    ft = {u.LowPart, u.HighPart};
    FileTimeToSystemTime(&ft, st);
}

std::int64_t SecondsSince1601(const SYSTEMTIME& t) {
    FILETIME ft;
    SystemTimeToFileTime(&t, &ft);
    return static_cast<std::int64_t>((ULARGE_INTEGER{{ft.dwLowDateTime, ft.dwHighDateTime}}.QuadPart) / 10000000);
}

}  // namespace

// The running timer after the clock is set: WM_TIMECHANGE arms it again for the new second, so the
// next tick comes just after the new boundary, not at the old phase somewhere in the middle.
TEST_F(ClockMoves, TheTimerFollowsAClockThatWasSet) {
    Bound bound("ticks around a clock change", 60'000);
    g_clockOffset = 0;
    System().Now = &MovableNow;
    Start();
    struct Tick {
        SYSTEMTIME at;
        std::string face;
    };
    std::vector<Tick> ticks;
    struct Watch {  // sees each tick of the timer, and lets go of it when the test ends
        TTimer* timer;
        TNotifyEvent tick;
        ~Watch() { timer->OnTimer = tick; }
    } watch{Form1->Timer1, Form1->Timer1->OnTimer};
    watch.timer->OnTimer = [&](TObject* sender) {
        SYSTEMTIME at;
        MovableNow(&at);
        watch.tick(sender);
        ticks.push_back({at, FaceText()});
    };
    auto waitForTicks = [&](std::size_t n) {
        const ULONGLONG deadline = GetTickCount64() + 3000 * n;
        while (ticks.size() < n && GetTickCount64() < deadline) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            Pump();
        }
        return ticks.size() >= n;
    };
    const HWND applicationWindow = Application->Handle();
    ASSERT_NE(applicationWindow, nullptr) << "no window: Wine needs a display for this test";
    struct Change {
        const char* name;
        std::int64_t by;  // 100 ns
    };
    // Each change also moves the phase by 700 ms: a timer left at its old phase would tick late in its second.
    const Change changes[] = {{"back an hour", -36'000'000'000LL + 7'000'000},
                              {"forward a day", 864'000'000'000LL + 7'000'000}};
    ASSERT_TRUE(waitForTicks(2));
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const std::size_t before = ticks.size();
        g_clockOffset += change.by;
        SendMessageW(applicationWindow, WM_TIMECHANGE, 0, 0);
        ASSERT_TRUE(waitForTicks(before + 3));
        for (std::size_t i = before; i < ticks.size(); ++i) {
            const Tick& t = ticks[i];
            SCOPED_TRACE(testing::Message() << "tick " << i << " at " << t.face << " ms " << t.at.wMilliseconds);
            EXPECT_LT(t.at.wMilliseconds, 400);  // near the start of its second, as before the change
            EXPECT_EQ(t.face, ExpectedFace(t.at));
            if (i > before) {
                EXPECT_EQ(SecondsSince1601(t.at), SecondsSince1601(ticks[i - 1].at) + 1);
            }
        }
    }
}

// ---- locales ------------------------------------------------------------------------------------------

namespace {

struct LocaleCase {
    const wchar_t* name;
    bool twelveHour;  // its long time format has a 12-hour hour
};

const LocaleCase kLocales[] = {
    {L"de-DE", false}, {L"en-US", true},  {L"en-GB", false}, {L"fr-FR", false},
    {L"ja-JP", false}, {L"ko-KR", true},  {L"zh-CN", false}, {L"ar-SA", true},
};

}  // namespace

class Locales : public RunningClock {};

TEST_F(Locales, EachGetsItsHourAndTheSameChimes) {
    Start();
    const void* hourSound = WaveData(L"SOUND2");
    const void* halfHourSound = WaveData(L"SOUND1");
    struct Moment {
        WORD hour, minute, second;
        const void* sound;
    };
    const Moment moments[] = {
        {0, 0, 0, hourSound}, {9, 30, 0, halfHourSound}, {12, 0, 0, hourSound}, {13, 30, 0, halfHourSound},
        {23, 59, 59, nullptr},
    };
    for (const LocaleCase& locale : kLocales) {
        wchar_t format[80] = {};
        GetLocaleInfoEx(locale.name, LOCALE_STIMEFORMAT, format, 80);
        SCOPED_TRACE(testing::Message() << std::string(locale.name, locale.name + 5) << " long time format "
                                        << std::string(format, format + wcslen(format)));
        FormatSettings.TwelveHourClock = !locale.twelveHour;
        FormatSettings.LoadFromLocale(locale.name);
        EXPECT_EQ(FormatSettings.TwelveHourClock, locale.twelveHour);
        for (const Moment& m : moments) {
            Record().sounds.clear();
            TickAt(2015, 12, 26, m.hour, m.minute, m.second);
            EXPECT_EQ(FaceText(), ExpectedFace(At(2015, 12, 26, m.hour, m.minute, m.second), locale.twelveHour));
            EXPECT_EQ(Record().sounds, m.sound ? std::vector<const void*>{m.sound} : std::vector<const void*>{});
        }
    }
}

// ---- faults -------------------------------------------------------------------------------------------
// (A program folder that cannot be written is a case of the hostile settings table above.)

class Faults : public RunningClock {};

TEST_F(Faults, WithoutANotificationAreaTheIconComesWhenTheTaskbarIsCreated) {
    g_shellRunning = false;
    g_refusedAdds = 0;
    System().NotifyIcon = &NoShellYet;
    Start();
    EXPECT_GE(g_refusedAdds, 1);
    TickAt(2015, 12, 26, 9, 5, 7);
    EXPECT_EQ(FaceText(), "09:05:07 26.12.15");

    ASSERT_NE(Form1->Handle(), nullptr) << "no window: Wine needs a display for this test";
    g_shellRunning = true;
    SendMessageW(Form1->Handle(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    ASSERT_EQ(Record().notify.size(), 1u);
    const NotifyCall& add = Record().notify[0];
    EXPECT_EQ(add.message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(add.data.hWnd, Form1->Handle());
    EXPECT_EQ(add.data.uID, 1u);
    EXPECT_EQ(add.data.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(add.data.uCallbackMessage, 1025u);
    EXPECT_EQ(add.data.hIcon, Form1->Icon());
    EXPECT_TRUE(std::wstring(add.data.szTip) == L"Kelvo Clock Version 1.7.0");
    TickAt(2015, 12, 26, 9, 5, 8);
    EXPECT_EQ(FaceText(), "09:05:08 26.12.15");
}

TEST_F(Faults, WithoutASoundDeviceTheChimesAreSilentAndTheClockGoesOn) {
    System().PlayWave = &NoSoundDevice;
    Start();
    const SYSTEMTIME ticks[] = {At(2015, 12, 26, 9, 59, 59), At(2015, 12, 26, 10, 0, 0), At(2015, 12, 26, 10, 0, 1),
                                At(2015, 12, 26, 10, 30, 0), At(2015, 12, 26, 10, 30, 1)};
    for (const SYSTEMTIME& t : ticks) {
        TickAt(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
        EXPECT_EQ(FaceText(), ExpectedFace(t));
    }
    EXPECT_EQ(Record().sounds, (std::vector<const void*>{WaveData(L"SOUND2"), WaveData(L"SOUND1")}));
    // And the system's own sound call, on a machine that may have no device at all.
    Bound bound("chimes through the system's sound call", 30'000);
    System().PlayWave = &::sndPlaySoundW;
    TickAt(2015, 12, 26, 11, 0, 0);
    TickAt(2015, 12, 26, 11, 0, 1);
    EXPECT_EQ(FaceText(), "11:00:01 26.12.15");
    Pump();
}
