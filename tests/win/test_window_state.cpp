// What the windows really are, read from the system rather than from the layer's own record: the
// topmost state of the window, the locale the face follows after the system's broadcasts, and the
// windows destroyed at the end.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "fixture.h"
#include "freed_blocks.h"

namespace freed_blocks {
bool watching = false;
const void* blocks[8192];
std::size_t count = 0;
bool Holds(const void* p) {
    for (std::size_t i = 0; i < count; ++i) {
        if (blocks[i] == p) return true;
    }
    return false;
}
}  // namespace freed_blocks

void operator delete(void* p) noexcept {
    if (freed_blocks::watching && p && freed_blocks::count < std::size(freed_blocks::blocks)) {
        freed_blocks::blocks[freed_blocks::count++] = p;
    }
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

using namespace testing_clock;
using namespace winui;

namespace {

bool TopmostBySystem(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// True when `a` lies above `b` in the window order.
bool Above(HWND a, HWND b) {
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w == a) return true;
        if (w == b) return false;
    }
    return false;
}

// The glyph a cell shows; -1 for none.
int GlyphOf(TImage* cell) { return testing_clock::GlyphOf(*cell->Picture()->Bitmap()); }

class WindowStateTest : public ClockTest {
protected:
    void SetUp() override {
        ClockTest::SetUp();
        RecordPopups();
    }
};

// An ordinary window of the test's own, to lie above or below the clock.
struct OrdinaryWindow {
    OrdinaryWindow() {
        hwnd = CreateWindowExW(0, L"STATIC", L"ordinary", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 300, 200, 100, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~OrdinaryWindow() { DestroyWindow(hwnd); }
    OrdinaryWindow(const OrdinaryWindow&) = delete;
    OrdinaryWindow& operator=(const OrdinaryWindow&) = delete;
    void ToFront() const { SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }
    HWND hwnd;
};

// ---- stay on top ----------------------------------------------------------------------------------

TEST_F(WindowStateTest, TheWindowIsTopmostExactlyWhenItemZeroIsCheckedAtStartAndAfterEachChange) {
    struct Case {
        const char* stored;
        bool topmost;
    };
    const Case cases[] = {{"0", false}, {"1", true}, {"x", true}, {"0x0", false}, {"$0", false}, {"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("stayontop=") + c.stored);
        WriteIni(std::string("[settings]\r\nstayontop=") + c.stored + "\r\n");
        StartShown();
        OrdinaryWindow other;
        ASSERT_EQ(Form1->Option(0)->Checked(), c.topmost);
        bool topmost = c.topmost;
        for (int change = 0; change < 3; ++change) {
            SCOPED_TRACE(testing::Message() << change << " changes through the menu");
            EXPECT_EQ(TopmostBySystem(Form1->Handle()), topmost);
            other.ToFront();
            EXPECT_EQ(Above(Form1->Handle(), other.hwnd), topmost) << "the clock against an ordinary window";
            Choose(0);
            topmost = !topmost;
            ASSERT_EQ(Form1->Option(0)->Checked(), topmost);
        }
        StopClock();
    }
}

// ---- the locale after the system's broadcasts -------------------------------------------------

const wchar_t* gTimeFormat = L"HH:mm:ss";

int WINAPI StubLocaleInfo(LPCWSTR, LCTYPE type, LPWSTR out, int size) {
    if (type != LOCALE_STIMEFORMAT) return 0;
    lstrcpynW(out, gTimeFormat, size);
    return lstrlenW(out) + 1;
}

TEST_F(WindowStateTest, TheNextTickFollowsTheLocaleAfterASettingsChangeOrANewTaskbarIsBroadcast) {
    System().LocaleInfo = &StubLocaleInfo;
    gTimeFormat = L"HH:mm:ss";
    StartShown();
    struct Case {
        const char* broadcast;
        UINT message;
        LPARAM lParam;
    };
    const Case cases[] = {
        {"WM_SETTINGCHANGE intl", WM_SETTINGCHANGE, reinterpret_cast<LPARAM>(L"intl")},
        {"TaskbarCreated", RegisterWindowMessageW(L"TaskbarCreated"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.broadcast);
        for (const wchar_t* format : {L"h:mm:ss tt", L"HH:mm:ss"}) {
            gTimeFormat = format;
            // As the system and the shell send it: to every top-level window.
            DWORD_PTR result = 0;
            SendMessageTimeoutW(HWND_BROADCAST, c.message, 0, c.lParam, SMTO_ABORTIFHUNG, 2000, &result);
            TickAt(2015, 12, 26, 15, 4, 5);
            const bool twelve = format[0] == L'h';
            EXPECT_EQ(GlyphOf(Form1->Image1), twelve ? 0 : 1) << "hour tens with " << testing::PrintToString(std::wstring(format));
            EXPECT_EQ(GlyphOf(Form1->Image2), twelve ? 3 : 5) << "hour units";
        }
    }
}

// ---- the windows destroyed at the end ------------------------------------------------------------

// Every DestroyWindow call of the program, and those made on a handle that was no window (any more).
struct DestroyTap {
    static inline std::set<HWND> called, dead;
    static inline BOOL(WINAPI* real)(HWND) = nullptr;
    static BOOL WINAPI StandIn(HWND hwnd) {
        called.insert(hwnd);
        if (!IsWindow(hwnd)) dead.insert(hwnd);
        return real(hwnd);
    }
};

BOOL CALLBACK CollectTooltip(HWND hwnd, LPARAM data) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    if (lstrcmpiW(name, L"tooltips_class32") == 0) *reinterpret_cast<HWND*>(data) = hwnd;
    return TRUE;
}

TEST_F(WindowStateTest, TheAboutWindowsTooltipGoesWithItAndNoWindowIsDestroyedTwice) {
    DestroyTap::called.clear();
    DestroyTap::dead.clear();
    ImportSwap swap(ImportSlot("user32.dll", "DestroyWindow"), reinterpret_cast<void*>(&DestroyTap::StandIn));
    ASSERT_NE(swap.Original(), nullptr) << "the program calls DestroyWindow through the import table";
    DestroyTap::real = reinterpret_cast<BOOL(WINAPI*)(HWND)>(swap.Original());

    StartShown();
    formAbout->Show();
    Pump();
    HWND tooltip = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &CollectTooltip, reinterpret_cast<LPARAM>(&tooltip));
    ASSERT_NE(tooltip, nullptr) << "the About window's links have their tooltip";
    ASSERT_EQ(GetWindow(tooltip, GW_OWNER), formAbout->Handle());
    const HWND about = formAbout->Handle();

    StopClock();
    EXPECT_FALSE(IsWindow(about));
    EXPECT_FALSE(IsWindow(tooltip)) << "the tooltip outlived its form";
    EXPECT_FALSE(DestroyTap::called.empty());
    EXPECT_TRUE(DestroyTap::dead.empty()) << DestroyTap::dead.size() << " windows destroyed a second time";
}

// A window that paints windowless controls asks for a picture of itself as it is destroyed, as a
// paint or print-client in that span would: every control in its list must still live, and the
// picture is the one it showed.
struct TeardownWatch {
    struct Watched {
        TWinControl* control;
        HWND hwnd;
        WNDPROC proc;
        ClientShot before, during;
        bool destroyed = false;
        std::size_t controls = 0, freed = 0;
    };
    static inline std::vector<Watched> watched;
    static void Watch(TWinControl* control) {
        const HWND hwnd = control->Handle();
        watched.push_back({control, hwnd, nullptr, ShootClient(hwnd), {}});
        watched.back().proc =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
    }
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        std::size_t i = 0;
        while (watched[i].hwnd != hwnd) ++i;
        Watched& w = watched[i];
        if (msg == WM_DESTROY) {
            w.destroyed = true;
            w.controls = w.control->Controls().size();
            for (const TControl* c : w.control->Controls()) if (freed_blocks::Holds(c)) ++w.freed;
            if (w.freed == 0) w.during = ShootClient(hwnd);  // painting freed objects would crash
        }
        return CallWindowProcW(w.proc, hwnd, msg, wParam, lParam);
    }
};

TEST_F(WindowStateTest, WhileTheWindowsAreDestroyedEveryControlTheyPaintStillLives) {
    StartShown();
    TickAt(2015, 12, 26, 9, 5, 7);
    formAbout->Show();
    Pump();
    TeardownWatch::watched.clear();
    TeardownWatch::Watch(Form1->Panel1);  // the sixteen cells and the start-up text
    TeardownWatch::Watch(formAbout);      // its labels and pictures
    freed_blocks::count = 0;
    freed_blocks::watching = true;
    StopClock();
    freed_blocks::watching = false;
    for (const TeardownWatch::Watched& w : TeardownWatch::watched) {
        SCOPED_TRACE(w.hwnd == TeardownWatch::watched[0].hwnd ? "Panel1" : "formAbout");
        ASSERT_TRUE(w.destroyed);
        EXPECT_GT(w.controls, 0u);
        EXPECT_EQ(w.freed, 0u) << "of " << w.controls << " controls in the list are freed objects";
        EXPECT_EQ(w.during.pixels, w.before.pixels) << "painted otherwise while it went";
    }
    TeardownWatch::watched.clear();
}

}  // namespace

// ---- minimised, and shown again ---------------------------------------------------------------------

namespace {
// The monitor's work area as a taskbar at the top and the left would leave it (Wine ignores
// SPI_SETWORKAREA, so the program's calls are answered thus).
struct ShiftedWorkArea {
    static constexpr int kLeft = 60, kTop = 40;
    using GetInfo = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);
    using Parameters = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT);
    static BOOL WINAPI MonitorInfo(HMONITOR monitor, LPMONITORINFO info) {
        if (!reinterpret_cast<GetInfo>(self->info_.Original())(monitor, info)) return FALSE;
        info->rcWork.left = info->rcMonitor.left + kLeft;
        info->rcWork.top = info->rcMonitor.top + kTop;
        return TRUE;
    }
    static BOOL WINAPI SystemParameters(UINT action, UINT ui, PVOID pv, UINT winIni) {
        if (!reinterpret_cast<Parameters>(self->parameters_.Original())(action, ui, pv, winIni)) return FALSE;
        if (action == SPI_GETWORKAREA) {
            static_cast<RECT*>(pv)->left = kLeft;
            static_cast<RECT*>(pv)->top = kTop;
        }
        return TRUE;
    }
    ShiftedWorkArea() { self = this; }
    ~ShiftedWorkArea() { self = nullptr; }
    static inline ShiftedWorkArea* self = nullptr;
    ImportSwap info_{ImportSlot("user32.dll", "GetMonitorInfoW"), reinterpret_cast<void*>(&MonitorInfo)};
    ImportSwap parameters_{ImportSlot("user32.dll", "SystemParametersInfoW"),
                           reinterpret_cast<void*>(&SystemParameters)};
};
}  // namespace

