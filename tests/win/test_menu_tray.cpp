// The context menu as the option store, where it opens, and the notification-area icon.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"

using namespace testing_clock;
using namespace winui;

namespace {

constexpr std::size_t kItems = 12;

class MenuTest : public ClockTest {
protected:
    void SetUp() override {
        ClockTest::SetUp();
        RecordPopups();
    }
    HWND Hwnd() const { return Form1->Handle(); }
    std::vector<bool> Marks() const {
        std::vector<bool> marks;
        for (std::size_t i = 0; i < kItems; ++i) marks.push_back(Form1->Option(i)->Checked());
        return marks;
    }
    // One menu was opened, at a point of the window; forgets it.
    void ExpectOneMenuAtTheWindow(const char* how) {
        SCOPED_TRACE(how);
        RECT window{};
        GetWindowRect(Hwnd(), &window);
        ASSERT_EQ(Popups().calls.size(), 1u);
        const POINT at{Popups().calls[0].x, Popups().calls[0].y};
        EXPECT_TRUE(PtInRect(&window, at)) << at.x << "," << at.y;
        Popups().calls.clear();
    }
    // Handles the window's messages while `user` plays the user's part, then joins it.
    void PumpWhile(std::thread& user, const std::atomic<bool>& done) {
        while (!done) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            Pump();
        }
        user.join();
        Pump();
    }
    // The icon's callback, as the shell sends it for version-0 icons.
    void TrayEvent(WPARAM icon, LPARAM event) { SendMessageW(Hwnd(), WM_TRAYICON, icon, event); }
};

struct DesignedItem {
    const wchar_t* name;
    const wchar_t* caption;
    bool autoCheck;
    int group;
    bool radio;
    bool hasOnClick;
};
const DesignedItem kDesign[kItems] = {
    {L"TVordergrund", L"Im &Vordergrund", true, 0, false, true},
    {L"tbeephour", L"Signal zur &vollen Stunde", true, 0, false, false},
    {L"tbeephalfhour", L"Signal zur &halben Stunde", true, 0, false, false},
    {L"tshowdate", L"&Datum anzeigen", true, 0, false, true},
    {L"Titelleisteanzeigen", L"&Titelleiste anzeigen", true, 0, false, true},
    {L"N3", L"-", false, 0, false, false},
    {L"SpracheDeutsch1", L"Deutsch", true, 1, true, true},
    {L"SpracheEnglisch1", L"English", true, 1, true, true},
    {L"N2", L"-", false, 1, false, false},
    {L"UeberKelvoClock1", L"&\u00DCber Kelvo Clock...", false, 1, false, true},
    {L"N1", L"-", false, 1, false, false},
    {L"Beenden1", L"&Beenden", false, 1, false, true},
};

// The marks after start-up with no settings file: the five options and German.
const std::vector<bool> kStartMarks = {true, true, true, true, true, false, true, false, false, false, false, false};

// The native menu matches the items: captions, separators, radio checks and check marks.
void ExpectNativeMenu(const PopupCall& call) {
    ASSERT_EQ(call.items.size(), kItems);
    for (std::size_t i = 0; i < kItems; ++i) {
        SCOPED_TRACE(testing::Message() << "item " << i);
        TMenuItem* item = Form1->Option(i);
        const PopupItem& shown = call.items[i];
        if (item->IsSeparator()) {
            EXPECT_TRUE(shown.type & MFT_SEPARATOR);
            continue;
        }
        EXPECT_FALSE(shown.type & MFT_SEPARATOR);
        EXPECT_EQ(shown.text, item->Caption());
        EXPECT_EQ((shown.type & MFT_RADIOCHECK) != 0, item->RadioItem());
        EXPECT_EQ((shown.state & MFS_CHECKED) != 0, item->Checked());
        EXPECT_FALSE(shown.state & (MFS_DISABLED | MFS_GRAYED));
    }
}

// The menu's own loop, with the menu moved so that its last item ("Beenden") lies under the point
// it was asked for, as a screen does that pushes a menu near its corner under the pointer.
BOOL WINAPI TrackUnderThePointer(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params) {
    flags &= ~static_cast<UINT>(TPM_CENTERALIGN | TPM_RIGHTALIGN | TPM_VCENTERALIGN | TPM_BOTTOMALIGN);
    return TrackPopupMenuEx(menu, flags | TPM_RIGHTALIGN | TPM_BOTTOMALIGN, x + 40, y + 8, owner, params);
}

