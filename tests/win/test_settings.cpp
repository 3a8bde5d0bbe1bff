// The settings file against real files in the test's folder, and the two caption sets.
#include <cctype>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/glyphs.h"
#include "fixture.h"
#include "tests/expected_captions.h"

using namespace testing_clock;
using namespace winui;

namespace {

const wchar_t* const kKeys[] = {L"xpos",     L"ypos",         L"width",    L"height",    L"stayontop",
                                L"beephour", L"beephalfhour", L"showdate", L"showtitle", L"lngfile"};
constexpr const wchar_t* kFlush = L"(flush)";

// The window's outer size in a display mode, its face with the frame this system draws: with the
// title bar 150 x 65 and 150 x 50 under a 19-pixel caption.
SIZE ModeSize(bool date, bool title) {
    RECT r{0, 0, title ? 144 : 142, date ? 40 : 25};
    if (title) AdjustWindowRectEx(&r, WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_WINDOWEDGE);
    return {r.right - r.left, r.bottom - r.top};
}

// What the clock holds that the file stores, as it should be after start-up and in the file
// after a save.
struct Values {
    int x = 10, y = 10, width = ModeSize(true, true).cx, height = ModeSize(true, true).cy;
    bool on[5] = {true, true, true, true, true};
    std::string language = "german.lng";
};

std::string FileText(const Values& v) {
    std::ostringstream s;
    s << "[settings]\r\nxpos=" << v.x << "\r\nypos=" << v.y << "\r\nwidth=" << v.width << "\r\nheight=" << v.height
      << "\r\nstayontop=" << v.on[0] << "\r\nbeephour=" << v.on[1] << "\r\nbeephalfhour=" << v.on[2]
      << "\r\nshowdate=" << v.on[3] << "\r\nshowtitle=" << v.on[4] << "\r\nlngfile=" << v.language << "\r\n";
    return s.str();
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// Everything of the program's state that a settings read sets or a save could disturb.
std::string StateOf(const TForm1& form) {
    std::ostringstream s;
    s << "bounds " << form.Left() << "," << form.Top() << " " << form.Width() << "x" << form.Height() << ", marks ";
    for (std::size_t i : {0u, 1u, 2u, 3u, 4u, 6u, 7u}) s << form.Option(i)->Checked();
    s << ", style " << form.FormStyle() << ", border " << form.BorderStyle() << ", language " << Narrow(LanguageFile);
    return s.str();
}

std::string ExpectedState(const Values& v) {
    std::ostringstream s;
    s << "bounds " << v.x << "," << v.y << " " << v.width << "x" << v.height << ", marks ";
    for (bool on : v.on) s << on;
    s << (v.language == "german.lng") << (v.language != "german.lng");
    s << ", style " << (v.on[0] ? fsStayOnTop : fsNormal) << ", border " << (v.on[4] ? bsSingle : bsNone)
      << ", language " << v.language;
    return s.str();
}

// The profile writes of the program, seen through the exe's import table: each key written
// (the flush as kFlush), with a chosen key refused as a read-only file refuses it.
class WriteTap {
public:
    WriteTap() : swap_(ImportSlot("kernel32.dll", "WritePrivateProfileStringW"), reinterpret_cast<void*>(&StandIn)) {
        real_ = reinterpret_cast<Write>(swap_.Original());
        self_ = this;
    }
    ~WriteTap() { self_ = nullptr; }
    WriteTap(const WriteTap&) = delete;
    WriteTap& operator=(const WriteTap&) = delete;

    bool Installed() const { return real_ != nullptr; }
    std::vector<std::wstring> keys;
    std::wstring refuse;  // the key whose writes fail

private:
    using Write = BOOL(WINAPI*)(LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR);

    static BOOL WINAPI StandIn(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file) {
        self_->keys.push_back(key ? key : kFlush);
        if (key && self_->refuse == key) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        return self_->real_(section, key, value, file);
    }

    static inline WriteTap* self_ = nullptr;
    ImportSwap swap_;
    Write real_ = nullptr;
};

// The keys of `saves` whole saves, each in the table's order and ending with the flush.
std::vector<std::wstring> WholeSaves(int saves) {
    std::vector<std::wstring> keys;
    for (int i = 0; i < saves; ++i) {
        keys.insert(keys.end(), std::begin(kKeys), std::end(kKeys));
        keys.push_back(kFlush);
    }
    return keys;
}

class SettingsTest : public ClockTest {
protected:
    // A fresh program folder of its own for each case: the profile functions cache files by
    // name and time stamp, and a rewrite within one tick of the file system's clock would be
    // taken for the cached copy.
    void UseFolder(const std::string& name) {
        const std::filesystem::path folder = TestFolder() / name;
        std::filesystem::create_directories(folder);
        Record().folder = folder.wstring() + L"\\";
    }
    void Save() { Form1->FormMouseUp(Form1, mbLeft, 0, 0, 0); }
};

RECT PrimaryWorkArea() {
    MONITORINFO info{sizeof(info)};
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcWork;
}

}  // namespace

// ---- reading and writing ----------------------------------------------------------------------

TEST_F(SettingsTest, WithoutAFileTheClockOpensWithTheDefaultsAndItsCloseWritesTheElevenLinesThreeTimes) {
    StartClock();
    EXPECT_EQ(StateOf(*Form1), ExpectedState(Values{}));
    EXPECT_FALSE(std::filesystem::exists(IniPath())) << "reading creates no file";
    ShowClock();

    WriteTap tap;
    ASSERT_TRUE(tap.Installed());
    SendMessageW(Form1->Handle(), WM_CLOSE, 0, 0);  // close query, close
    EXPECT_EQ(ReadIni(), FileText(Values{}));
    StopClock();  // destroy
    EXPECT_EQ(tap.keys, WholeSaves(3));
    EXPECT_EQ(ReadIni(), FileText(Values{})) << "the profile functions write CRLF lines in the order of the keys";
}

TEST_F(SettingsTest, EachKeyIsReadByItsRulesAndTheNextSaveWritesWhatTheClockOpenedWith) {
    const RECT work = PrimaryWorkArea();
    MONITORINFO primary{sizeof(primary)};
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary);
    const RECT monitor = primary.rcMonitor;
    const auto Place = [](LONG x, LONG y) {
        return "xpos=" + std::to_string(x) + "\r\nypos=" + std::to_string(y) + "\r\n";
    };
    struct Case {
        std::string lines;  // of the [settings] section
        Values opened;
    };
    const Case cases[] = {
        {"showdate=0\r\nshowtitle=0\r\n", {.width = 142, .height = 25, .on = {true, true, true, false, false}}},
        {"showdate=0\r\n", {.height = ModeSize(false, true).cy, .on = {true, true, true, false, true}}},
        {"stayontop=2\r\nbeephour=false\r\nbeephalfhour=0\r\n", {.on = {true, true, false, true, true}}},
        {"stayontop=-1\r\nbeephour=\r\n", {}},
        {"stayontop=0\r\n", {.on = {false, true, true, true, true}}},
        {"width=300\r\nheight=300\r\n", {}},
        {"xpos=$1F\r\nypos=0x1f\r\n", {.x = 31, .y = 31}},
        // -10, off the top by ten rows: moved onto the screen, where the default 10 would stay.
        {"xpos=0X1F\r\nypos=-$a\r\n", {.x = 31, .y = static_cast<int>(work.top)}},
        {"xpos=2147483648\r\nypos=12abc\r\n", {}},
        // Wholly on the monitor, up to its edges: left where it is.
        {"xpos=0\r\nypos=0\r\n", {.x = 0, .y = 0}},
        // On the monitor in part, even by one pixel, or on none: moved the least into the work area.
        {"xpos=-100\r\nypos=-30\r\nwidth=150\r\nheight=65\r\n",
         {.x = static_cast<int>(work.left), .y = static_cast<int>(work.top)}},
        {"xpos=-149\r\nwidth=150\r\nheight=65\r\n", {.x = static_cast<int>(work.left)}},
        {Place(monitor.right - 24, monitor.bottom - 8),
         {.x = static_cast<int>(work.right) - ModeSize(true, true).cx,
          .y = static_cast<int>(work.bottom) - ModeSize(true, true).cy}},
        {Place(monitor.right - 1, 200), {.x = static_cast<int>(work.right) - ModeSize(true, true).cx, .y = 200}},
        {"xpos=300\r\nypos=-64\r\n", {.x = 300, .y = static_cast<int>(work.top)}},
        {"xpos=-150\r\nwidth=150\r\nheight=65\r\n", {.x = static_cast<int>(work.left)}},
        {"xpos=-5000\r\nypos=-5000\r\nwidth=150\r\nheight=65\r\n",
         {.x = static_cast<int>(work.left), .y = static_cast<int>(work.top)}},
        {"xpos=5000\r\nypos=300\r\nwidth=150\r\nheight=65\r\n",
         {.x = static_cast<int>(work.right) - ModeSize(true, true).cx, .y = 300}},
        {"xpos=400\r\nypos=9000\r\nwidth=150\r\nheight=65\r\n",
         {.x = 400, .y = static_cast<int>(work.bottom) - ModeSize(true, true).cy}},
        // Judged at the size it opens with, not the stored one it never keeps.
        {"xpos=-200\r\nypos=-250\r\nwidth=300\r\nheight=300\r\n",
         {.x = static_cast<int>(work.left), .y = static_cast<int>(work.top)}},
        {"xpos=-145\r\nwidth=150\r\nheight=65\r\nshowdate=0\r\nshowtitle=0\r\n",
         {.x = static_cast<int>(work.left), .width = 142, .height = 25, .on = {true, true, true, false, false}}},
        {"lngfile=english.lng\r\n", {.language = "english.lng"}},
        {"lngfile=German.lng\r\n", {.language = "German.lng"}},
        {"lngfile=\r\n", {.language = ""}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        UseFolder("case" + std::to_string(++number));
        WriteIni(std::string("[settings]\r\n") + c.lines);
        StartClock();
        EXPECT_EQ(StateOf(*Form1), ExpectedState(c.opened));
        std::filesystem::remove(IniPath());
        Save();
        EXPECT_EQ(ReadIni(), FileText(c.opened));
        StopClock();
    }
}

TEST_F(SettingsTest, OtherSectionsAndKeysSurviveEverySave) {
    const std::string before =
        "; kept by hand\r\n[window]\r\nxpos=999\r\n\r\n[Settings]\r\nXPos=200\r\ncolor=blue\r\nlngfile=english.lng\r\n"
        "\r\n[zzz]\r\nlast=1\r\n";
    WriteIni(before);
    StartClock();
    EXPECT_EQ(Form1->Left(), 200) << "section and key names are matched without regard to case";
    EXPECT_EQ(LanguageFile, L"english.lng");
    Form1->SetLeft(250);
    Save();
    StopClock();
    const std::string after = ReadIni();
    std::size_t from = 0;
    for (const char* line : {"; kept by hand\r\n", "[window]\r\nxpos=999\r\n", "color=blue\r\n", "[zzz]\r\nlast=1\r\n"}) {
        const std::size_t at = after.find(line, from);
        EXPECT_NE(at, std::string::npos) << line << " in\n" << after;
        if (at != std::string::npos) from = at;
    }
    // The one settings section, names compared as the profile functions do, without case.
    std::string lower = after;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::size_t start = lower.find("[settings]\r\n");
    ASSERT_NE(start, std::string::npos) << after;
    EXPECT_EQ(lower.find("[settings]", start + 1), std::string::npos) << after;
    const std::size_t end = lower.find("\r\n[", start);
    const std::size_t body = start + 10;  // at the CRLF after the section's name
    const std::string section = lower.substr(body, end == std::string::npos ? std::string::npos : end + 2 - body);
    const std::string width = "width=" + std::to_string(ModeSize(true, true).cx);
    const std::string height = "height=" + std::to_string(ModeSize(true, true).cy);
    for (const char* line : {"xpos=250", "ypos=10", width.c_str(), height.c_str(), "stayontop=1", "beephour=1",
                             "beephalfhour=1", "showdate=1", "showtitle=1", "lngfile=english.lng", "color=blue"}) {
        const std::string key = "\r\n" + std::string(line, static_cast<std::size_t>(std::strchr(line, '=') - line + 1));
        EXPECT_NE(section.find("\r\n" + std::string(line) + "\r\n"), std::string::npos) << line << " in\n" << after;
        EXPECT_EQ(section.find(key), section.rfind(key)) << "one " << line << " in\n" << after;
    }
}

TEST_F(SettingsTest, ARefusedWriteEndsTheSaveQuietlyChangesNothingAndTheNextSaveStartsAgain) {
    const Values stored{};
    const Values changed{.x = 200, .y = 100, .on = {true, false, true, true, true}, .language = "english.lng"};
    int number = 0;
    for (const wchar_t* refused : {L"xpos", L"height", L"showdate", L"lngfile"}) {
        SCOPED_TRACE("refused at " + Narrow(refused));
        UseFolder("refused" + std::to_string(++number));
        WriteIni(FileText(stored));
        StartClock();
        Form1->SetBounds(changed.x, changed.y, Form1->Width(), Form1->Height());
        Form1->tbeephour->Click();
        Form1->SpracheEnglisch1->Click();
        const std::string state = StateOf(*Form1);
        ASSERT_EQ(state, ExpectedState(changed));

        WriteTap tap;
        ASSERT_TRUE(tap.Installed());
        tap.refuse = refused;
        EXPECT_NO_THROW(Save());
        // Tried up to the refused key; those before it hold the new values.
        std::vector<std::wstring> tried;
        Values partly = stored;
        for (std::size_t i = 0; i < std::size(kKeys); ++i) {
            tried.push_back(kKeys[i]);
            if (kKeys[i] == std::wstring(refused)) break;
            if (i == 0) partly.x = changed.x;
            if (i == 1) partly.y = changed.y;
            if (i >= 4 && i <= 8) partly.on[i - 4] = changed.on[i - 4];
        }
        tried.push_back(kFlush);
        EXPECT_EQ(tap.keys, tried) << "no key after the refused one is tried";
        EXPECT_EQ(ReadIni(), FileText(partly));
        EXPECT_EQ(StateOf(*Form1), state);

        tap.keys.clear();
        tap.refuse.clear();
        Save();
        EXPECT_EQ(tap.keys, WholeSaves(1));
        EXPECT_EQ(ReadIni(), FileText(changed));
        StopClock();
    }
}

TEST_F(SettingsTest, AFileThatRefusesWritingLosesTheChangesQuietlyUntilItCanBeWrittenAgain) {
    WriteIni(FileText(Values{}));
    StartClock();
    Form1->SetBounds(300, 200, Form1->Width(), Form1->Height());
    Form1->TVordergrund->Click();
    const std::string state = StateOf(*Form1);
    // Read-only, and held open without sharing as well: Wine lets root write to a read-only
    // file, while the sharing refusal holds for every user.
    ASSERT_TRUE(SetFileAttributesW(IniPath().c_str(), FILE_ATTRIBUTE_READONLY));
    HANDLE held = CreateFileW(IniPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_NO_THROW(Save());
    EXPECT_EQ(StateOf(*Form1), state);
    CloseHandle(held);
    SetFileAttributesW(IniPath().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadIni(), FileText(Values{}));
    Save();
    EXPECT_EQ(ReadIni(), FileText(Values{.x = 300, .y = 200, .on = {false, true, true, true, true}}));
}

TEST_F(SettingsTest, EverySavePointWritesAllTenKeysAndAReleaseOverTheFaceWritesNothing) {
    StartClock();
    ShowClock();
    RecordPopups();  // a right-button release asks for the context menu
    WriteTap tap;
    ASSERT_TRUE(tap.Installed());
    const HWND form = Form1->Handle(), panel = Form1->Panel1->Handle();
    const LPARAM onCell = MAKELPARAM(Form1->Image12->Left() + 3, Form1->Image12->Top() + 3);
    struct Case {
        const char* occasion;
        std::function<void()> act;
        int saves;
    };
    const Case cases[] = {
        {"left release over the form", [&] { SendMessageW(form, WM_LBUTTONUP, 0, MAKELPARAM(1, 1)); }, 1},
        {"right release over the form", [&] { SendMessageW(form, WM_RBUTTONUP, 0, MAKELPARAM(1, 1)); }, 1},
        {"middle release over the form", [&] { SendMessageW(form, WM_MBUTTONUP, MK_SHIFT, MAKELPARAM(1, 1)); }, 1},
        {"release over the panel", [&] { SendMessageW(panel, WM_LBUTTONUP, 0, MAKELPARAM(2, 2)); }, 0},
        {"release over the start-up text", [&] { SendMessageW(panel, WM_LBUTTONUP, 0, MAKELPARAM(60, 18)); }, 0},
        {"release over a cell", [&] {
             Form1->Timer1Timer(nullptr);
             SendMessageW(panel, WM_RBUTTONUP, 0, onCell);
             SendMessageW(panel, WM_LBUTTONUP, 0, onCell);
         }, 0},
        {"end of session query", [&] { SendMessageW(form, WM_QUERYENDSESSION, 0, 0); }, 1},
        {"close", [&] { SendMessageW(form, WM_CLOSE, 0, 0); }, 2},
        {"destruction", [&] { StopClock(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.occasion);
        tap.keys.clear();
        c.act();
        EXPECT_EQ(tap.keys, WholeSaves(c.saves));
    }
}

// ---- a save through a new file --------------------------------------------------------------

namespace {

bool IsNewFile(LPCWSTR name) {
    const std::wstring n = name ? name : L"";
    return n.size() > 4 && n.compare(n.size() - 4, 4, L".new") == 0;
}

std::string BytesOf(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file calls of a save, one of them failing as the system fails it: a folder that takes no
// new entries, a full disk in the copy or in the profile functions' write (which they do not
// report: the new file is just shorter), a file another program holds open without delete sharing.
class SaveFault {
public:
    enum Kind { kNone, kNoNewEntry, kFullInCopy, kFullInProfileWrite, kReplaceRefused };
    explicit SaveFault(Kind kind)
        : kind_(kind),
          create_(ImportSlot("kernel32.dll", "CreateFileW"), reinterpret_cast<void*>(&Create)),
          write_(ImportSlot("kernel32.dll", "WriteFile"), reinterpret_cast<void*>(&Write)),
          profile_(ImportSlot("kernel32.dll", "WritePrivateProfileStringW"), reinterpret_cast<void*>(&Profile)),
          move_(ImportSlot("kernel32.dll", "MoveFileExW"), reinterpret_cast<void*>(&Move)) {
        self_ = this;
    }
    ~SaveFault() { self_ = nullptr; }
    SaveFault(const SaveFault&) = delete;
    SaveFault& operator=(const SaveFault&) = delete;

    // The other calls are checked by what they do: a program that never makes a new file imports none of them.
    bool Installed() const { return profile_.Original() != nullptr; }
    std::string fileAtReplace, newFileAtReplace;  // both files as the new one is put in place
    int replaces = 0;

private:
    template <class F>
    static F Real(const ImportSwap& swap) { return reinterpret_cast<F>(swap.Original()); }

    static HANDLE WINAPI Create(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD how,
                                DWORD flags, HANDLE tmpl) {
        if (IsNewFile(name) && how == CREATE_NEW && self_->kind_ == kNoNewEntry) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        const HANDLE h = Real<decltype(&CreateFileW)>(self_->create_)(name, access, share, sa, how, flags, tmpl);
        if (IsNewFile(name) && how == CREATE_NEW) self_->newFile_ = h;
        return h;
    }
    static BOOL WINAPI Write(HANDLE h, LPCVOID data, DWORD size, LPDWORD done, LPOVERLAPPED o) {
        if (h == self_->newFile_ && self_->kind_ == kFullInCopy) {
            SetLastError(ERROR_DISK_FULL);
            return FALSE;
        }
        return Real<decltype(&WriteFile)>(self_->write_)(h, data, size, done, o);
    }
    static BOOL WINAPI Profile(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file) {
        const BOOL ok = Real<decltype(&WritePrivateProfileStringW)>(self_->profile_)(section, key, value, file);
        if (!section && IsNewFile(file) && self_->kind_ == kFullInProfileWrite) {
            // What a disk with no block left does to the new file: its end is missing.
            const std::filesystem::path p(file);
            std::filesystem::resize_file(p, std::filesystem::file_size(p) - 20);
        }
        return ok;
    }
    static BOOL WINAPI Move(LPCWSTR from, LPCWSTR to, DWORD flags) {
        ++self_->replaces;
        self_->fileAtReplace = BytesOf(to);
        self_->newFileAtReplace = BytesOf(from);
        if (self_->kind_ == kReplaceRefused) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
        return Real<decltype(&MoveFileExW)>(self_->move_)(from, to, flags);
    }

    static inline SaveFault* self_ = nullptr;
    Kind kind_;
    HANDLE newFile_ = nullptr;
    ImportSwap create_, write_, profile_, move_;
};

}  // namespace

TEST_F(SettingsTest, ASaveLeavesTheOldFileOrTheNewOneWholeAndSavesInPlaceOnlyWhereNoNewFileCanTakeItsPlace) {
    // UTF-16 with another section after ours: the profile functions keep both in the new file.
    std::string old = "\xFF\xFE";
    for (char c : FileText(Values{}) + "[mine]\r\nnote=keep me\r\nlast=line\r\n") old += {c, '\0'};
    const auto change = [] {
        Form1->SetBounds(200, 100, Form1->Width(), Form1->Height());
        Form1->tbeephour->Click();
    };
    // What an uncut save makes of it.
    UseFolder("uncut");
    WriteIni(old);
    StartClock();
    change();
    Save();
    const std::string saved = ReadIni();
    StopClock();
    ASSERT_NE(saved, old);
    ASSERT_EQ(saved.substr(0, 2), "\xFF\xFE");
    ASSERT_NE(saved.find(std::string("l\0a\0s\0t\0=\0l\0i\0n\0e\0", 18)), std::string::npos);

    struct Case {
        const char* name;
        SaveFault::Kind fault;
        bool leftover;  // a half-written new file from an earlier cut
        bool savedAfter;
        int replaces;
    };
    const Case cases[] = {
        {"no fault", SaveFault::kNone, false, true, 1},
        {"a new file left by a cut", SaveFault::kNone, true, true, 1},
        {"a folder that takes no new entries: in place", SaveFault::kNoNewEntry, false, true, 0},
        {"a full disk in the copy", SaveFault::kFullInCopy, false, false, 0},
        {"a full disk in the profile write", SaveFault::kFullInProfileWrite, false, false, 0},
        {"a replace refused after the new file was written: in place", SaveFault::kReplaceRefused, false, true, 1},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseFolder("fault" + std::to_string(++number));
        WriteIni(old);
        const std::wstring next = IniPath().wstring() + L".new";
        if (c.leftover) std::ofstream(std::filesystem::path(next), std::ios::binary) << "[settings]\r\nxpos=7";
        StartClock();
        EXPECT_EQ(Form1->Left(), 10) << "a new file left by a cut is never read";
        change();
        {
            SaveFault fault(c.fault);
            ASSERT_TRUE(fault.Installed());
            Save();
            EXPECT_EQ(fault.replaces, c.replaces);
            if (fault.replaces) {
                EXPECT_EQ(fault.fileAtReplace, old) << "the file itself untouched until it is replaced";
                EXPECT_EQ(fault.newFileAtReplace, saved);
            }
        }
        EXPECT_EQ(ReadIni(), c.savedAfter ? saved : old);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(next)));
        // The next save without the fault saves.
        Save();
        EXPECT_EQ(ReadIni(), saved);
        StopClock();
    }
}

// ---- the caption sets -------------------------------------------------------------------------

namespace {

std::wstring CaptionOf(const std::wstring& component) {
    TComponent* c = Form1->FindComponent(component);
    if (auto* label = dynamic_cast<TLabel*>(c)) return label->Caption();
    if (auto* item = dynamic_cast<TMenuItem*>(c)) return item->Caption();
    return L"(no such component)";
}

// All ten captions, and the menu as the pop-up shows it, in one set.
::testing::AssertionResult ShowsSet(bool english) {
    for (const kelvo_tests::ExpectedCaption& row : kelvo_tests::kExpectedCaptions) {
        const std::wstring want = english ? row.english : row.german;
        if (CaptionOf(row.component) != want) {
            return ::testing::AssertionFailure() << std::string(row.component, row.component + std::wcslen(row.component))
                                                 << " is not in the " << (english ? "English" : "German") << " set";
        }
    }
    RecordPopups();
    Form1->PopupMenu1->Popup(0, 0);
    const std::vector<PopupItem>& shown = Popups().calls.at(0).items;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].type & MFT_SEPARATOR) continue;
        if (shown[i].text != Form1->Option(i)->Caption()) {
            return ::testing::AssertionFailure() << "the pop-up shows another text at item " << i;
        }
    }
    return ::testing::AssertionSuccess();
}

// The date row, cells in their places from left to right, as text ("26.12.15").
std::string DateRow() {
    std::string row;
    for (int number : {9, 10, 15, 11, 12, 16, 13, 14}) {
        const int glyph = GlyphOf(*Form1->Cell(number)->Picture()->Bitmap());
        row += glyph < 0 ? '?' : "0123456789:./"[glyph];
    }
    return row;
}

}  // namespace