TEST_F(WindowStateTest, AMinimisedClockKeepsThePlaceItComesBackToAndSavesThatPlace) {
    // Whatever the work area, the place kept is the window's own, in screen coordinates.
    for (const bool shifted : {false, true}) {
        SCOPED_TRACE(shifted ? "work area from (60, 40)" : "work area as the system has it");
        WriteIni("[settings]\r\nxpos=200\r\nypos=150\r\n");
        StartShown();
        std::unique_ptr<ShiftedWorkArea> work;
        if (shifted) {
            work = std::make_unique<ShiftedWorkArea>();
            void** const slot = ImportSlot("user32.dll", "GetMonitorInfoW");
            ASSERT_NE(slot, nullptr) << "the program does not import GetMonitorInfoW";
            MONITORINFO info{sizeof(info)};
            reinterpret_cast<ShiftedWorkArea::GetInfo>(*slot)(
                MonitorFromWindow(Form1->Handle(), MONITOR_DEFAULTTOPRIMARY), &info);
            ASSERT_EQ(info.rcWork.left - info.rcMonitor.left, ShiftedWorkArea::kLeft) << "the call is not swapped";
        }
        RECT shown{};
        GetWindowRect(Form1->Handle(), &shown);
        ASSERT_EQ(shown.left, 200);
        ShowWindow(Form1->Handle(), SW_MINIMIZE);
        ASSERT_TRUE(IsIconic(Form1->Handle()));
        RECT minimised{};
        GetWindowRect(Form1->Handle(), &minimised);
        EXPECT_NE(minimised.left, shown.left) << "a minimised window lies elsewhere";
        // A session's end saves while minimised: the file keeps where the clock comes back to.
        SendMessageW(Form1->Handle(), WM_QUERYENDSESSION, 0, 0);
        const std::string ini = ReadIni();
        EXPECT_NE(ini.find("xpos=200\r\n"), std::string::npos) << ini;
        EXPECT_NE(ini.find("ypos=150\r\n"), std::string::npos) << ini;
        // The icon brings it back, to its place and size.
        SendMessageW(Form1->Handle(), WM_TRAYICON, kTrayIconId, WM_LBUTTONDOWN);
        EXPECT_FALSE(IsIconic(Form1->Handle()));
        RECT back{};
        GetWindowRect(Form1->Handle(), &back);
        EXPECT_TRUE(EqualRect(&back, &shown));
        work.reset();
        StopClock();
    }
}