HWND OpenMenuWindow() {
    const HWND menu = FindWindowW(L"#32768", nullptr);
    return menu && IsWindowVisible(menu) ? menu : nullptr;
}

bool WaitFor(const std::function<bool()>& condition, DWORD ms = 5000) {
    for (const DWORD end = GetTickCount() + ms; !condition();) {
        if (static_cast<int>(end - GetTickCount()) <= 0) return false;
        Sleep(20);
    }
    return true;
}

// While set, the next left release is kept from every message loop of the thread, as when the
// taskbar held the press and takes its release: the menu's loop sees no button message.
std::atomic<bool> taskbarTakesRelease{false};
LRESULT CALLBACK TakeRelease(int code, WPARAM wParam, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && taskbarTakesRelease && msg->message == WM_LBUTTONUP) {
        msg->message = WM_NULL;
        if (wParam == PM_REMOVE) taskbarTakesRelease = false;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Real mouse input: a move to a screen point, a press or a release of the left button.
bool MouseTo(POINT at) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return SendInput(1, &in, sizeof(in)) == 1;
}
bool LeftButton(bool down) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    return SendInput(1, &in, sizeof(in)) == 1;
}
bool Escape() {
    INPUT key[2] = {};
    key[0].type = key[1].type = INPUT_KEYBOARD;
    key[0].ki.wVk = key[1].ki.wVk = VK_ESCAPE;
    key[1].ki.dwFlags = KEYEVENTF_KEYUP;
    return SendInput(2, key, sizeof(INPUT)) == 2;
}

// The centre of item `index` of the open menu, in screen coordinates.
POINT ItemCentre(HWND menuWindow, int index) {
    const auto menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
    RECT r{};
    GetMenuItemRect(nullptr, menu, static_cast<UINT>(index), &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

// ---- the items ----------------------------------------------------------------------------------

TEST_F(MenuTest, TheMenuHasItsTwelveItemsInOrderAndThePopupShowsTheirMarks) {
    StartShown();
    ASSERT_EQ(Form1->PopupMenu, Form1->PopupMenu1);
    ASSERT_EQ(Form1->PopupMenu1->Count(), kItems);
    TMenuItem* const fields[kItems] = {Form1->TVordergrund, Form1->tbeephour, Form1->tbeephalfhour,
                                       Form1->tshowdate, Form1->Titelleisteanzeigen, Form1->N3,
                                       Form1->SpracheDeutsch1, Form1->SpracheEnglisch1, Form1->N2,
                                       Form1->UeberKelvoClock1, Form1->N1, Form1->Beenden1};
    for (std::size_t i = 0; i < kItems; ++i) {
        SCOPED_TRACE(testing::Message() << "item " << i);
        TMenuItem* item = Form1->Option(i);
        EXPECT_EQ(item, fields[i]);
        EXPECT_EQ(item->Name, kDesign[i].name);
        EXPECT_EQ(item->Caption(), kDesign[i].caption);
        EXPECT_EQ(item->AutoCheck(), kDesign[i].autoCheck);
        EXPECT_EQ(item->GroupIndex(), kDesign[i].group);
        EXPECT_EQ(item->RadioItem(), kDesign[i].radio);
        EXPECT_EQ(static_cast<bool>(item->OnClick), kDesign[i].hasOnClick);
    }
    EXPECT_EQ(Marks(), kStartMarks);

    SendMessageW(Hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Hwnd()), MAKELPARAM(320, 240));
    ASSERT_EQ(Popups().calls.size(), 1u);
    ExpectNativeMenu(Popups().calls[0]);
    EXPECT_TRUE(Popups().calls[0].flags & TPM_RETURNCMD);
    EXPECT_TRUE(Popups().calls[0].flags & TPM_RIGHTBUTTON) << "a right click can choose";
    EXPECT_EQ(Popups().calls[0].owner, Hwnd());
    EXPECT_EQ(Marks(), kStartMarks) << "a menu closed without a choice changes nothing";

    // Built again from the current marks and captions each time it opens.
    Choose(7);
    Choose(1);
    SendMessageW(Hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Hwnd()), MAKELPARAM(320, 240));
    ASSERT_EQ(Popups().calls.size(), 4u);
    EXPECT_NE(Form1->TVordergrund->Caption(), kDesign[0].caption);
    ExpectNativeMenu(Popups().calls[3]);
}