TEST_F(SettingsTest, TheLanguageItemsSwitchAllTenCaptionsBothWaysAndTheDateOrderAtTheNextTick) {
    StartClock();
    ShowClock();
    EXPECT_TRUE(ShowsSet(false));
    TickAt(2015, 12, 26, 9, 5, 7);
    EXPECT_EQ(DateRow(), "26.12.15");
    const std::wstring windowCaption = Form1->Caption();
    struct Step {
        TMenuItem* TForm1::*item;
        bool english;
        bool germanMark, englishMark;
    };
    const Step steps[] = {
        {&TForm1::SpracheEnglisch1, true, false, true},
        {&TForm1::SpracheEnglisch1, true, false, false},  // the active one again: same set, mark removed
        {&TForm1::SpracheDeutsch1, false, true, false},
        {&TForm1::SpracheDeutsch1, false, false, false},
        {&TForm1::SpracheEnglisch1, true, false, true},
        {&TForm1::SpracheDeutsch1, false, true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << (s.english ? "English" : "German") << " chosen");
        const std::string dateBefore = DateRow();
        (Form1->*s.item)->Click();
        EXPECT_EQ(LanguageFile, s.english ? L"english.lng" : L"german.lng");
        EXPECT_TRUE(ShowsSet(s.english));
        EXPECT_EQ(Form1->SpracheDeutsch1->Checked(), s.germanMark);
        EXPECT_EQ(Form1->SpracheEnglisch1->Checked(), s.englishMark);
        EXPECT_EQ(Form1->Caption(), windowCaption);
        for (TMenuItem* separator : {Form1->N1, Form1->N2, Form1->N3}) EXPECT_EQ(separator->Caption(), L"-");
        EXPECT_EQ(DateRow(), dateBefore) << "the date row changes at the next tick only";
        EXPECT_FALSE(std::filesystem::exists(IniPath())) << "choosing a language writes nothing";
        TickAt(2015, 12, 26, 9, 5, 8);
        EXPECT_EQ(DateRow(), s.english ? "12/26/15" : "26.12.15");
    }
}

TEST_F(SettingsTest, AnUnknownIdentifierKeepsTheDesignCaptionsChecksEnglishAndDatesMonthFirst) {
    int number = 0;
    for (const char* id : {"German.lng", "GERMAN.LNG", "English.lng", "german", "deutsch.lng", ""}) {
        SCOPED_TRACE(id);
        UseFolder("id" + std::to_string(++number));
        WriteIni(FileText({.language = id}));
        StartClock();
        EXPECT_EQ(LanguageFile, Wide(id));
        EXPECT_TRUE(ShowsSet(false));
        EXPECT_FALSE(Form1->SpracheDeutsch1->Checked());
        EXPECT_TRUE(Form1->SpracheEnglisch1->Checked());
        TickAt(2015, 12, 26, 9, 5, 7);
        EXPECT_EQ(DateRow(), "12/26/15");
        StopClock();
        EXPECT_EQ(ReadIni(), FileText({.language = id})) << "written back unchanged";
    }
}