namespace {
// The monitor grown smaller, to 600 x 400 from its top left, as a monitor changed for a smaller one
// or a resolution turned down leaves it; the program's calls are answered thus.
struct SmallerMonitor {
    static constexpr int kWidth = 600, kHeight = 400;
    using GetInfo = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);
    static BOOL WINAPI MonitorInfo(HMONITOR monitor, LPMONITORINFO info) {
        if (!reinterpret_cast<GetInfo>(self->info_.Original())(monitor, info)) return FALSE;
        for (RECT* r : {&info->rcMonitor, &info->rcWork}) {
            r->right = info->rcMonitor.left + kWidth;
            r->bottom = info->rcMonitor.top + kHeight;
        }
        return TRUE;
    }
    SmallerMonitor() { self = this; }
    ~SmallerMonitor() { self = nullptr; }
    static inline SmallerMonitor* self = nullptr;
    ImportSwap info_{ImportSlot("user32.dll", "GetMonitorInfoW"), reinterpret_cast<void*>(&MonitorInfo)};
};
}  // namespace

TEST_F(WindowStateTest, AChangeOfTheMonitorsMovesTheClockOnlyWhereItIsNoLongerWhollyOnThemMinimisedToo) {
    struct Case {
        const char* what;
        int x, y;
        bool minimised;
        UINT message;
        WPARAM wParam;
        bool moved;  // the least, into the smaller monitor
    };
    const Case cases[] = {
        {"still wholly on the monitor", 100, 100, false, WM_DISPLAYCHANGE, 32, false},
        {"off the smaller monitor", 700, 300, false, WM_DISPLAYCHANGE, 32, true},
        {"off it below and right", 700, 500, false, WM_DISPLAYCHANGE, 32, true},
        {"a new work area", 700, 300, false, WM_SETTINGCHANGE, SPI_SETWORKAREA, true},
        {"minimised, still on it", 100, 100, true, WM_DISPLAYCHANGE, 32, false},
        {"minimised, off it", 700, 300, true, WM_DISPLAYCHANGE, 32, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteIni("[settings]\r\nxpos=" + std::to_string(c.x) + "\r\nypos=" + std::to_string(c.y) + "\r\n");
        StartShown();
        const HWND hwnd = Form1->Handle();
        RECT shown{};
        GetWindowRect(hwnd, &shown);
        ASSERT_EQ(shown.left, c.x);
        ASSERT_EQ(shown.top, c.y);
        const LONG width = shown.right - shown.left, height = shown.bottom - shown.top;
        const POINT expected = c.moved ? POINT{std::min<LONG>(c.x, SmallerMonitor::kWidth - width),
                                               std::min<LONG>(c.y, SmallerMonitor::kHeight - height)}
                                       : POINT{c.x, c.y};
        if (c.minimised) {
            ShowWindow(hwnd, SW_MINIMIZE);
            ASSERT_TRUE(IsIconic(hwnd));
        }
        {
            const SmallerMonitor smaller;
            SendMessageW(hwnd, c.message, c.wParam, c.message == WM_DISPLAYCHANGE ? MAKELPARAM(600, 400) : 0);
            if (c.minimised) {
                EXPECT_TRUE(IsIconic(hwnd)) << "a change of the monitors leaves it minimised";
                ShowWindow(hwnd, SW_RESTORE);
            }
        }
        RECT r{};
        GetWindowRect(hwnd, &r);
        EXPECT_EQ(r.left, expected.x);
        EXPECT_EQ(r.top, expected.y);
        EXPECT_EQ(r.right - r.left, width);
        EXPECT_EQ(r.bottom - r.top, height);
        // The next save writes where it is.
        SendMessageW(hwnd, WM_QUERYENDSESSION, 0, 0);
        const std::string ini = ReadIni();
        EXPECT_NE(ini.find("xpos=" + std::to_string(expected.x) + "\r\n"), std::string::npos) << ini;
        EXPECT_NE(ini.find("ypos=" + std::to_string(expected.y) + "\r\n"), std::string::npos) << ini;
        StopClock();
    }
}

TEST_F(WindowStateTest, AboutChosenAgainComesOverAnotherWindowAndIsActive) {
    StartShown();
    SKIP_WITHOUT_FOREGROUND(Form1->Handle());
    Choose(9);
    const HWND about = formAbout->Handle();
    ASSERT_TRUE(IsWindowVisible(about));
    OrdinaryWindow other;
    other.ToFront();
    SetForegroundWindow(other.hwnd);
    ASSERT_TRUE(Above(other.hwnd, about));
    Choose(9);
    EXPECT_TRUE(Above(about, other.hwnd));
    EXPECT_EQ(GetForegroundWindow(), about);
    // Minimised, it comes back too.
    ShowWindow(about, SW_MINIMIZE);
    Choose(9);
    EXPECT_FALSE(IsIconic(about));
    EXPECT_EQ(GetForegroundWindow(), about);
}