TEST_F(MenuTest, ChoosingAnItemSetsTheMarksByTheSelectionRuleBeforeItsHandlerRuns) {
    struct Case {
        std::vector<std::size_t> chosen;
        std::vector<std::size_t> flipped;  // marks that differ from those at start-up
        const wchar_t* language;
    };
    const Case cases[] = {
        {{1}, {1}, L"german.lng"},
        {{2}, {2}, L"german.lng"},
        {{1, 1}, {}, L"german.lng"},
        {{0}, {0}, L"german.lng"},
        {{3}, {3}, L"german.lng"},
        {{4}, {4}, L"german.lng"},
        {{7}, {6, 7}, L"english.lng"},
        {{7, 6}, {}, L"german.lng"},
        {{6}, {6}, L"german.lng"},        // the checked language item: neither is checked
        {{7, 7}, {6}, L"english.lng"},    // likewise, from English
        {{7, 7, 6}, {}, L"german.lng"},
        {{9}, {}, L"german.lng"},
        {{5}, {}, L"german.lng"},         // a separator does nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "choices " << testing::PrintToString(c.chosen));
        std::filesystem::remove(IniPath());  // what the last clock saved
        StartShown();
        for (std::size_t index : c.chosen) Choose(index);
        std::vector<bool> want = kStartMarks;
        for (std::size_t i : c.flipped) want[i] = !want[i];
        EXPECT_EQ(Marks(), want);
        EXPECT_EQ(LanguageFile, c.language);
        // The handlers acted on the new marks.
        EXPECT_EQ(ShowDate, want[3]);
        EXPECT_EQ(ShowTitle, want[4]);
        EXPECT_EQ((GetWindowLongPtrW(Hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, want[0]);
        EXPECT_EQ(IsWindowVisible(formAbout->Handle()) != 0, c.chosen == std::vector<std::size_t>{9});
        StopClock();
        LanguageFile = L"german.lng";
    }
}

TEST_F(MenuTest, CheckingALanguageItemInCodeUnchecksTheOtherAndUncheckingTouchesNothing) {
    StartShown();
    TMenuItem* german = Form1->SpracheDeutsch1;
    TMenuItem* english = Form1->SpracheEnglisch1;
    struct Step {
        TMenuItem* item;
        bool checked;
        bool germanAfter, englishAfter;
    };
    const Step steps[] = {
        {english, true, false, true},  {german, true, true, false},   {german, false, false, false},
        {english, true, false, true},  {english, false, false, false}, {german, true, true, false},
        {german, true, true, false},
    };
    for (const Step& s : steps) {
        s.item->SetChecked(s.checked);
        EXPECT_EQ(german->Checked(), s.germanAfter);
        EXPECT_EQ(english->Checked(), s.englishAfter);
        for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(Form1->Option(i)->Checked()) << i;
    }
    // Option items are no radio items: checking one leaves the languages alone.
    Form1->tbeephour->SetChecked(false);
    Form1->tbeephour->SetChecked(true);
    EXPECT_TRUE(german->Checked());
    EXPECT_EQ(LanguageFile, L"german.lng") << "no mark set in code runs a handler";
}

// ---- where the menu opens -----------------------------------------------------------------------

TEST_F(MenuTest, ARightClickOnTheFaceOpensTheMenuAtTheMousePoint) {
    StartShown();
    const HWND panel = Form1->Panel1->Handle();
    struct Click {
        const char* where;
        POINT at;  // panel client point
    };
    const Click clicks[] = {
        {"panel", {3, 2}}, {"Image1", {12, 8}}, {"Image14", {130, 30}}, {"start-up text", {72, 19}}};
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.where);
        Popups().calls.clear();
        SendMessageW(panel, WM_RBUTTONUP, 0, MAKELPARAM(c.at.x, c.at.y));
        ASSERT_EQ(Popups().calls.size(), 1u);
        POINT screen = c.at;
        ClientToScreen(panel, &screen);
        EXPECT_EQ(Popups().calls[0].x, screen.x);
        EXPECT_EQ(Popups().calls[0].y, screen.y);
        EXPECT_EQ(Popups().calls[0].owner, Hwnd());
    }
}

// Wine may count a button as down whose release it never saw (a click elsewhere let go after a
// menu's grab had gone). A right click on the face then still opens the menu at once, and the
// pointer going on from there to an item carries the clock nowhere.
TEST_F(MenuTest, ARightClickOnTheFaceWhileWineCountsTheLeftButtonDownOpensTheMenuAndMovesNothing) {
    if (!wine::Running()) GTEST_SKIP() << "a count of Wine's own: on Windows the left button would be held for real";
    StartShown();
    SKIP_WITHOUT_FOREGROUND(Hwnd());
    POINT face{12, 8};
    ClientToScreen(Form1->Panel1->Handle(), &face);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT before{};
    GetWindowRect(Hwnd(), &before);
    // Away from the clock, below and right of it, where the pointer goes after the menu.
    const POINT away{std::min(before.right + 60, work.right - 10), std::min(before.bottom + 60, work.bottom - 10)};
    const HDESK desktop = GetThreadDesktop(GetCurrentThreadId());
    std::atomic<bool> done{false};
    std::thread user([&] {
        SetThreadDesktop(desktop);
        auto right = [](bool down) {
            INPUT in{};
            in.type = INPUT_MOUSE;
            in.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
            SendInput(1, &in, sizeof(in));
        };
        MouseTo(away);
        LeftButton(true);  // on the desktop, its release kept back
        Sleep(100);
        MouseTo(face);
        Sleep(100);
        right(true);
        Sleep(50);
        right(false);
        Sleep(300);
        for (int i = 1; i <= 6; ++i) {
            MouseTo({face.x + (away.x - face.x) * i / 6, face.y + (away.y - face.y) * i / 6});
            Sleep(30);
        }
        Sleep(300);
        LeftButton(false);
        Sleep(200);
        done = true;
    });
    PumpWhile(user, done);
    RECT after{};
    GetWindowRect(Hwnd(), &after);
    EXPECT_EQ(Popups().calls.size(), 1u) << "the right click opens one menu";
    EXPECT_TRUE(EqualRect(&after, &before)) << "the clock moved to " << after.left << "," << after.top << " from "
                                            << before.left << "," << before.top;
}

TEST_F(MenuTest, TheKeyboardOpensTheMenuAtTheWindow) {
    StartShown();
    // Both coordinates -1, however the 64-bit lParam carries them: sign-extended or not.
    SendMessageW(Hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Hwnd()), -1);
    ExpectOneMenuAtTheWindow("context-menu request from the keyboard");
    SendMessageW(Hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Hwnd()), static_cast<LPARAM>(0xFFFFFFFFu));
    ExpectOneMenuAtTheWindow("context-menu request from the keyboard, upper half zero");
    // A pointer on a screen left of or above the primary has one coordinate -1: it opens there.
    for (const POINT at : {POINT{-1, 300}, POINT{300, -1}}) {
        SendMessageW(Hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Hwnd()), MAKELPARAM(at.x, at.y));
        ASSERT_EQ(Popups().calls.size(), 1u);
        EXPECT_EQ(Popups().calls[0].x, at.x);
        EXPECT_EQ(Popups().calls[0].y, at.y);
        Popups().calls.clear();
    }

    // Shift+F10, through the default handling of the key press. (Its release alone, as plain F10,
    // would open the window menu's modal loop.)
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(Hwnd(), WM_SYSKEYDOWN, VK_F10, 1);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    ExpectOneMenuAtTheWindow("Shift+F10");
}

TEST_F(MenuTest, TheMenuKeyOnTheKeyboardOpensTheMenuAtTheWindow) {
    StartShown();
    SKIP_WITHOUT_FOREGROUND(Hwnd());
    ASSERT_EQ(GetFocus(), Hwnd());
    INPUT key[2] = {};
    key[0].type = key[1].type = INPUT_KEYBOARD;
    key[0].ki.wVk = key[1].ki.wVk = VK_APPS;
    key[1].ki.dwFlags = KEYEVENTF_KEYUP;
    REQUIRE_INPUT_CALL(SendInput(2, key, sizeof(INPUT)) == 2, "SendInput");
    const DWORD until = GetTickCount() + 5000;
    while (Popups().calls.empty() && GetTickCount() < until) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        Pump();
    }
    ExpectOneMenuAtTheWindow("Menu key, pressed and released while the clock has the focus");
}

// ---- the notification-area icon -----------------------------------------------------------------

TEST_F(MenuTest, TheIconIsRegisteredWithTheWindowItsSmallIconAndTheVersionTip) {
    StartClock();
    EXPECT_FALSE(IsWindowVisible(Hwnd())) << "in place before the window shows";
    ASSERT_EQ(Record().notify.size(), 2u);
    const NotifyCall& remove = Record().notify[0];
    const NotifyCall& add = Record().notify[1];
    EXPECT_EQ(remove.message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_EQ(add.message, static_cast<DWORD>(NIM_ADD));

    NOTIFYICONDATAW want{};
    want.cbSize = sizeof(NOTIFYICONDATAW);
    want.hWnd = Hwnd();
    want.uID = 1;
    EXPECT_EQ(std::memcmp(&remove.data, &want, sizeof(want)), 0) << "the removal names the icon, nothing else";

    want.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    want.uCallbackMessage = 1025;
    want.hIcon = reinterpret_cast<HICON>(SendMessageW(Hwnd(), WM_GETICON, ICON_SMALL, 0));
    const wchar_t tip[] = L"Kelvo Clock Version 1.7.0";
    std::memcpy(want.szTip, tip, sizeof(tip));
    EXPECT_EQ(std::wstring(add.data.szTip), tip);
    EXPECT_EQ(add.data.szTip[25], L'\0');
    EXPECT_EQ(add.data.uFlags, 7u);
    EXPECT_EQ(std::memcmp(&add.data, &want, sizeof(want)), 0) << "every other field is zero";

    ASSERT_NE(add.data.hIcon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(add.data.hIcon, &info));
    BITMAP bm{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 16);
    EXPECT_EQ(bm.bmHeight, info.hbmColor ? 16 : 32);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

TEST_F(MenuTest, APressOnTheIconOpensTheMenuAtTheCursorAndNothingElseDoes) {
    StartShown();
    SKIP_WITHOUT_FOREGROUND(Hwnd());
    HWND elsewhere = CreateWindowExW(0, L"STATIC", L"elsewhere", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                     nullptr, nullptr, nullptr);
    Record().cursor = {611, 733};
    // The shell sends the icon's number 1; whoever sends another, posted or sent, is answered the same.
    for (WPARAM icon : {WPARAM{1}, WPARAM{0}, WPARAM{2}, WPARAM{0xFFFF}, ~WPARAM{0}}) {
        for (LPARAM event = WM_MOUSEMOVE; event <= WM_MBUTTONDBLCLK; ++event) {
            for (LPARAM high : {LPARAM{0}, LPARAM{0x70000}}) {
                SCOPED_TRACE(testing::Message() << "icon " << icon << ", event " << event << ", high " << high);
                SetForegroundWindow(elsewhere);
                TakePostedNull(Hwnd());
                Popups().calls.clear();
                if (icon == 1) {
                    TrayEvent(icon, event | high);
                } else {
                    ASSERT_TRUE(PostMessageW(Hwnd(), WM_TRAYICON, icon, event | high));
                    MSG posted{};
                    ASSERT_TRUE(PeekMessageW(&posted, Hwnd(), WM_TRAYICON, WM_TRAYICON, PM_REMOVE));
                    DispatchMessageW(&posted);
                }
                const bool opens = event == WM_LBUTTONDOWN || event == WM_RBUTTONDOWN;
                ASSERT_EQ(Popups().calls.size(), opens ? 1u : 0u);
                const bool nullPosted = TakePostedNull(Hwnd());
                if (!opens) {
                    EXPECT_FALSE(nullPosted);
                    continue;
                }
                const PopupCall& call = Popups().calls[0];
                EXPECT_EQ(call.x, 611);
                EXPECT_EQ(call.y, 733);
                EXPECT_EQ(call.owner, Hwnd());
                EXPECT_EQ(call.foreground, Hwnd()) << "the clock is in front while its menu is open";
                EXPECT_FALSE(call.nullWasWaiting);
                EXPECT_TRUE(nullPosted) << "WM_NULL after the menu";
                ExpectNativeMenu(call);
            }
        }
    }
    DestroyWindow(elsewhere);

    // An item chosen there works as from the face.
    Popups().answer = 2;
    TrayEvent(1, WM_RBUTTONDOWN);
    EXPECT_FALSE(Form1->tbeephour->Checked());
}

TEST_F(MenuTest, TheReleaseOfTheIconPressUnderTheMenuChoosesNothingAndADragOntoAnItemChoosesIt) {
    StartShown();
    SKIP_WITHOUT_FOREGROUND(Hwnd());
    System().TrackPopup = &TrackUnderThePointer;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Away from the clock, on a window that stands for the taskbar.
    const POINT press{(work.left + work.right) / 2 + 100, (work.top + work.bottom) / 2 + 100};
    Record().cursor = press;
    const HWND taskbar = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"taskbar", WS_POPUP | WS_VISIBLE, press.x - 50,
                                         press.y - 20, 100, 40, nullptr, nullptr, nullptr, nullptr);
    const HDESK desktop = GetThreadDesktop(GetCurrentThreadId());

    const UniqueHook takeRelease(SetWindowsHookExW(WH_GETMESSAGE, &TakeRelease, nullptr, GetCurrentThreadId()));
    struct Case {
        const char* what;
        int dragTo;   // item the pointer is dragged onto before the release, -1: released where pressed
        int clickOn;  // item clicked once the release has left the menu open, -1: none
        // Moved onto the first item but released inside the press's drag rectangle: still the
        // opening click's release, which chooses nothing.
        bool nudge;
        // The release goes to the taskbar, not to the menu: wine::TrackMenu's case, which runs
        // under Wine only (Windows hands the menu the held press and its release).
        bool taskbarTakesRelease;
    };
    const Case cases[] = {{"released where pressed, then a click on an item", -1, 1, false, false},
                          {"dragged onto an item and released there", 3, -1, false, false},
                          {"released where pressed, the taskbar taking it, then a click", -1, 1, false, true},
                          {"dragged onto an item, the taskbar taking the release", 3, -1, false, true},
                          {"onto the first item within the drag rectangle, then a click", -1, 1, true, false},
                          {"onto the first item within the drag rectangle, the taskbar taking the release", -1, 1,
                           true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.taskbarTakesRelease && !wine::Running()) continue;
        const std::vector<bool> before = Marks();
        // The stand-in taskbar takes the release only where it reaches the thread's queue before the
        // menu's loop sees it; on a loaded machine it may not, and the case is tried again.
        for (int attempt = 1;; ++attempt) {
            REQUIRE_INPUT_CALL(SetCursorPos(press.x, press.y), "SetCursorPos");
            REQUIRE_INPUT_CALL(LeftButton(true), "SendInput");
            // The taskbar takes the press, then the shell calls back while the button is still down.
            const DWORD until = GetTickCount() + 2000;
            do {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
                Pump();
            } while ((GetAsyncKeyState(VK_LBUTTON) >= 0 || (HIWORD(GetQueueStatus(QS_MOUSEBUTTON)) & QS_MOUSEBUTTON)) &&
                     static_cast<int>(until - GetTickCount()) > 0);
            taskbarTakesRelease = c.taskbarTakesRelease;
            ASSERT_TRUE(PostMessageW(Hwnd(), WM_TRAYICON, 1, WM_LBUTTONDOWN));

            std::atomic<bool> done{false};
            bool opened = false, openAfterRelease = false, closedByChoice = false, markedAfterRelease = false;
            POINT menuCorner{};
            std::thread user([&] {
                SetThreadDesktop(desktop);  // before it has windows: where the menu is
                HWND menu = nullptr;
                opened = WaitFor([&] { return (menu = OpenMenuWindow()) != nullptr; });
                if (opened) {
                    RECT r{};
                    GetWindowRect(menu, &r);
                    menuCorner = {r.right, r.bottom};
                    Sleep(100);
                    if (c.dragTo >= 0) {
                        const POINT to = ItemCentre(menu, c.dragTo);
                        for (int i = 1; i <= 6; ++i) {
                            MouseTo({press.x + (to.x - press.x) * i / 6, press.y + (to.y - press.y) * i / 6});
                            Sleep(30);
                        }
                    }
                    if (c.nudge) {
                        // Towards the first item, as far as the drag rectangle reaches: on it where the
                        // menu's corner is the press.
                        const POINT first = ItemCentre(menu, 0);
                        const int dx = GetSystemMetrics(SM_CXDRAG), dy = GetSystemMetrics(SM_CYDRAG);
                        MouseTo({first.x > press.x ? press.x + dx : press.x - dx,
                                 first.y > press.y ? press.y + dy : press.y - dy});
                        Sleep(100);
                    }
                    LeftButton(false);
                    Sleep(400);
                    openAfterRelease = OpenMenuWindow() != nullptr;
                    if (openAfterRelease) {
                        const auto shown = reinterpret_cast<HMENU>(SendMessageW(OpenMenuWindow(), MN_GETHMENU, 0, 0));
                        markedAfterRelease = (GetMenuState(shown, 0, MF_BYPOSITION) & MF_HILITE) != 0;
                    }
                    if (openAfterRelease && c.clickOn >= 0) {
                        // Asked again: under Wine the menu may have been opened once more (wine::TrackMenu).
                        MouseTo(ItemCentre(OpenMenuWindow(), c.clickOn));
                        Sleep(100);
                        LeftButton(true);
                        Sleep(50);
                        LeftButton(false);
                    }
                    closedByChoice = WaitFor([] { return OpenMenuWindow() == nullptr; }, 2000);
                } else {
                    LeftButton(false);
                }
                // Whatever happened, the menu ends here.
                for (int i = 0; i < 3 && OpenMenuWindow(); ++i) {
                    Escape();
                    WaitFor([] { return OpenMenuWindow() == nullptr; }, 1000);
                }
                done = true;
            });
            PumpWhile(user, done);
            const bool missed = taskbarTakesRelease;
            taskbarTakesRelease = false;
            if (missed && attempt < 3) {
                // The menu's own loop saw the release first, as in the cases without the stand-in:
                // the marks go back by the items themselves, and the case is tried again.
                const std::vector<bool> now = Marks();
                for (std::size_t i = 0; i < now.size(); ++i) {
                    if (now[i] != before[i]) Form1->Option(i)->Click();
                }
                continue;
            }
            EXPECT_FALSE(missed) << "the release never came";

            ASSERT_TRUE(opened) << "no menu opened";
            // The menu lay under the press: the release landed on its last item.
            EXPECT_GT(menuCorner.x, press.x);
            EXPECT_GT(menuCorner.y, press.y);
            EXPECT_FALSE(Application->Terminated()) << "the clock was told to end";
            EXPECT_TRUE(IsWindowVisible(Hwnd()));
            std::vector<bool> want = before;
            if (c.dragTo >= 0) {
                EXPECT_FALSE(openAfterRelease) << "the release after the drag chose nothing";
                want[static_cast<std::size_t>(c.dragTo)] = !want[static_cast<std::size_t>(c.dragTo)];
            } else {
                EXPECT_TRUE(openAfterRelease) << "the release where the press went down closed the menu";
                // Opened once more by wine::TrackMenu: no item marked where its watch marked one.
                if (c.taskbarTakesRelease) {
                    EXPECT_FALSE(markedAfterRelease) << "the first item still marked";
                }
                EXPECT_TRUE(closedByChoice) << "the click after it chose nothing";
                want[static_cast<std::size_t>(c.clickOn)] = !want[static_cast<std::size_t>(c.clickOn)];
            }
            EXPECT_EQ(Marks(), want);
            EXPECT_EQ(ShowDate, want[3]);
            break;
        }
    }
    DestroyWindow(taskbar);
}

TEST_F(MenuTest, WithoutACursorPositionTheTrayMenuOpensAtTheIconOrTheWindow) {
    StartShown();
    Record().cursorFails = true;
    TrayEvent(1, WM_LBUTTONDOWN);
    ASSERT_EQ(Popups().calls.size(), 1u);
    const POINT at{Popups().calls[0].x, Popups().calls[0].y};
    NOTIFYICONIDENTIFIER id{sizeof(id)};
    id.hWnd = Hwnd();
    id.uID = 1;
    RECT place{};
    if (FAILED(Shell_NotifyIconGetRect(&id, &place))) GetWindowRect(Hwnd(), &place);
    EXPECT_TRUE(PtInRect(&place, at) || (at.x == place.left && at.y == place.top)) << at.x << "," << at.y;
}

TEST_F(MenuTest, TheIconComesBackWhenTheTaskbarIsCreatedAgain) {
    StartShown();
    ASSERT_FALSE(Record().notify.empty());
    const NOTIFYICONDATAW first = Record().notify.back().data;
    Record().notify.clear();
    SendMessageW(Hwnd(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    ASSERT_EQ(Record().notify.size(), 1u);
    EXPECT_EQ(Record().notify[0].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(std::memcmp(&Record().notify[0].data, &first, sizeof(first)), 0);
}
